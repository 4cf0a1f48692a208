// A crystal box as hams write it down: one crystal a line, a frequency with an optional unit
// and an optional label, comments and groups.
//
//   36.83333
//   7125 kc  FT-243 from the junk box
//   16,1667 MHz 2 m ch 3          (where the comma is the decimal separator)
//   # a comment; blank lines separate groups
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "number_text.h"

namespace xtal {

struct BoxLine {
    enum class Kind { Blank, Comment, Crystal };
    Kind kind = Kind::Blank;
    double mhz = 0;        // the crystal's frequency in MHz
    std::string text;      // the number as written, and its unit after one blank: "7125 kc"
    std::string label;     // the rest of the line, trimmed; a tab in it reads as a blank
    std::string handOver;  // the frequency in MHz as the main window's crystal field takes
                           // it: the number as written when it is in MHz, else the value
};

// Reads one line of a box into `out` (whose strings keep their capacity). A line is blank
// (spaces and tabs only), a comment (its first non-blank character is "#"), or a crystal:
//  - a number by the number rules (the user's decimal separator), in MHz unless a unit
//    follows, with or without a blank before it: MHz, kHz, Hz, or the old stamps' Mc and
//    kc, in any letter case;
//  - then, after a blank, the label: the rest of the line.
// Anything else throws FinderFileError(lineNo, "'<the line, trimmed>' is not a crystal
// frequency"); a frequency beyond a double throws FinderFileError(lineNo, "Floating point
// overflow").
void parseBoxLine(std::string_view line, int64_t lineNo, const TFormatSettings& fs, BoxLine& out);

}  // namespace xtal
