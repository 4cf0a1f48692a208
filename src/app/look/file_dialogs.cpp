// The program's file dialogs.
#include "file_dialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace xtal {

namespace {

// Watches the dialog and its completion list. Qt's dialog shows the preset name with the
// cursor after it, so a typed name was appended to it; and its completion list, filled from
// the file system on a thread of its own, can stay up or come up after the dialog has
// closed, where as a popup it takes every key.
class FileDialogTidy : public QObject {
public:
    explicit FileDialogTidy(QFileDialog* dialog) : QObject(dialog), dialog_(dialog) {
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == dialog_) {
            if (event->type() == QEvent::Show) {
                watchList();
                // After the dialog's own set-up of the field, which runs as it is shown.
                QTimer::singleShot(0, this, [this] { selectName(); });
            } else if (event->type() == QEvent::Hide) {
                closeList();
            }
        } else if (watched == list_ && event->type() == QEvent::Show && !dialog_->isVisible()) {
            QTimer::singleShot(0, this, [this] { closeList(); });
        }
        return false;
    }

private:
    QLineEdit* nameField() const {
        return dialog_->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    }

    void watchList() {
        QLineEdit* field = nameField();
        QCompleter* completer = field ? field->completer() : nullptr;
        QWidget* list = completer ? completer->popup() : nullptr;
        if (list == list_) return;
        if (list_) list_->removeEventFilter(this);
        list_ = list;
        if (list_) list_->installEventFilter(this);
    }

    void selectName() {
        QLineEdit* field = nameField();
        if (!field || !dialog_->isVisible()) return;
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    }

    void closeList() {
        if (list_ && list_->isVisible()) list_->hide();
    }

    QFileDialog* dialog_;
    // Held as a widget: the list sends events while its destructor runs, when it is no
    // longer a view, and the filter compares against it then.
    QPointer<QWidget> list_;
};

}  // namespace

void tidyFileDialog(QFileDialog* dialog) {
    // A desktop's native dialog, where Qt uses one, has neither field nor list of Qt's: then
    // this watches nothing.
    new FileDialogTidy(dialog);
}

void openOnLastFile(QFileDialog& dialog, const QString& lastFile, const QString& folder,
                    const QString& name) {
    if (lastFile.isEmpty()) {
        dialog.setDirectory(folder);
        if (!name.isEmpty()) dialog.selectFile(name);
        return;
    }
    // The bare name alone would be taken in whatever folder the dialog shows: in the start
    // folder, Enter gave "The specified file was not found." for a list from elsewhere.
    const QFileInfo last(lastFile);
    if (last.absoluteDir().exists()) {
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    } else {
        // Qt's selectFile would go to the missing folder and cut the name to fit: the whole
        // name goes into the field as it was chosen.
        dialog.setDirectory(folder);
        if (QLineEdit* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            field->setText(last.absoluteFilePath());
        else
            dialog.selectFile(last.absoluteFilePath());
    }
}

std::optional<QString> chooseFile(QFileDialog& dialog, const FileDialogHook& hook) {
    if (hook) return hook(dialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        return dialog.selectedFiles().constFirst();
    return std::nullopt;
}

}  // namespace xtal
