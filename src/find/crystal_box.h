// A crystal box as hams write it down: one crystal a line, a frequency with an optional unit
// and an optional label, comments and groups.
//
//   36.83333
//   7125 kc  FT-243 from the junk box
//   16,1667 MHz 2 m ch 3          (where the comma is the decimal separator)
//   # a comment; blank lines separate groups
#pragma once

#include <cstdint>
#include <optional>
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

// The units a box and a channel list know, as the messages name them.
inline constexpr std::string_view kUnitNames = "MHz, kHz, Hz, GHz, Mc and kc";

// A unit as hams write it after a frequency: MHz, kHz, Hz, GHz, Mc or kc in any letter case,
// with "s" or "/s" after it or not ("kcs", "kc/s"), then perhaps a full stop or a comma
// ("kc.", "kc,"). Gives the unit's power of ten in MHz (kHz -3, GHz 3), or nothing.
std::optional<int> frequencyUnit(std::string_view word);

// A word of letters (with perhaps "/", "." or ","), such as a unit or a mistyped one: "k",
// "kc/s", "spare,"; "FT-243", "x9" and "2m" are none.
bool isLetterWord(std::string_view word);

// A text that starts with a frequency: its number and unit, and what follows.
struct FrequencyText {
    std::string_view number;  // the characters a number is made of; empty when none starts it
    std::string_view unit;    // as written, less a comma after it; empty for none (MHz)
    int exponent = 0;         // one of the unit is 10^exponent MHz
    // Characters right after the number that are no unit ("36.8x9"), and among them a word
    // of letters ("7125kx"): the frequency is not as the reader can take it.
    bool attachedTail = false;
    std::string_view unknownUnit;
    std::string_view rest;  // after the unit, or after the number when there is none
};
// Splits the number (the characters a number is made of, with `separator`) and the unit,
// attached or after blanks, from the start of a trimmed text.
FrequencyText readFrequencyText(std::string_view text, std::string_view separator);

// A value in a unit of 10^exponent MHz, in MHz (extended precision; the caller stores it).
Extended inMHz(Extended value, int exponent);

// Reads one line of a box into `out` (whose strings keep their capacity). A line is blank
// (spaces and tabs only), a comment (its first non-blank character is "#"), or a crystal:
//  - a number by the number rules (the user's decimal separator), in MHz unless a unit
//    (frequencyUnit) follows, with or without a blank before it;
//  - then, after a blank, the label: the rest of the line. Right after the number, where
//    the unit goes, a label may not start with a word of letters (isLetterWord): "7125 k"
//    is a unit mistyped, not a crystal of 7125 MHz labelled "k"; such a label goes after
//    the unit ("12.0417 MHz spare").
// A line that does not start with a number, or has other characters right after it, throws
// FinderFileError(lineNo, "'<the line, trimmed>' is not a crystal frequency"); a word of
// letters in the unit's place that is no unit "'<line>': unknown unit '<word>'; the units
// are MHz, kHz, Hz, GHz, Mc and kc, and a label starting with a word goes after one"; a
// second number with a unit after the first ("12 125 kHz") "'<line>': two numbers before
// the unit; write one"; a frequency below 1 Hz (0 and
// below included) "'<line>' is not a crystal frequency of 1 Hz or more"; a frequency beyond
// a double "Floating point overflow".
void parseBoxLine(std::string_view line, int64_t lineNo, const TFormatSettings& fs, BoxLine& out);

}  // namespace xtal
