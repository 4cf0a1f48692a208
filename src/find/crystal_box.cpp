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
    int exponent;           // one of the unit is 10^exponent MHz
};
// The units on crystals' cans and in the notes of their owners: MHz, kHz, Hz and GHz, and the
// kilo- and megacycles of the old stamps.
constexpr std::array<Unit, 6> kUnits = {{
    {"mhz", 0},
    {"mc", 0},
    {"khz", -3},
    {"kc", -3},
    {"hz", -6},
    {"ghz", 3},
}};

char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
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

std::optional<int> frequencyUnit(std::string_view word) {
    // A comma may part the unit from the label, as a full stop may end its abbreviation.
    if (word.ends_with(',') || word.ends_with('.')) word.remove_suffix(1);
    if (word.ends_with("/s") || word.ends_with("/S")) {
        word.remove_suffix(2);
    } else if (word.size() > 2 && (word.ends_with('s') || word.ends_with('S'))) {
        word.remove_suffix(1);  // "kcs", "Mcs", "kHzs"; a lone "s" is no unit
    }
    if (word.size() > 3) return std::nullopt;
    char lower[3];
    for (std::size_t i = 0; i < word.size(); ++i) lower[i] = lowerCase(word[i]);
    const std::string_view w(lower, word.size());
    for (const Unit& u : kUnits) {
        if (u.name == w) return u.exponent;
    }
    return std::nullopt;
}

bool isLetterWord(std::string_view word) {
    if (word.empty() || !isLetter(word.front())) return false;
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return isLetter(c) || c == '/' || c == '.' || c == ','; });
}

FrequencyText readFrequencyText(std::string_view text, std::string_view separator) {
    FrequencyText out;
    out.number = text.substr(0, numberLength(text, separator));
    std::string_view rest = text.substr(out.number.size());
    if (out.number.empty() || rest.empty()) {
        out.rest = rest;
        return out;
    }
    const bool attached = !isLineBlank(rest.front());
    std::string_view word = firstWord(trimBlanks(rest));
    // A comma parts the unit from a label written on without a blank: "7125 kc,FT-243".
    if (const std::size_t comma = word.find(','); comma != std::string_view::npos &&
                                                  comma + 1 < word.size() &&
                                                  frequencyUnit(word.substr(0, comma + 1)))
        word = word.substr(0, comma + 1);
    if (const std::optional<int> exponent = frequencyUnit(word)) {
        out.exponent = *exponent;
        out.unit = word.ends_with(',') ? word.substr(0, word.size() - 1) : word;
        rest = trimBlanks(rest);
        rest.remove_prefix(word.size());
    } else if (attached) {
        out.unknownUnit = isLetterWord(word) ? word : std::string_view();
        out.attachedTail = true;
    }
    out.rest = rest;
    return out;
}

Extended inMHz(Extended value, int exponent) {
    switch (exponent) {
        case 3:
            return value * Extended(1000);
        case -3:
            return value / Extended(1000);
        case -6:
            return value / Extended(1000000);
        default:
            return value;
    }
}

void parseBoxLine(std::string_view line, int64_t lineNo, const TFormatSettings& fs, BoxLine& out) {
    const std::string_view trimmed = trimBlanks(line);
    out.kind = BoxLine::Kind::Blank;
    if (trimmed.empty()) return;
    if (trimmed.front() == '#') {
        out.kind = BoxLine::Kind::Comment;
        return;
    }

    const FrequencyText f = readFrequencyText(trimmed, fs.separator());
    if (f.number.empty()) notACrystal(trimmed, lineNo);
    const auto unknownUnit = [&](std::string_view word) {
        throw FinderFileError(lineNo, "'" + std::string(trimmed) + "': unknown unit '" +
                                          std::string(word) + "'; the units are " +
                                          std::string(kUnitNames) +
                                          ", and a label starting with a word goes after one");
    };
    if (!f.unknownUnit.empty()) unknownUnit(f.unknownUnit);
    if (f.attachedTail) notACrystal(trimmed, lineNo);
    std::string_view rest = trimBlanks(f.rest);
    if (f.unit.empty() && !rest.empty()) {
        // The word after the number is the unit's place: a word of letters there is a unit
        // mistyped ("7125 k") far more often than a label, which may follow a unit. A second
        // number with a unit after it ("12 125 kHz") was meant as one number.
        const std::string_view word = firstWord(rest);
        if (isLetterWord(word)) unknownUnit(word);
        const FrequencyText second = readFrequencyText(rest, fs.separator());
        Extended ignored = 0;
        if (!second.unit.empty() && TryStrToFloat(second.number, ignored, fs))
            throw FinderFileError(
                lineNo, "'" + std::string(trimmed) + "': two numbers before the unit; write one");
    }

    Extended value = 0;
    try {
        value = StrToFloat(f.number, fs);
    } catch (const EConvertError&) {
        notACrystal(trimmed, lineNo);
    }
    {
        ExtendedScope scope;
        // Below 1 Hz nothing oscillates: 0, a negative number or a tiny one is a slip.
        if (!(inMHz(value, f.exponent) * Extended(1000000) >= 1))
            throw FinderFileError(lineNo, "'" + std::string(trimmed) +
                                              "' is not a crystal frequency of 1 Hz or more");
        try {
            out.mhz = storeDouble(inMHz(value, f.exponent));
        } catch (const EOverflow& e) {
            throw FinderFileError(lineNo, e.message());
        }
    }

    out.kind = BoxLine::Kind::Crystal;
    out.text.assign(f.number);
    if (!f.unit.empty()) {
        out.text.push_back(' ');
        out.text.append(f.unit);
    }
    // A tab inside the label would split a tab-separated row: it reads as the blank it is.
    out.label.assign(rest);
    std::replace(out.label.begin(), out.label.end(), '\t', ' ');
    if (f.exponent == 0) {
        out.handOver.assign(f.number);
    } else {
        out.handOver = FloatToStr(out.mhz, fs);
    }
}

}  // namespace xtal
