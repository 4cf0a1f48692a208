// The crystal finder's window: a channel or a channel list in, the crystals they need and the
// ones the user has, one double-click to the plan of the window that opened it (FinderHost),
// both tables saved as CSV.
//
// Data flow: the input fields' texts (FinderInputs) -> readDouble (calc/) -> FinderSettings,
// the channels typed or read from a channel list -> CrystalFinder (find/); the crystals of the
// results table's crystal column or of a crystal box -> searchCrystalTexts / searchCrystalBox
// on a thread of its own (FinderJobs), which also finds each table's widest texts -> a
// FinderAnswer shown by the two FinderRowsModels (FinderTablesView), whose cells are the
// engine's own texts, and saved by saveFinderTables on a thread of its own. The window
// computes nothing itself, so it agrees with xtalplan-cli --find and --channels for the same
// inputs. It connects those parts and says in its status line what they did.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "file_dialogs.h"
#include "finder_host.h"
#include "finder_inputs.h"
#include "finder_tables.h"
#include "results_save.h"

class QFileDialog;
class QSplitter;
class QTableView;

namespace xtal {

class FinderJobs;
class OrderSheetView;
class RadiosEditor;
struct FinderSaveJob;
struct FinderSearchJob;

// The window's controls are its parts' own, for the tests and the keyboard.
class FinderWindow : public QWidget, public FinderInputControls, public FinderTableControls {
    Q_OBJECT

public:
    // A window of `owner`'s, closed with it; `host` answers for the owner.
    FinderWindow(QWidget* owner, std::unique_ptr<FinderHost> host);
    ~FinderWindow() override;

    // `owner`'s finder window, if it has made one.
    static FinderWindow* of(QWidget* owner);
    // Shows, raises and activates the window, the channel field ready for typing.
    void present();

    // "Find": reads the inputs (errors go to the error box and change nothing) and starts
    // the search; the tables change when it has finished. Ignored while a search runs.
    void find();
    // Ends a running search at once; the tables stay as they were. The search's thread is
    // let go of and ends on its own within moments.
    void cancel();
    bool searching() const;
    // Threads of searches called off, or freeing tables let go, that have not ended yet.
    std::size_t stoppingSearches();

    // Hands a row's crystal, multiplier and frequency to the host, for its plan; what the
    // host says it changed goes into the status line.
    void handOver(FinderTable* table, int row);

    // "Save..." (Ctrl+S): the table with the focus, else both, to a CSV file chosen in a
    // dialog, written on a thread of its own; a failure goes to the error box. Ignored while
    // a search or a save runs, and before the first search. The order sheet, focused, is
    // saved as CSV or as a PDF order sheet, by the dialog's filter and the name's extension.
    void save();
    bool saving() const;

    // "Radios...": the editor over the radios file; the radio choice is read again after OK.
    // A radios file that cannot be read is never overwritten: the editor does not open, and
    // the error box says why.
    void editRadios();
    // Tests work the editor through this instead of a person: it gets the dialog as set up
    // and ends it (accept or reject) instead of exec().
    static inline std::function<void(RadiosEditor&)> radiosEditorHook;

    // The inputs and the tables are their parts' controls (FinderInputControls,
    // FinderTableControls); the status line is the window's own.
    QLabel* statusLabel;
    // The third table, "Order sheet", with its summary; shown when a search has one.
    OrderSheetView* orderSheet;

    // The list file the crystals come from while "a crystal list file..." is chosen.
    QString listPath() const { return inputs_->listPath(); }
    // The channel list answered while "a channel list file..." is chosen.
    QString channelsPath() const { return inputs_->channelsPath(); }

    // Tests answer the list's file dialog through this instead of a person: it gets the
    // dialog as set up and returns the chosen name, or nothing for Cancel.
    static inline FileDialogHook& listDialogHook = FinderInputs::listDialogHook;
    // The same for the channel list's dialog and the save dialog.
    static inline FileDialogHook& channelsDialogHook = FinderInputs::channelsDialogHook;
    static FileDialogHook saveDialogHook;
    // The same for the order sheet's save dialog (CSV or PDF).
    static FileDialogHook orderSaveDialogHook;

signals:
    // A search has ended: the tables are filled, every row, or it failed or was cancelled.
    void searchFinished();
    // A save has ended: the file is written, or it failed or was cancelled.
    void saveFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createParts();
    void orderTabs();
    void startSearch(std::shared_ptr<FinderSearchJob> job);
    void searchDone(const std::shared_ptr<FinderSearchJob>& job);
    void showAnswer(const FinderSearchJob& job, std::shared_ptr<const FinderAnswer> answer);
    void showProgress();
    void stopWorker();
    // The status line after a search that changed nothing: what the tables show, and why
    // the search with `source` did not replace it ("failed", "was cancelled").
    void showUnchanged(const QString& source, const char* why);
    void showStatus(const QString& status);
    // The save dialog, titled and named for `tables` of `answer`: the chosen file, or nothing.
    std::optional<QString> chooseSaveFile(FinderTables tables, const FinderAnswer& answer);
    // The order sheet's save dialog: the chosen file and its type, or nothing.
    std::optional<std::pair<QString, SaveType>> chooseOrderSheetFile(const FinderAnswer& answer);
    void saveDone(const std::shared_ptr<FinderSaveJob>& job);
    // Reads the radios file into the radio choice; a file that cannot be read goes to the
    // error box, now or, before the window is shown, when it is.
    void reloadRadios();
    void showRadiosError();
    void stopSaving();
    void enableButtons();

    std::unique_ptr<FinderHost> host_;
    FinderInputs* inputs_;
    FinderTablesView* tables_;
    FinderJobs* jobs_;
    QString shownChannel_, shownSource_;  // what the tables show: empty before any search
    QFileDialog* saveDialog_ = nullptr;
    QFileDialog* orderSaveDialog_ = nullptr;
    QSplitter* splitter_;                     // the two tables above, the order sheet under them
    std::optional<std::string> radiosError_;  // not yet shown: the window was hidden
    QString savedPath_;     // the file saved last, where the save dialog opens next
    QString savedName_;     // the name the save dialog offered for the tables saved last
    bool filling_ = false;  // a search has ended and its tables are still taking rows
};

}  // namespace xtal
