// Reading a crystal box's lines.
#include "crystal_box.h"

#include <algorithm>
#include <array>

#include "errors.h"
#include "fp_env.h"
#include "text_lines.h"

namespace xtal {

namespace {

struct Unit {
    std::string_view name;  // lower case
    long double perMHz;     // how many of the unit make one MHz
};
// The units on crystals' cans and in the notes of their owners: MHz and kHz, and the kilo-
// and megacycles of the old stamps.
constexpr std::array<Unit, 5> kUnits = {{
    {"mhz", 1.0L},
    {"mc", 1.0L},
    {"khz", 1000.0L},
    {"kc", 1000.0L},
    {"hz", 1000000.0L},
}};

const Unit* findUnit(std::string_view word) {
    if (word.size() > 3) return nullptr;
    char lower[3];
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::string_view w(lower, word.size());
    for (const Unit& u : kUnits) {
        if (u.name == w) return &u;
    }
    return nullptr;
}

// The characters a number of the number rules is made of: digits, signs, an exponent and a
// decimal separator (the user's, or either of the usual two, so that a number written with
// the other one fails as a whole rather than leaving a stray tail).
std::size_t numberLength(std::string_view s, std::string_view separator) {
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ',' || c == 'e' ||
            c == 'E') {
            ++i;
        } else if (!separator.empty() && s.substr(i).starts_with(separator)) {
            i += separator.size();
        } else {
            break;
        }
    }
    return i;
}

std::string_view firstWord(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && !isLineBlank(s[i])) ++i;
    return s.substr(0, i);
}

[[noreturn]] void notACrystal(std::string_view trimmed, int64_t lineNo) {
    throw FinderFileError(lineNo, "'" + std::string(trimmed) + "' is not a crystal frequency");
}

}  // namespace

void parseBoxLine(std::string_view line, int64_t lineNo, const TFormatSettings& fs, BoxLine& out) {
    const std::string_view trimmed = trimBlanks(line);
    out.kind = BoxLine::Kind::Blank;
    if (trimmed.empty()) return;
    if (trimmed.front() == '#') {
        out.kind = BoxLine::Kind::Comment;
        return;
    }

    const std::string_view number = trimmed.substr(0, numberLength(trimmed, fs.separator()));
    if (number.empty()) notACrystal(trimmed, lineNo);
    std::string_view rest = trimmed.substr(number.size());
    const Unit* unit = nullptr;
    std::string_view unitText;
    if (!rest.empty()) {
        if (!isLineBlank(rest.front())) {
            // Letters right after the number: a unit ("7125kc"), or no crystal at all.
            unitText = firstWord(rest);
            unit = findUnit(unitText);
            if (!unit) notACrystal(trimmed, lineNo);
        } else {
            rest = trimBlanks(rest);
            unitText = firstWord(rest);
            unit = findUnit(unitText);
            if (!unit) unitText = {};
        }
        rest.remove_prefix(unitText.size());
    }

    long double value = 0;
    try {
        value = StrToFloat(number, fs);
    } catch (const EConvertError&) {
        notACrystal(trimmed, lineNo);
    }
    try {
        ExtendedScope scope;
        out.mhz = storeDouble(unit ? value / unit->perMHz : value);
    } catch (const EOverflow& e) {
        throw FinderFileError(lineNo, e.message());
    }

    out.kind = BoxLine::Kind::Crystal;
    out.text.assign(number);
    if (unit) {
        out.text.push_back(' ');
        out.text.append(unitText);
    }
    // A tab inside the label would split a tab-separated row: it reads as the blank it is.
    out.label.assign(trimBlanks(rest));
    std::replace(out.label.begin(), out.label.end(), '\t', ' ');
    if (!unit || unit->perMHz == 1.0L) {
        out.handOver.assign(number);
    } else {
        out.handOver = FloatToStr(out.mhz, fs);
    }
}

}  // namespace xtal
