// The finder's background work.
#include "finder_jobs.h"

#include <QTimer>

#include "cancel_check.h"
#include "channel_list.h"
#include "errors.h"
#include "text_lines.h"

namespace xtal {

namespace {

// A search or a save that ends within this time shows no progress; a longer one says how far
// it got, every 200 ms.
constexpr int kBlinkMs = 150;

// The search, on the worker thread: the channel list, the crystals, and the widest texts
// the tables' columns are sized by, so that the window's thread has no row to go through.
void runSearch(FinderSearchJob& job) {
    FinderAnswer& a = *job.answer;
    if (!a.finder) {
        try {
            TextLines lines(job.channelsPath);
            lines.setCancel(&job.cancel);
            job.settings.channels = readChannelList(lines, a.fs);
        } catch (const FinderFileError& e) {
            throw Error(finderFileErrorText(job.channelsName.toStdString(), e));
        } catch (const Error& e) {
            // Two files are read: say which one is missing or unreadable.
            throw Error(job.channelsName.toStdString() + ": " + e.message());
        }
        a.finder.emplace(std::move(job.settings), &job.cancel);
    }
    if (job.fromList) {
        try {
            TextLines box(job.path);  // files only: a pipe or a device is no crystal box
            searchCrystalBox(*a.finder, box, a.fs, job.cancel, job.outcome, &job.progress);
        } catch (const FinderFileError& e) {
            throw Error(finderFileErrorText(job.shownSource.toStdString(), e));
        }
    } else {
        searchCrystalTexts(*a.finder, job.crystals, a.fs, job.cancel, job.outcome, &job.progress);
        job.crystals = {};  // the table's copy is no longer needed
    }
    if (job.outcome.cancelled) return;
    a.matches = std::move(job.outcome.matches);
    a.findWidestTexts(&job.cancel);
    // The order sheet over every match kept: here, off the window's thread, as a box of
    // millions may meet many needs.
    if (job.radio && job.fromList && a.finder->listsChannels())
        a.order = FinderAnswer::Order{std::move(*job.radio), assignCrystals(*a.finder, a.matches)};
}

// runSearch, with what ended it in the job: cancelled, or the error box's message.
void runSearchCaught(FinderSearchJob& job) {
    try {
        runSearch(job);
    } catch (const Cancelled&) {
        job.outcome.cancelled = true;
    } catch (const FinderOutOfMemory& e) {
        job.error = "Out of memory after " + std::to_string(e.matches) +
                    (e.matches == 1 ? " match" : " matches") +
                    ": keep fewer with \"Best per role\" or a smaller tolerance";
    } catch (const std::bad_alloc&) {
        job.error = "Out of memory";
    } catch (const Error& e) {
        job.error = e.message();
    } catch (const std::exception& e) {
        job.error = e.what();
    } catch (...) {
        job.error = "Unknown error";
    }
}

}  // namespace

FinderJobs::FinderJobs(QObject* parent) : QObject(parent), progressTimer_(new QTimer(this)) {
    connect(progressTimer_, &QTimer::timeout, this, [this] {
        progressTimer_->setInterval(200);
        emit progressDue();
    });
}

FinderJobs::~FinderJobs() {
    stopSearch();
    stopSave();
    stopped_.joinAll();  // they report to this object: it must outlive them
}

void FinderJobs::startSearch(std::shared_ptr<FinderSearchJob> job) {
    stopSearch();  // a finished worker may still be returning
    stopped_.joinEnded();
    search_ = job;
    progressTimer_->start(kBlinkMs);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    workerEnded_ = ended;
    worker_ = std::thread([this, job, ended]() mutable {
        runSearchCaught(*job);
        // Back on the window's thread; dropped if the window is gone by then.
        QMetaObject::invokeMethod(
            this, [this, job] { searchDone(job); }, Qt::QueuedConnection);
        job.reset();  // a search called off is freed here, not on the window's thread
        ended->store(true, std::memory_order_release);
    });
}

std::optional<QString> FinderJobs::stopSearch() {
    if (search_) search_->cancel = true;
    // Not waited for: every phase of the search looks at the flag and ends on its own.
    stopped_.letGo(std::move(worker_), std::move(workerEnded_));
    worker_ = std::thread();
    if (!search_) return std::nullopt;
    const QString source = search_->shownSource;
    search_.reset();
    progressTimer_->stop();
    return source;
}

void FinderJobs::searchDone(const std::shared_ptr<FinderSearchJob>& job) {
    if (job != search_) return;  // a search stopped earlier
    // Its last steps (freeing and giving memory back) are not waited for either.
    stopped_.letGo(std::move(worker_), std::move(workerEnded_));
    worker_ = std::thread();
    search_.reset();
    progressTimer_->stop();
    emit searchEnded(job);
}

void FinderJobs::startSave(std::shared_ptr<FinderSaveJob> job) {
    stopSave();  // a finished saver may still be returning
    save_ = job;
    progressTimer_->start(kBlinkMs);
    saver_ = std::thread([this, job] {
        try {
            job->outcome = job->tables == FinderTables::OrderSheet
                               ? saveOrderSheet(*job->answer, job->type, job->page, job->path)
                               : saveFinderTables(*job->answer, job->tables, job->path, job->cancel,
                                                  &job->written);
        } catch (const std::exception& e) {
            job->outcome.error = QString::fromUtf8(e.what());
        }
        QMetaObject::invokeMethod(
            this, [this, job] { saveDone(job); }, Qt::QueuedConnection);
    });
}

void FinderJobs::stopSave() {
    if (save_) save_->cancel = true;
    if (saver_.joinable()) saver_.join();
    save_.reset();
}

void FinderJobs::saveDone(const std::shared_ptr<FinderSaveJob>& job) {
    if (job != save_) return;
    if (saver_.joinable()) saver_.join();
    save_.reset();
    progressTimer_->stop();
    emit saveEnded(job);
}

void FinderJobs::cancel() {
    if (search_) search_->cancel = true;
    if (save_) save_->cancel = true;
}

void FinderJobs::letGo(std::shared_ptr<const FinderAnswer> answer) {
    if (!answer) return;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    stopped_.letGo(std::thread([before = std::move(answer), ended]() mutable {
                       before.reset();
                       ended->store(true, std::memory_order_release);
                   }),
                   ended);
}

std::size_t FinderJobs::stopping() {
    stopped_.joinEnded();
    return stopped_.count();
}

}  // namespace xtal
