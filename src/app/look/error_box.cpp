// The error box.
#include "error_box.h"

#include <QMessageBox>
#include <QPushButton>

#include "app_title.h"
#include "display_text.h"
#include "errors.h"

namespace xtal {

QString errorBoxDisplayText(const std::string& message) {
    // A message quotes the failing text, which may be a line of megabytes from a damaged
    // file, with control characters in it: shown as the command line shows it, short and
    // with escapes, and with the full stop the rule gives the message itself.
    std::string text = displayText(message);
    if (errorBoxAddsFullStop(message)) text += '.';
    return QString::fromStdString(text);
}

void showErrorBox(QWidget* parent, const std::string& message) {
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(applicationTitle());
    // Messages quote what the user typed: never let that be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(errorBoxDisplayText(message));
    box.addButton(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

}  // namespace xtal
