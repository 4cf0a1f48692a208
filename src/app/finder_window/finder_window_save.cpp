// The crystal finder's window: saving its tables, and the radios editor.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTableView>
#include <QTimer>
#include <tuple>

#include "error_box.h"
#include "finder_jobs.h"
#include "finder_model.h"
#include "finder_texts.h"
#include "finder_window.h"
#include "order_sheet_view.h"
#include "radio_choice.h"
#include "radios_editor.h"
#include "radios_file.h"

namespace xtal {

using namespace finder_texts;

// Picks a destination for the finder's tables or its order sheet, starts the write and reports how
// it ended; it also reloads and edits the radios. save() puts the shown answer into a
// FinderSaveJob, one of the two choosers supplies the path, and FinderJobs runs the job until
// saveDone() gets its outcome. The choosers share savedPath_, so the folder used for one kind of
// save is offered for the other. On the radios' side, an accepted edit leads to reloadRadios(),
// which leaves an error in radiosError_ for showRadiosError() to take.
FileDialogHook FinderWindow::saveDialogHook;
FileDialogHook FinderWindow::orderSaveDialogHook;

void FinderWindow::save() {
    if (searching() || saving() || !tables_->answer()) return;
    const std::shared_ptr<const FinderAnswer> answer = tables_->answer();
    auto job = std::make_shared<FinderSaveJob>();
    // The job shares ownership of the answer, so the rows being written stay alive whatever the
    // tables show meanwhile.
    job->answer = answer;
    // The focus is read before a dialog opens and can take it: here for the order sheet, below
    // through focused() for the two tables.
    if (answer->order && orderSheet->orderTable->hasFocus()) {
        const std::optional<std::pair<QString, SaveType>> chosen = chooseOrderSheetFile(*answer);
        if (!chosen) return;
        job->tables = FinderTables::OrderSheet;
        std::tie(job->path, job->type) = *chosen;
        // The printer is asked here, on the window's thread; the pages are drawn on the save's.
        if (job->type == SaveType::Pdf) job->page = savedPrintoutPage();
    } else {
        job->tables = tables_->focused();
        const std::optional<QString> chosen = chooseSaveFile(job->tables, *answer);
        if (!chosen) return;
        job->path = *chosen;
    }
    jobs_->startSave(std::move(job));
    // Must follow startSave(): the buttons' state comes from saving(), which asks jobs_ for a
    // running save.
    enableButtons();
}

std::optional<QString> FinderWindow::chooseSaveFile(FinderTables tables,
                                                    const FinderAnswer& answer) {
    // Made at the first save and kept as the window's child, so later saves reuse the same dialog.
    if (!saveDialog_) {
        saveDialog_ = new QFileDialog(this);
        tidyFileDialog(saveDialog_);
        saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
        saveDialog_->setFileMode(QFileDialog::AnyFile);
        saveDialog_->setNameFilters(
            {QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")});
        saveDialog_->setDefaultSuffix(QStringLiteral("csv"));
    }
    saveDialog_->setWindowTitle(tables == FinderTables::Both ? QStringLiteral("Save both tables")
                                : tables == FinderTables::Needs
                                    ? QStringLiteral("Save the crystals the channels need")
                                    : QStringLiteral("Save your crystals within the tolerance"));
    // Named after what the tables answer; never the channel list's own name, which the
    // dialog would offer to overwrite.
    const QString what = answered(answer, QFileInfo(channelsPath()).completeBaseName());
    const QString kind = tables == FinderTables::Both    ? QStringLiteral("crystals")
                         : tables == FinderTables::Needs ? QStringLiteral("needs")
                                                         : QStringLiteral("matches");
    // The same tables saved again: the file they went to last. Other tables: their own name,
    // in the folder saved to last.
    const QString name = QStringLiteral("%1 %2.csv").arg(what, kind);
    // The first folder known wins: the last save's, then the host's start folder, then the current
    // directory.
    const QString folder = !savedPath_.isEmpty()             ? QFileInfo(savedPath_).absolutePath()
                           : !host_->startFolder().isEmpty() ? host_->startFolder()
                                                             : QDir::currentPath();
    if (name == savedName_)
        openOnLastFile(*saveDialog_, savedPath_, folder);
    else
        openOnLastFile(*saveDialog_, {}, folder, name);

    const std::optional<QString> chosen = chooseFile(*saveDialog_, saveDialogHook);
    // A cancelled dialog leaves savedPath_ and savedName_ as they were. A chosen file is
    // remembered at once, before it is written, so a save that fails still counts as the last one.
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    savedPath_ = *chosen;
    // This is the name offered, not the one chosen: if "list needs.csv" was offered and the user
    // typed "mine.csv", the next save of the same tables still compares equal.
    savedName_ = name;
    return chosen;
}

// The destructor calls this before joinAll(), which waits for the threads.
void FinderWindow::stopSaving() {
    jobs_->stopSave();
}

void FinderWindow::saveDone(const std::shared_ptr<FinderSaveJob>& job) {
    enableButtons();
    const QString name = shownName(job->path);
    // Cancelled is tested first, so a cancelled job is reported as such even if it also carries an
    // error; an empty error then means success.
    if (job->outcome.cancelled)
        showStatus(QStringLiteral("Save cancelled; %1 was not written.").arg(name));
    else if (job->outcome.error.isEmpty())
        showStatus(
            QStringLiteral("Saved %1 to %2.").arg(counted(job->outcome.rows, "row", "rows"), name));
    else
        showStatus(QStringLiteral("Not saved: %1.").arg(name));
    // Sent before the error box opens, in the same order as searchDone().
    emit saveFinished();
    if (!job->outcome.error.isEmpty()) {
        showErrorBox(this, QStringLiteral("Cannot save %1: %2")
                               .arg(QDir::toNativeSeparators(job->path), job->outcome.error)
                               .toStdString());
    }
}

std::optional<std::pair<QString, SaveType>> FinderWindow::chooseOrderSheetFile(
    const FinderAnswer& answer) {
    if (!orderSaveDialog_) {
        orderSaveDialog_ = new QFileDialog(this, QStringLiteral("Save the order sheet"));
        tidyFileDialog(orderSaveDialog_);
        orderSaveDialog_->setAcceptMode(QFileDialog::AcceptSave);
        orderSaveDialog_->setFileMode(QFileDialog::AnyFile);
        // "Save results..."'s CSV and PDF types; a name's extension says which, as there.
        QStringList filters;
        for (const SaveFilter& f : kSaveFilters)
            if (f.type != SaveType::Tsv) filters << QString::fromLatin1(f.filter);
        orderSaveDialog_->setNameFilters(filters);
        orderSaveDialog_->setDefaultSuffix(QString::fromLatin1(kSaveFilters[0].suffix));
        // The default suffix completes a name typed without an extension, so it has to follow the
        // filter the user picks.
        connect(orderSaveDialog_, &QFileDialog::filterSelected, this, [this](const QString& f) {
            if (const SaveFilter* chosen = saveFilterNamed(f.toStdString()))
                orderSaveDialog_->setDefaultSuffix(QString::fromLatin1(chosen->suffix));
        });
    }
    // The dialog keeps its filter between saves, so the offered name gets the extension of the
    // type selected last, or "csv" if the filter is not recognised.
    const SaveFilter* filter =
        saveFilterNamed(orderSaveDialog_->selectedNameFilter().toStdString());
    const QString radio = answer.order->radio.name.empty()
                              ? QStringLiteral("formulas")
                              : QString::fromStdString(answer.order->radio.name);
    // With the channel list "club.csv", a radio without a name and the CSV filter this gives "club
    // formulas order sheet.csv". All three texts go into one arg() call, so a "%3" inside a
    // radio's name is not replaced.
    const QString name = QStringLiteral("%1 %2 order sheet.%3")
                             .arg(QFileInfo(channelsPath()).completeBaseName(), radio,
                                  QString::fromLatin1(filter ? filter->suffix : "csv"));
    const QString folder = !savedPath_.isEmpty()             ? QFileInfo(savedPath_).absolutePath()
                           : !host_->startFolder().isEmpty() ? host_->startFolder()
                                                             : QDir::currentPath();
    // No last file is passed: the name is built anew each time, and savedPath_ gives only the
    // folder.
    openOnLastFile(*orderSaveDialog_, {}, folder, name);
    const std::optional<QString> chosen = chooseFile(*orderSaveDialog_, orderSaveDialogHook);
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    savedPath_ = *chosen;
    // Lower-cased first, so "Sheet.PDF" is looked up as "pdf".
    const SaveType type = saveTypeFor(QFileInfo(*chosen).suffix().toLower().toStdString(),
                                      orderSaveDialog_->selectedNameFilter().toStdString());
    return std::pair{*chosen, type};
}

// ---- Radios ----------------------------------------------------------------------------

void FinderWindow::reloadRadios() {
    // Overwrites an error still waiting, so a reload that succeeds also clears it.
    radiosError_ = inputs_->radios()->reload();
    // showEvent() calls this too; the zero timer lets that handler return before an error box
    // opens. With the window as its context, the call is dropped if the window is destroyed first.
    if (isVisible()) QTimer::singleShot(0, this, &FinderWindow::showRadiosError);
}

void FinderWindow::showRadiosError() {
    if (!radiosError_) return;
    const std::string message = std::move(*radiosError_);
    // Moving the string out leaves the optional engaged, so it is reset, and before the box opens:
    // another queued call then finds nothing to show twice.
    radiosError_.reset();
    showErrorBox(this, message);
}

void FinderWindow::editRadios() {
    const std::string path = defaultRadiosPath();
    RadiosFile file;
    // False once the lambda has thrown; the editor is then never built, and the file stays
    // untouched.
    const bool readable = runHandler(this, [&] {
        if (path.empty())
            throw Error("The radios file has no place: neither XDG_CONFIG_HOME nor HOME is set");
        // Only RadiosFileError gets the extra line; other exceptions pass through to runHandler()
        // unchanged.
        try {
            file = readRadiosFile(path);
        } catch (const RadiosFileError& e) {
            // Whatever the editor wrote would replace radios it could not read.
            throw Error(MessageLines{{e.message(),
                                      "The radios editor opens once the file can be read; "
                                      "it never overwrites radios it cannot read"}});
        }
    });
    if (!readable) return;
    RadiosEditor editor(std::move(file), QString::fromStdString(path), this);
    if (radiosEditorHook)
        radiosEditorHook(editor);
    else
        editor.exec();
    // The result is asked of the editor, not taken from exec(), so it also holds when the hook has
    // ended the dialog.
    if (editor.result() == QDialog::Accepted) reloadRadios();
}

}  // namespace xtal
