// Saving the finder's tables.
#include "finder_save.h"

#include <QSaveFile>
#include <string>

#include "finder_model.h"

namespace xtal {

namespace {

struct WriteFailed {};
struct Cancelled {};

}  // namespace

FinderSaveOutcome saveFinderTables(const FinderAnswer& answer, FinderTables tables,
                                   const QString& path, const std::atomic<bool>& cancel,
                                   std::atomic<int64_t>* written) {
    FinderSaveOutcome outcome;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.error = file.errorString();
        return outcome;
    }
    int64_t total = 0;
    const auto drain = [&](std::string& out) {
        // A write may take part of the bytes (the disk fills up); the next one then fails
        // and says why.
        for (std::size_t done = 0; done < out.size();) {
            const qint64 n = file.write(out.data() + done, static_cast<qint64>(out.size() - done));
            if (n <= 0) throw WriteFailed();
            done += static_cast<std::size_t>(n);
        }
        total += static_cast<int64_t>(out.size());
        out.clear();
        if (written) written->store(total, std::memory_order_relaxed);
        if (cancel.load(std::memory_order_relaxed)) throw Cancelled();
    };
    try {
        std::string out;
        if (tables != FinderTables::Matches) {
            const FinderRows rows = answer.needRows();
            rows.write(out, RowFormat::Csv, true, answer.fs, drain);
            outcome.rows += static_cast<int64_t>(rows.size());
        }
        if (tables != FinderTables::Needs) {
            const FinderRows rows = answer.matchRows();
            rows.write(out, RowFormat::Csv, true, answer.fs, drain);
            outcome.rows += static_cast<int64_t>(rows.size());
        }
        drain(out);
        // The buffered rest now, while the reason for a failure can still be asked: commit()
        // forgets it.
        if (!file.flush()) throw WriteFailed();
    } catch (const Cancelled&) {
        outcome.cancelled = true;
        return outcome;  // the temporary file goes with `file`; the old one stays
    } catch (const WriteFailed&) {
        outcome.error = file.errorString();
        return outcome;
    }
    if (!file.commit()) outcome.error = file.errorString();
    return outcome;
}

}  // namespace xtal
