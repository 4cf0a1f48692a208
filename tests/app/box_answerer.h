// Answers the modal message box a test expects, recording its text: for the window tests and
// the printing tests, which have no window.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace xtal {

// Records and closes the next modal message box.
class BoxAnswerer : public QObject {
public:
    BoxAnswerer() {
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            timer_.stop();
            seen = true;
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            box->buttons().first()->click();
        });
        timer_.start(5);
    }
    bool seen = false;
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;

private:
    QTimer timer_;
};

}  // namespace xtal
