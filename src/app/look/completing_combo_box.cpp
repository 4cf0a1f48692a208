// The completing drop-down box.
#include "completing_combo_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace xtal {

CompletingComboBox::CompletingComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    // Qt's own inline completer would fill the text but not choose the item; the
    // completion here does both.
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CompletingComboBox::textEdited);
}

void CompletingComboBox::setTextWithoutItem(const QString& text) {
    setCurrentIndex(-1);
    setEditText(text);
}

void CompletingComboBox::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    typing_ = !typed.isEmpty() && typed.at(0).isPrint() &&
              !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    QComboBox::keyPressEvent(event);  // hands the key to the line edit
    typing_ = false;
}

void CompletingComboBox::textEdited(const QString& text) {
    QLineEdit* edit = lineEdit();
    if (!typing_ || text.isEmpty() || edit->cursorPosition() != text.size()) {
        dropChosenItem();
        return;
    }
    int match = -1;
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            match = i;
            break;
        }
    }
    if (match < 0) {
        dropChosenItem();
        return;
    }
    const QString item = itemText(match);
    setCurrentIndex(match);
    edit->setText(item);  // also when the item was chosen already but its text was cut
    edit->setSelection(static_cast<int>(text.size()), static_cast<int>(item.size() - text.size()));
}

void CompletingComboBox::dropChosenItem() {
    if (currentIndex() < 0) return;
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    {
        // Choosing no item empties the box for a moment; nobody needs to see that.
        const QSignalBlocker quiet(edit);
        setCurrentIndex(-1);
    }
    edit->setText(text);
    edit->setCursorPosition(cursor);
}

}  // namespace xtal
