// The finder's search over a crystal source.
#include "finder_search.h"

#include <new>

#include "cancel_check.h"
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

void finish(CrystalFinder& finder, const std::atomic<bool>& cancel, std::atomic<int64_t>* progress,
            FinderOutcome& out) {
    if (progress) progress->store(out.crystalsRead, std::memory_order_relaxed);
    try {
        out.matches = finder.takeSorted(&cancel);
    } catch (const Cancelled&) {
        stop(finder, out);
    }
}

// Runs one search: a cancel ends it with nothing kept, running out of memory ends it with
// the count of matches found so far, any other failure drops what was found.
template <class Search>
void guarded(CrystalFinder& finder, FinderOutcome& out, Search&& search) {
    try {
        search();
    } catch (const Cancelled&) {
        stop(finder, out);
    } catch (const std::bad_alloc&) {
        const std::size_t found = finder.matchCount();
        finder.clearMatches();  // gives the memory back before anything else is said
        throw FinderOutOfMemory(found);
    } catch (...) {
        finder.clearMatches();
        throw;
    }
}

}  // namespace

FinderOutOfMemory::FinderOutOfMemory(std::size_t found)
    : Error("out of memory after " + std::to_string(found) + (found == 1 ? " match" : " matches")),
      matches(found) {}

void searchCrystalBox(CrystalFinder& finder, TextLines& box, const TFormatSettings& fs,
                      const std::atomic<bool>& cancel, FinderOutcome& out,
                      std::atomic<int64_t>* progress) {
    out = {};
    finder.clearMatches();
    // The box's reads look at the flag too: a box of comments or of one endless line has
    // few crystals to count.
    struct CancelFor {
        TextLines& box;
        const std::atomic<bool>* before;
        ~CancelFor() { box.setCancel(before); }
    } cancelFor{box, box.cancelFlag()};
    box.setCancel(&cancel);
    guarded(finder, out, [&] {
        std::string line;
        BoxLine crystal;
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
        finish(finder, cancel, progress, out);
    });
}

void searchCrystalTexts(CrystalFinder& finder, std::span<const std::string> crystals,
                        const TFormatSettings& fs, const std::atomic<bool>& cancel,
                        FinderOutcome& out, std::atomic<int64_t>* progress) {
    out = {};
    finder.clearMatches();
    guarded(finder, out, [&] {
        for (const std::string& text : crystals) {
            if (!addOne(finder, text, fs, cancel, progress, out)) return stop(finder, out);
        }
        finish(finder, cancel, progress, out);
    });
}

}  // namespace xtal
