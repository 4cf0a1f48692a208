// The error box.
#include "error_box.h"

#include <QMessageBox>
#include <QPushButton>

#include "app_title.h"
#include "errors.h"

namespace xtal {

QString errorBoxDisplayText(const std::string& message) {
    QString text = QString::fromStdString(errorBoxText(message));
    // A message quotes the failing text, which may be a line of megabytes from a damaged
    // file; a box that size helps nobody. Keep its start and end, which say what it is.
    constexpr qsizetype kMaxShown = 2000;
    if (text.size() > kMaxShown) {
        text = text.left(kMaxShown / 2) + QStringLiteral(" \u2026 ") + text.right(kMaxShown / 2);
    }
    return text;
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
