// An editable drop-down box that completes what the user types to the first matching item.
#pragma once

#include <QComboBox>

namespace xtal {

// Typing completes the text to the first item that begins with it, ignoring case: the
// item becomes the chosen one, its text fills the box and the completed part is selected,
// so the next key typed replaces it. A deletion (Backspace, Delete, cut) or a text that no
// item begins with leaves no item chosen (currentIndex -1) while the text stays as it is.
// Typing never adds an item.
class CompletingComboBox : public QComboBox {
    Q_OBJECT
    // A form's way to the starting text: the property sets it with no item chosen.
    Q_PROPERTY(QString textWithoutItem READ currentText WRITE setTextWithoutItem)

public:
    explicit CompletingComboBox(QWidget* parent = nullptr);

    // Shows `text` in the box with no item chosen.
    void setTextWithoutItem(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void textEdited(const QString& text);
    void dropChosenItem();

    bool typing_ = false;  // the edit in progress comes from a typed character
};

}  // namespace xtal
