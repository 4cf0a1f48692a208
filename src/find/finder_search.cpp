// The finder's search over a crystal source.
#include "finder_search.h"

#include "crystal_box.h"

namespace xtal {

namespace {

// How often the cancel flag is looked at and the progress told: often enough for a click on
// "Cancel" to end the search at once, rarely enough to cost nothing.
constexpr int64_t kCheckEvery = 4096;

// Adds one crystal; returns false when the search is to stop.
bool counted(const std::atomic<bool>& cancel, std::atomic<int64_t>* progress, FinderOutcome& out) {
    ++out.crystalsRead;
    if (out.crystalsRead % kCheckEvery != 0) return true;
    if (progress) progress->store(out.crystalsRead, std::memory_order_relaxed);
    return !cancel.load(std::memory_order_relaxed);
}

bool addOne(CrystalFinder& finder, const std::string& text, const TFormatSettings& fs,
            const std::atomic<bool>& cancel, std::atomic<int64_t>* progress, FinderOutcome& out) {
    finder.add(text, readDouble(text, fs));
    return counted(cancel, progress, out);
}

void stop(CrystalFinder& finder, FinderOutcome& out) {
    out.cancelled = true;
    finder.clearMatches();  // drop what was found so far
}

void finish(CrystalFinder& finder, std::atomic<int64_t>* progress, FinderOutcome& out) {
    if (progress) progress->store(out.crystalsRead, std::memory_order_relaxed);
    out.matches = finder.takeSorted();
}

}  // namespace

void searchCrystalBox(CrystalFinder& finder, TextLines& box, const TFormatSettings& fs,
                      const std::atomic<bool>& cancel, FinderOutcome& out,
                      std::atomic<int64_t>* progress) {
    out = {};
    finder.clearMatches();
    std::string line;
    BoxLine crystal;
    try {
        while (box.next(line)) {
            parseBoxLine(line, box.lineNo(), fs, crystal);
            if (crystal.kind != BoxLine::Kind::Crystal) continue;
            try {
                finder.add(crystal.text, crystal.mhz, crystal.label, crystal.handOver);
            } catch (const EOverflow& e) {
                throw FinderFileError(box.lineNo(), e.message());
            }
            if (!counted(cancel, progress, out)) return stop(finder, out);
        }
    } catch (...) {
        finder.clearMatches();
        throw;
    }
    finish(finder, progress, out);
}

void searchCrystalList(CrystalFinder& finder, CrystalListReader& reader, const TFormatSettings& fs,
                       const std::atomic<bool>& cancel, FinderOutcome& out,
                       std::atomic<int64_t>* progress) {
    out = {};
    finder.clearMatches();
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
    finder.clearMatches();
    for (const std::string& text : crystals) {
        if (!addOne(finder, text, fs, cancel, progress, out)) return stop(finder, out);
    }
    finish(finder, progress, out);
}

}  // namespace xtal
