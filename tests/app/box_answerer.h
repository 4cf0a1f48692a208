// Answers the modal message box a test expects, recording its text: for the window tests and
// the printing tests, which have no window.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace xtal {

// Answers the next modal message box: records what it shows, then presses its first button.
class BoxAnswerer : public QObject {
public:
    BoxAnswerer() {
        connect(&timer_, &QTimer::timeout, this, &BoxAnswerer::poll);
        timer_.start(5);
    }

    bool seen = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;

private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        timer_.stop();
        seen = true;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        format = box->textFormat();
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        if (box->buttons().isEmpty())
            box->close();
        else
            box->buttons().first()->click();
    }

    QTimer timer_;
};

}  // namespace xtal
