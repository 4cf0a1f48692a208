// The error box.
#include "error_box.h"

#include <QMessageBox>
#include <QPushButton>

#include "app_title.h"
#include "display_text.h"
#include "errors.h"

namespace xtal {

QString errorBoxDisplayText(const Error& error) {
    // A message quotes the failing text, which may be a line of megabytes from a damaged
    // file, with control characters in it: shown as the command line shows it, short and
    // with escapes, and with the full stop the rule gives the message itself. Its own line
    // breaks (a system error's reason under its code) stay breaks.
    std::string text = displayMessage(error);
    if (errorBoxAddsFullStop(error.message())) text += '.';
    return QString::fromStdString(text);
}

void showErrorBoxText(QWidget* parent, const QString& text) {
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(applicationTitle());
    // Messages quote what the user typed: never let that be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.addButton(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

void showErrorBox(QWidget* parent, const Error& error) {
    showErrorBoxText(parent, errorBoxDisplayText(error));
}

void showErrorBox(QWidget* parent, const std::string& message) {
    showErrorBox(parent, Error(message));
}

}  // namespace xtal
