// A radio as its service manual describes it: a name, the crystal formula of its transmitter
// and of its receiver (f = N·x + K), and what the order sheet says about its crystals.
//
//   "9x + 10.7", "12x", "x*36+0", "2x - 21,4" (typed, the user's separator)
//     -> readFormula -> CrystalFormula {N, K}
//     -> FinderChain (crystal_finder.h): the finder seeks each chain as a role of its own
//     -> formulaOutput: the channel a crystal gives through the chain
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "errors.h"
#include "number_text.h"

namespace xtal {

// The highest multiplier a formula takes: beyond the x108 of 23 cm chains with room to spare;
// a larger one is a typing mistake.
inline constexpr int kMaxFormulaMultiplier = 999;

// One chain of a radio: the frequency f it gives for a crystal x is N·x + K.
struct CrystalFormula {
    int multiplier = 1;  // N, a whole number from 1 to kMaxFormulaMultiplier
    double offset = 0;   // K, MHz, signed: an IF for a receiver, the mixer's frequency for a
                         // transmitter that mixes, 0 for one that only multiplies
    friend bool operator==(const CrystalFormula&, const CrystalFormula&) = default;
};

// A formula text that cannot be read; the message says why, quoting the text:
// "'9x +' is not a crystal formula; write it as N·x + K, such as 9x + 10.7".
class FormulaError : public Error {
public:
    using Error::Error;
};

// Reads a formula as hams write it, blanks anywhere: "12x", "9x + 10.7", "2x - 21.4",
// "x*36+0", "36·x", "12 × x", "x", "f = 12x", "f=9x+10.7"; the multiplier before or after
// x (joined by nothing, "*", "·" or "×"), the offset after it. Numbers by the number rules with
// `fs`'s decimal separator. Throws FormulaError.
CrystalFormula readFormula(std::string_view text, const TFormatSettings& fs = FormatSettings);

// The formula as the program writes it: "12x", "9x + 10.7", "2x - 21.4" (the offset by
// FloatToStr with `fs`; none when it is 0). readFormula reads it back to the same formula.
std::string formulaText(const CrystalFormula& formula, const TFormatSettings& fs = FormatSettings);

// N·x + K for the crystal x (MHz), summed in extended precision and stored once as a double.
// Throws EOverflow when that is beyond a double.
double formulaOutput(const CrystalFormula& formula, double crystal);

// A radio of the user's radios file.
struct Radio {
    std::string name;                     // not empty; unique in a file
    std::optional<CrystalFormula> tx;     // none: a receiver only
    std::optional<CrystalFormula> rx;     // none: a transmitter only; one of the two is given
    std::optional<double> lower, upper;   // its band, MHz: both or neither, lower < upper
    double pullPpm = 50;                  // how far a crystal may be pulled, (0, 100000]
    // Order notes, free text, printed on the order sheet; empty when not said.
    std::string holder;       // "HC-25/U"
    std::string load;         // load capacitance, or "series"
    std::string overtone;     // "fundamental", "3rd", "5th"
    std::string calibration;  // calibration tolerance, "±10 ppm"
    friend bool operator==(const Radio&, const Radio&) = default;
};

// What is wrong with a radio as a whole, for the editor and the file reader: "a radio needs a
// name", "a radio needs a transmitter or a receiver formula", "the band's lower edge must lie
// below its upper edge", "the pull must be a positive number of ppm up to 100000"; nothing
// when it is fine. The formulas themselves were checked when read.
std::optional<std::string> radioFault(const Radio& radio);

}  // namespace xtal
