// A push button that Enter clicks while it has the focus, as Space does.
#pragma once

#include <QPushButton>

namespace xtal {

// Never a default button: Enter in a text field runs nothing, Enter on the focused button
// clicks it.
class PushButton : public QPushButton {
    Q_OBJECT

public:
    explicit PushButton(QWidget* parent = nullptr);  // as a form makes it, the text set after
    explicit PushButton(const QString& text, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The caption a little lower than Qt centres it, where Windows sets Tahoma.
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace xtal
