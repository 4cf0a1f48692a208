// A push button that Enter clicks while it has the focus, as Space does.
#pragma once

#include <QPushButton>

namespace xtal {

// Never a default button: Enter in a text field runs nothing, Enter on the focused button
// clicks it.
class PushButton : public QPushButton {
    Q_OBJECT

public:
    explicit PushButton(const QString& text, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace xtal
