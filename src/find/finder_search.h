// The finder's search over a crystal source: the crystals of a list, or texts already in
// memory (the window's results table), handed to the engine one by one. The command line and
// the finder window both search this way; a cancel flag lets the window run it on a thread of
// its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "crystal_finder.h"
#include "crystal_list.h"
#include "number_text.h"

namespace xtal {

struct FinderOutcome {
    std::vector<CrystalMatch> matches;  // least pull first (CrystalFinder::takeSorted)
    int64_t crystalsRead = 0;           // crystals handed to the finder: on an error, the
                                        // failing one is the next
    bool cancelled = false;             // `cancel` was set; matches is empty then
    // A list that ended at an empty line: its number, and the lines with text after it.
    int64_t emptyLineNo = 0;
    int64_t unreadLines = 0;
};

// Reads the list by its rules (its end at an empty line, Ctrl-Z or the end of the input) and
// adds each line, filling `out`. Throws what the list run throws, with the same texts:
// EInOutError when a read fails, EConvertError or EOverflow for a line that is not a number.
// `progress`, when given, counts the lines read.
void searchCrystalList(CrystalFinder& finder, CrystalListReader& reader, const TFormatSettings& fs,
                       const std::atomic<bool>& cancel, FinderOutcome& out,
                       std::atomic<int64_t>* progress = nullptr);

// The same over texts already in memory (the results table's crystal column).
void searchCrystalTexts(CrystalFinder& finder, std::span<const std::string> crystals,
                        const TFormatSettings& fs, const std::atomic<bool>& cancel,
                        FinderOutcome& out, std::atomic<int64_t>* progress = nullptr);

}  // namespace xtal
