// A raised panel whose bevel stays on the panel's outermost device pixels at any scale, and the
// grey the windows fill their panels with.
#pragma once

#include <QColor>
#include <QFrame>

namespace xtal {

// A one-pixel raised bevel (light top and left, dark bottom and right) around a filled
// area. Qt's own frame draws its bottom and right lines on the last logical pixel; at a
// scale of 1.25 the panel's fill reaches one device pixel further, which shows as a pale
// line under the panel. This panel puts the lines on the last device pixels it covers.
class Panel : public QFrame {
    Q_OBJECT

public:
    explicit Panel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The grey the windows' panels are filled with.
QColor panelColour();
// Fills `panel`'s background with panelColour().
void fillWithPanelColour(QWidget* panel);

}  // namespace xtal
