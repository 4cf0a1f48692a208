// The push button.
#include "push_button.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "app_fonts.h"

namespace xtal {

PushButton::PushButton(QWidget* parent) : PushButton(QString(), parent) {}

PushButton::PushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    // Inside a QDialog a push button starts out as auto-default, so this has to be switched off
    // explicitly.
    setAutoDefault(false);
    setDefault(false);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the keypad carries KeypadModifier, which is masked out here; Enter with Shift, Ctrl
    // or Alt falls through to QPushButton.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void PushButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    painter.drawControl(QStyle::CE_PushButtonBevel, opt);
    // Only this copy moves, so the bevel and the focus frame stay where the style puts them. The
    // halving rounds up: a textDrop of 3 lowers the caption by 2, and 0 leaves it in place.
    QStyleOptionButton label = opt;
    label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
    // A centred caption moves by half of what a top-aligned text would (app_fonts.h).
    label.rect.translate(0, (textDrop(font()) + 1) / 2);
    painter.drawControl(QStyle::CE_PushButtonLabel, label);
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &opt, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

}  // namespace xtal
