// Crystal formulas as hams write them, and what a radio as a whole must hold.
#include "crystal_formula.h"

#include <vector>

#include "fp_env.h"

namespace xtal {

namespace {

constexpr std::string_view kHowToWrite = "write it as N·x + K, such as 9x + 10.7";

enum class Tok { Number, X, Times, Plus, Minus, F, Equals, Other };

struct Token {
    Tok kind;
    std::string_view text;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The characters a number is made of: digits, either usual decimal separator (so that a
// number written with the other one is read as a whole and refused with the separator named,
// not cut in two), the user's separator, and an exponent with its sign.
std::size_t numberLength(std::string_view s, std::string_view separator) {
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (isDigit(c) || c == '.' || c == ',') {
            ++i;
        } else if (!separator.empty() && s.substr(i).starts_with(separator)) {
            i += separator.size();
        } else if ((c == 'e' || c == 'E') && i > 0) {
            // An exponent only when digits follow, so that "2e" stays apart from what comes next.
            std::size_t j = i + 1;
            if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
            if (j >= s.size() || !isDigit(s[j])) break;
            i = j + 1;
        } else {
            break;
        }
    }
    return i;
}

// The tokens of a formula, blanks dropped; a character of no formula becomes an Other token.
std::vector<Token> tokens(std::string_view s, const TFormatSettings& fs) {
    // The signs typed or pasted from manuals: "·" and "×" for times, "−" for minus.
    static constexpr std::string_view kMiddleDot = "\xC2\xB7", kTimesSign = "\xC3\x97",
                                      kMinusSign = "\xE2\x88\x92";
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::string_view rest = s.substr(i);
        const char c = rest[0];
        std::size_t len = 1;
        Tok kind = Tok::Other;
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        if (c == 'x' || c == 'X') {
            kind = Tok::X;
        } else if (c == '*') {
            kind = Tok::Times;
        } else if (rest.starts_with(kMiddleDot) || rest.starts_with(kTimesSign)) {
            kind = Tok::Times;
            len = 2;
        } else if (c == '+') {
            kind = Tok::Plus;
        } else if (c == '-') {
            kind = Tok::Minus;
        } else if (rest.starts_with(kMinusSign)) {
            kind = Tok::Minus;
            len = kMinusSign.size();
        } else if (c == 'f' || c == 'F') {
            kind = Tok::F;
        } else if (c == '=') {
            kind = Tok::Equals;
        } else if (const std::size_t n = numberLength(rest, fs.separator()); n > 0) {
            kind = Tok::Number;
            len = n;
        }
        out.push_back({kind, rest.substr(0, len)});
        i += len;
    }
    return out;
}

[[noreturn]] void refuse(std::string_view text, std::string_view reason) {
    std::string message = "'";
    message += text;
    message += "' is not a crystal formula";
    message += reason;
    throw FormulaError(std::move(message));
}

[[noreturn]] void refuseForm(std::string_view text) {
    refuse(text, std::string("; ") + std::string(kHowToWrite));
}

// The multiplier: written as a whole number, from 1 to kMaxFormulaMultiplier.
int multiplierOf(std::string_view text, std::string_view number) {
    int value = 0;
    bool whole = !number.empty();
    for (const char c : number) {
        if (!isDigit(c)) {
            whole = false;
            break;
        }
        value = value * 10 + (c - '0');
        if (value > kMaxFormulaMultiplier) break;
    }
    if (!whole || value < 1 || value > kMaxFormulaMultiplier)
        refuse(text, ": the multiplier must be a whole number from 1 to " +
                         std::to_string(kMaxFormulaMultiplier));
    return value;
}

// The offset, read by the number rules and kept as the program writes it back (FloatToStr's
// 15 digits), so that a formula read, written and read again is the same formula.
double offsetOf(std::string_view text, std::string_view number, bool negative,
                const TFormatSettings& fs) {
    Extended read = 0;
    if (!TryStrToFloat(number, read, fs))
        refuse(text, ": the offset '" + std::string(number) +
                         "' is not a number (the decimal separator is '" +
                         std::string(fs.separator()) + "')");
    double value = 0;
    try {
        value = storeDouble(read);
        value = readDouble(FloatToStr(value, fs), fs);
    } catch (const EOverflow&) {
        refuse(text, ": the offset '" + std::string(number) + "' is too large");
    }
    if (value == 0) return 0;  // no "-0"
    return negative ? -value : value;
}

}  // namespace

CrystalFormula readFormula(std::string_view text, const TFormatSettings& fs) {
    const std::vector<Token> t = tokens(text, fs);
    if (t.empty()) refuse(text, ": it is empty; " + std::string(kHowToWrite));
    std::size_t xs = 0;
    for (const Token& k : t) xs += k.kind == Tok::X;
    if (xs == 0) refuse(text, ": it has no x, the crystal; " + std::string(kHowToWrite));
    if (xs > 1) refuse(text, ": it has x more than once; " + std::string(kHowToWrite));

    std::size_t i = 0;
    const auto is = [&](Tok kind) { return i < t.size() && t[i].kind == kind; };
    if (is(Tok::F)) {
        ++i;
        if (!is(Tok::Equals)) refuseForm(text);
        ++i;
    }
    // "+12x" says nothing more than "12x"; a minus there would make no crystal.
    if (is(Tok::Plus)) ++i;

    CrystalFormula formula;
    if (is(Tok::Number)) {  // "12x", "36*x", "12 × x"
        const std::string_view number = t[i++].text;
        if (is(Tok::Times)) ++i;
        if (!is(Tok::X)) refuseForm(text);
        ++i;
        formula.multiplier = multiplierOf(text, number);
    } else if (is(Tok::X)) {  // "x", "x*36", "x36"
        ++i;
        const bool times = is(Tok::Times);
        if (times) ++i;
        if (is(Tok::Number)) {
            formula.multiplier = multiplierOf(text, t[i++].text);
        } else if (times) {
            refuseForm(text);
        }
    } else {
        refuseForm(text);
    }

    if (i == t.size()) return formula;
    if (!is(Tok::Plus) && !is(Tok::Minus)) refuseForm(text);
    const bool negative = t[i++].kind == Tok::Minus;
    if (!is(Tok::Number) || i + 1 != t.size()) refuseForm(text);
    formula.offset = offsetOf(text, t[i].text, negative, fs);
    return formula;
}

std::string formulaText(const CrystalFormula& formula, const TFormatSettings& fs) {
    std::string text = formula.multiplier == 1 ? std::string() : std::to_string(formula.multiplier);
    text += 'x';
    if (formula.offset > 0) {
        text += " + ";
        text += FloatToStr(formula.offset, fs);
    } else if (formula.offset < 0) {
        text += " - ";
        text += FloatToStr(-static_cast<Extended>(formula.offset), fs);
    }
    return text;
}

double formulaOutput(const CrystalFormula& formula, double crystal) {
    ExtendedScope scope;
    const Extended f = static_cast<Extended>(formula.multiplier) *
                              static_cast<Extended>(crystal) +
                          static_cast<Extended>(formula.offset);
    return storeDouble(f);
}

std::optional<std::string> radioFault(const Radio& radio) {
    if (radio.name.empty()) return "a radio needs a name";
    if (!radio.tx && !radio.rx) return "a radio needs a transmitter or a receiver formula";
    if (radio.lower.has_value() != radio.upper.has_value())
        return "the band needs both its lower and its upper edge";
    if (radio.lower && !(*radio.lower < *radio.upper))
        return "the band's lower edge must lie below its upper edge";
    if (!(radio.pullPpm > 0 && radio.pullPpm <= 100000))
        return "the pull must be a positive number of ppm up to 100000";
    return std::nullopt;
}

}  // namespace xtal
