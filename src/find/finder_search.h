// The finder's search over a crystal source: the crystals of a box, of a plain list, or texts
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
#include "crystal_list.h"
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
    // A plain list read by the plan's rules (searchCrystalList) that ended at an empty line:
    // its number, and the lines with text after it. A box reads on.
    int64_t emptyLineNo = 0;
    int64_t unreadLines = 0;
};

// Reads a crystal box to its end (units, labels, comments, groups: crystal_box.h) and adds
// each crystal. Throws EInOutError when a read fails, FinderFileError for a line that is
// no crystal or whose match would be beyond a double, with the line's number, and
// FinderOutOfMemory; nothing is kept then. `progress`, when given, counts the crystals read.
// `cancel` is looked at every few thousand crystals and before every block the box reads.
void searchCrystalBox(CrystalFinder& finder, TextLines& box, const TFormatSettings& fs,
                      const std::atomic<bool>& cancel, FinderOutcome& out,
                      std::atomic<int64_t>* progress = nullptr);

// A crystal list by the plan's own rules (batch/crystal_list.h: its end at an empty line,
// Ctrl-Z or the end of the input): adds each line, filling `out`. The finder reads its
// crystals as a box (searchCrystalBox); this stays for a window that still reads lists so. Throws
// what the list run throws, with the same texts: EInOutError when a read fails, EConvertError or
// EOverflow for a line that is not a number. `progress`, when given, counts the lines read.
void searchCrystalList(CrystalFinder& finder, CrystalListReader& reader, const TFormatSettings& fs,
                       const std::atomic<bool>& cancel, FinderOutcome& out,
                       std::atomic<int64_t>* progress = nullptr);

// The same over texts already in memory (the results table's crystal column).
void searchCrystalTexts(CrystalFinder& finder, std::span<const std::string> crystals,
                        const TFormatSettings& fs, const std::atomic<bool>& cancel,
                        FinderOutcome& out, std::atomic<int64_t>* progress = nullptr);

}  // namespace xtal
