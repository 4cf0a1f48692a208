// The crystal finder's window: a channel or a channel list in, the crystals they need and the
// ones the user has, one double-click to the plan of the window that opened it (FinderHost),
// both tables saved as CSV.
//
// Data flow: the input fields' texts -> readDouble (calc/) -> FinderSettings, the channels
// typed or read from a channel list -> CrystalFinder (find/); the crystals of the results
// table's crystal column or of a crystal box -> searchCrystalTexts / searchCrystalBox on a
// thread of its own, which also finds each table's widest texts -> a FinderAnswer shown by
// the two FinderRowsModels, whose cells are the engine's own texts, and saved by
// saveFinderTables on a thread of its own. The window computes nothing itself, so it agrees
// with xtalplan-cli --find and --channels for the same inputs.
#pragma once

#include <QString>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "let_go_threads.h"

class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace xtal {

class FinderRowsModel;
class PushButton;
struct FinderSaveJob;
struct FinderSearchJob;

// What the finder asks of the window that opens it: where crystals and lists come from, and
// who takes a chosen row. The finder knows no other window; the program wires one in.
class FinderHost {
public:
    virtual ~FinderHost() = default;
    // The crystal texts of the results table's crystal column, top to bottom (a copy: the
    // table may grow while a search runs).
    virtual std::vector<std::string> tableCrystals() const = 0;
    // The crystal list file read last by "Calculate from file", or empty.
    virtual QString lastListFile() const = 0;
    // The folder the program was started in, or empty.
    virtual QString startFolder() const = 0;
    // A chosen row's crystal and multiplier, as the finder shows them, for the plan, with
    // the frequency in MHz the crystal gives in the row's role. Returns a sentence on what
    // the host changed to show the row, for the finder's status line, or nothing.
    virtual QString handOver(const QString& crystal, const QString& multiplier,
                             const QString& frequency) = 0;
};

// One of the finder's tables: whole rows are selected; Ctrl+C copies them with the titles;
// Enter or a double-click chooses the current row.
class FinderTable : public QTableView {
    Q_OBJECT

public:
    FinderTable(FinderRowsModel* model, QWidget* parent = nullptr);

    FinderRowsModel* rows() const { return model_; }
    // The selected rows, top to bottom.
    std::vector<int> selectedRows() const;
    // What Ctrl+C puts on the clipboard: the titles and the selected rows, tab-separated.
    QString selectedText() const;

signals:
    void rowChosen(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Columns as wide as their widest text (from the answer, found with the rows) and their
    // title, and as the rows in view: no row is measured beyond those.
    void sizeColumns();

    FinderRowsModel* model_;
};

class FinderWindow : public QWidget {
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
    bool searching() const { return job_ != nullptr; }
    // Threads of searches called off, or freeing tables let go, that have not ended yet.
    std::size_t stoppingSearches() {
        stopped_.joinEnded();
        return stopped_.count();
    }

    // Hands a row's crystal, multiplier and frequency to the host, for its plan; what the
    // host says it changed goes into the status line.
    void handOver(FinderTable* table, int row);

    // "Save..." (Ctrl+S): the table with the focus, else both, to a CSV file chosen in a
    // dialog, written on a thread of its own; a failure goes to the error box. Ignored while
    // a search or a save runs, and before the first search.
    void save();
    bool saving() const { return saveJob_ != nullptr; }

    // The inputs and outputs, for the tests and the keyboard.
    QLineEdit *channelEdit, *shiftEdit, *ifsEdit, *toleranceEdit;
    QSpinBox* bestEdit;  // the least-pull matches kept per channel and role; 0: all
    std::vector<QCheckBox*> multiplierBoxes;  // kFinderMultipliers, in order
    QRadioButton *channelTyped, *channelsFromList;
    QLabel* channelsLabel;
    QRadioButton *fromTable, *fromList;
    QLabel* listLabel;
    PushButton *findButton, *cancelButton, *saveButton;
    FinderTable *needsTable, *matchesTable;
    QLabel *needsTitle, *matchesTitle, *matchesNote, *statusLabel;

    // The list file the crystals come from while "a crystal list file..." is chosen.
    QString listPath() const { return listPath_; }
    // The channel list answered while "a channel list file..." is chosen.
    QString channelsPath() const { return channelsPath_; }

    // Tests answer the list's file dialog through this instead of a person: it gets the
    // dialog as set up and returns the chosen name, or nothing for Cancel.
    static std::function<std::optional<QString>(QFileDialog&)> listDialogHook;
    // The same for the channel list's dialog and the save dialog.
    static std::function<std::optional<QString>(QFileDialog&)> channelsDialogHook;
    static std::function<std::optional<QString>(QFileDialog&)> saveDialogHook;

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
    void createControls();
    void chooseList();
    void chooseChannels();
    void channelSourceChanged();
    void fitNeedsPane();
    void saveDone(const std::shared_ptr<FinderSaveJob>& job);
    void stopSaving();
    void enableButtons();
    void startSearch(std::shared_ptr<FinderSearchJob> job);
    void searchDone(const std::shared_ptr<FinderSearchJob>& job);
    void showProgress();
    void stopWorker();
    // The status line after a search that changed nothing: what the tables show, and why
    // the search with `source` did not replace it ("failed", "was cancelled").
    void showUnchanged(const QString& source, const char* why);

    std::unique_ptr<FinderHost> host_;
    FinderRowsModel *needsModel_, *matchesModel_;
    QString listPath_;
    QString shownChannel_, shownSource_;  // what the tables show: empty before any search
    QFileDialog* listDialog_ = nullptr;
    QString channelsPath_;
    QFileDialog* channelsDialog_ = nullptr;
    QFileDialog* saveDialog_ = nullptr;
    QString savedPath_;     // the file saved last, where the save dialog opens next
    QString savedName_;     // the name the save dialog offered for the tables saved last
    bool filling_ = false;  // a search has ended and its tables are still taking rows
    std::shared_ptr<FinderSearchJob> job_;  // the search running, if any
    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> workerEnded_;
    LetGoThreads stopped_;  // searches called off and tables let go, ending on their own
    std::shared_ptr<FinderSaveJob> saveJob_;  // the save running, if any
    std::thread saver_;
    QTimer* progressTimer_;
};

}  // namespace xtal
