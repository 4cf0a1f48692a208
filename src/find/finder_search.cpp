// The finder's search over a crystal source.
#include "finder_search.h"

namespace xtal {

namespace {

// How often the cancel flag is looked at and the progress told: often enough for a click on
// "Cancel" to end the search at once, rarely enough to cost nothing.
constexpr int64_t kCheckEvery = 4096;

// Adds one crystal; returns false when the search is to stop.
bool addOne(CrystalFinder& finder, const std::string& text, const TFormatSettings& fs,
            const std::atomic<bool>& cancel, std::atomic<int64_t>* progress, FinderOutcome& out) {
    finder.add(text, readDouble(text, fs));
    ++out.crystalsRead;
    if (out.crystalsRead % kCheckEvery != 0) return true;
    if (progress) progress->store(out.crystalsRead, std::memory_order_relaxed);
    return !cancel.load(std::memory_order_relaxed);
}

void stop(CrystalFinder& finder, FinderOutcome& out) {
    out.cancelled = true;
    finder.takeSorted();  // drop what was found so far
}

void finish(CrystalFinder& finder, std::atomic<int64_t>* progress, FinderOutcome& out) {
    if (progress) progress->store(out.crystalsRead, std::memory_order_relaxed);
    out.matches = finder.takeSorted();
}

}  // namespace

void searchCrystalList(CrystalFinder& finder, CrystalListReader& reader, const TFormatSettings& fs,
                       const std::atomic<bool>& cancel, FinderOutcome& out,
                       std::atomic<int64_t>* progress) {
    out = {};
    std::string line;
    while (reader.nextLine(line)) {
        if (!addOne(finder, line, fs, cancel, progress, out)) return stop(finder, out);
    }
    if (reader.endedAtEmptyLine()) {
        out.emptyLineNo = out.crystalsRead + 1;
        out.unreadLines = reader.countUnreadLines();
    }
    finish(finder, progress, out);
}

void searchCrystalTexts(CrystalFinder& finder, std::span<const std::string> crystals,
                        const TFormatSettings& fs, const std::atomic<bool>& cancel,
                        FinderOutcome& out, std::atomic<int64_t>* progress) {
    out = {};
    for (const std::string& text : crystals) {
        if (!addOne(finder, text, fs, cancel, progress, out)) return stop(finder, out);
    }
    finish(finder, progress, out);
}

}  // namespace xtal
