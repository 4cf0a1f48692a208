// The finder's search over a crystal source: the crystals of a box, or texts
// already in memory (the window's results table), handed to the engine one by one, one pass
// for every channel at once. The command line and the finder window both search this way; a
// cancel flag lets the window run it on a thread of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "crystal_finder.h"
#include "number_text.h"
#include "text_lines.h"

namespace xtal {

// Memory ran out while the matches were gathered: none is kept, and the message names how
// many had been found ("out of memory after 26843545 matches"), for the caller to suggest
// keeping fewer (FinderSettings::best) or a smaller tolerance.
class FinderOutOfMemory : public Error {
public:
    explicit FinderOutOfMemory(std::size_t found);
    std::size_t matches;
};

struct FinderOutcome {
    std::vector<CrystalMatch> matches;  // by channel, least pull first (CrystalFinder::takeSorted)
    int64_t crystalsRead = 0;           // crystals handed to the finder: on an error, the
                                        // failing one is the next
    bool cancelled = false;             // `cancel` was set; matches is empty then
};

// Reads a crystal box to its end (units, labels, comments, groups: crystal_box.h) and adds
// each crystal. Throws EInOutError when a read fails, FinderFileError for a line that is
// no crystal or whose match would be beyond a double, with the line's number, and
// FinderOutOfMemory; nothing is kept then. `progress`, when given, counts the crystals read.
// `cancel` is looked at every few thousand crystals and before every block the box reads.
void searchCrystalBox(CrystalFinder& finder, TextLines& box, const TFormatSettings& fs,
                      const std::atomic<bool>& cancel, FinderOutcome& out,
                      std::atomic<int64_t>* progress = nullptr);

// The same over texts already in memory (the results table's crystal column).
void searchCrystalTexts(CrystalFinder& finder, std::span<const std::string> crystals,
                        const TFormatSettings& fs, const std::atomic<bool>& cancel,
                        FinderOutcome& out, std::atomic<int64_t>* progress = nullptr);

}  // namespace xtal
