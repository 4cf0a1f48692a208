// The finder's background work: a search and a save, each on a thread of its own, so that the
// window stays free while a box of millions is read or written. Cancel, Esc and closing the
// window never wait for a search: its thread is let go of (LetGoThreads) and ends on its own.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "finder_model.h"
#include "finder_save.h"
#include "finder_search.h"
#include "let_go_threads.h"
#include "results_pdf.h"
#include "results_save.h"

class QTimer;

namespace xtal {

// One search: what it reads, its flags, and what it found. The worker thread owns it until
// it reports back; the window only reads the flags meanwhile.
struct FinderSearchJob {
    // The finder for a channel typed in, made at once; for a channel list it is made on the
    // worker from `settings` once the list is read.
    std::shared_ptr<FinderAnswer> answer = std::make_shared<FinderAnswer>();
    FinderSettings settings;
    std::string channelsPath;  // the channel list, as the file system spells it
    QString channelsName;      // its name, for the status and its errors
    bool fromList = false;
    std::string path;                   // the list file, as the file system spells it
    QString shownSource;                // the list's name or "the results table", for the status
    std::vector<std::string> crystals;  // the results table's crystal column, copied
    // The radio whose chains are sought (settings.chains), or the formulas typed as a radio
    // without a name; with a channel list and a box it gets an order sheet.
    std::optional<Radio> radio;

    std::atomic<bool> cancel{false};
    std::atomic<int64_t> progress{0};
    FinderOutcome outcome;
    std::optional<std::string> error;
};

// One save: the tables of an answer (kept alive by the job), and how far it got.
struct FinderSaveJob {
    std::shared_ptr<const FinderAnswer> answer;
    FinderTables tables = FinderTables::Both;
    QString path;
    // The order sheet's file type (the dialog's filter and the name's extension), and for a
    // PDF the page the printout would be laid out on, asked on the window's thread.
    SaveType type = SaveType::Csv;
    SavedPrintoutPage page;

    std::atomic<bool> cancel{false};
    std::atomic<int64_t> written{0};
    FinderSaveOutcome outcome;
};

// Runs one search and one save at a time and reports each on the thread it was made on.
class FinderJobs : public QObject {
    Q_OBJECT

public:
    explicit FinderJobs(QObject* parent);
    ~FinderJobs() override;

    // The search or the save running, if any: the window reads their progress.
    const FinderSearchJob* search() const { return search_.get(); }
    const FinderSaveJob* save() const { return save_.get(); }

    // Starts `job` on a thread of its own; searchEnded(job) follows.
    void startSearch(std::shared_ptr<FinderSearchJob> job);
    // Calls off the running search and lets its thread go; returns its source (shownSource),
    // or nothing when none ran. No searchEnded follows for it.
    std::optional<QString> stopSearch();
    // Starts `job` on a thread of its own; saveEnded(job) follows.
    void startSave(std::shared_ptr<FinderSaveJob> job);
    // Calls off the running save and waits for its thread (a save ends within moments).
    void stopSave();
    // Sets the cancel flag of what runs; each reports back as cancelled.
    void cancel();
    // Frees an answer the tables no longer show off the window's thread: it may hold millions
    // of rows.
    void letGo(std::shared_ptr<const FinderAnswer> answer);
    // Threads of searches called off, or of answers let go, that have not ended yet.
    std::size_t stopping();
    // Waits for every thread let go of.
    void joinAll() { stopped_.joinAll(); }

signals:
    void searchEnded(const std::shared_ptr<FinderSearchJob>& job);
    void saveEnded(const std::shared_ptr<FinderSaveJob>& job);
    // Time to say how far the running search or save has got.
    void progressDue();

private:
    void searchDone(const std::shared_ptr<FinderSearchJob>& job);
    void saveDone(const std::shared_ptr<FinderSaveJob>& job);

    std::shared_ptr<FinderSearchJob> search_;  // the search running, if any
    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> workerEnded_;
    LetGoThreads stopped_;  // searches called off and answers let go, ending on their own
    std::shared_ptr<FinderSaveJob> save_;  // the save running, if any
    std::thread saver_;
    QTimer* progressTimer_;
};

}  // namespace xtal
