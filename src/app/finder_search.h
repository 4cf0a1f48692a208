// The finder window's search: the crystals of a list file or of the results table's crystal
// column handed to the finder engine one by one, as xtalplan-cli --find --file does, with a
// cancel flag so that it can run on a thread of its own. No widgets.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "crystal_finder.h"
#include "number_text.h"

namespace xtal {

struct FinderOutcome {
    std::vector<CrystalMatch> matches;  // least pull first (CrystalFinder::takeSorted)
    int64_t crystalsRead = 0;           // crystals handed to the finder
    bool cancelled = false;             // `cancel` was set; matches is empty then
    // A list that ended at an empty line: its number, and the lines with text after it.
    int64_t emptyLineNo = 0;
    int64_t unreadLines = 0;
};

// Reads the list at `path` by the crystal list's rules (its end at an empty line, Ctrl-Z or
// the end of the file) and adds each line. Throws what the list run throws, with the same
// texts: EInOutError when the file cannot be opened or read, EConvertError or EOverflow for
// a line that is not a number. `progress`, when given, counts the lines read.
FinderOutcome searchCrystalList(CrystalFinder& finder, const std::string& path,
                                const TFormatSettings& fs, const std::atomic<bool>& cancel,
                                std::atomic<int64_t>* progress = nullptr);

// The same over texts already in memory (the results table's crystal column).
FinderOutcome searchCrystalTexts(CrystalFinder& finder, std::span<const std::string> crystals,
                                 const TFormatSettings& fs, const std::atomic<bool>& cancel,
                                 std::atomic<int64_t>* progress = nullptr);

}  // namespace xtal
