// The row writer: tab-separated, CSV and JSON Lines.
#include "row_writer.h"

#include <cstdio>
#include <vector>

namespace xtal {

namespace {

// Turns rows of cell texts into TSV, CSV or JSON Lines, appending to a string the caller owns.
// header() and row() both end in put(), which switches on the format and uses the quoting and
// number helpers here. A RowWriter holds only views of its columns, its not-applicable text and
// its separator, so what they point to must outlive it.
bool csvNeedsQuotes(std::string_view s) {
    return s.find_first_of(",\"\r\n") != std::string_view::npos;
}

void putCsvField(std::string& out, std::string_view s) {
    if (!csvNeedsQuotes(s)) {
        out.append(s);
        return;
    }
    out.push_back('"');
    for (const char c : s) {
        // A quote inside a quoted field is doubled: a"b goes out as "a""b".
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

void putJsonString(std::string& out, std::string_view s) {
    out.push_back('"');
    for (const char c : s) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test for
        // control characters below.
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (b < 0x20 || b == 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", b);
            out.append(esc);
        } else {
            out.push_back(c);  // the texts are UTF-8, which JSON takes as it stands
        }
    }
    out.push_back('"');
}

// RFC 8259's number: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
bool isJsonNumber(std::string_view s) {
    std::size_t i = 0;
    // Moves i past a run of digits and returns its length, so 0 means that none stood there.
    auto digits = [&] {
        const std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i - from;
    };
    if (i < s.size() && s[i] == '-') ++i;
    const std::size_t intStart = i;
    const std::size_t intDigits = digits();
    // "0.5" passes, while ".5" has no integer part and "007" has a leading zero.
    if (intDigits == 0 || (intDigits > 1 && s[intStart] == '0')) return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (digits() == 0) return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    // Text left over after a valid start also fails, as in "12x".
    return i == s.size();
}

}  // namespace

void appendJsonNumber(std::string& out, std::string_view text, std::string_view decimalSeparator) {
    std::string number;
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    for (std::size_t i = 0; i < text.size();) {
        // The separator is matched as a whole string, since it may take several bytes. An empty
        // one must be ruled out first: it would match everywhere and i would never advance.
        if (!decimalSeparator.empty() && text.substr(i).starts_with(decimalSeparator)) {
            number.push_back('.');
            i += decimalSeparator.size();
        } else {
            number.push_back(text[i++]);
        }
    }
    if (isJsonNumber(number)) {
        out.append(number);
    } else {
        // Falls back to the text with its own separator but without a leading plus: with a comma,
        // "+1,2x" goes out as "1,2x".
        putJsonString(out, text);
    }
}

// The crystal is the text as the user gave it; the five values are the program's numbers.
const std::array<RowColumn, kColCount> kPlanColumns = {{
    {kColumnTitles[0], "crystal", false},
    {kColumnTitles[1], "tx", true},
    {kColumnTitles[2], "rx_10_7_low", true},
    {kColumnTitles[3], "rx_10_7_high", true},
    {kColumnTitles[4], "rx_21_4_low", true},
    {kColumnTitles[5], "rx_21_4_high", true},
}};

std::optional<RowFormat> rowFormatByName(std::string_view name) {
    if (name == "tsv") return RowFormat::Tsv;
    if (name == "csv") return RowFormat::Csv;
    if (name == "json") return RowFormat::Json;
    return std::nullopt;
}

RowWriter::RowWriter(RowFormat format, std::span<const RowColumn> columns,
                     std::string_view notApplicable, std::string_view decimalSeparator)
    : format_(format),
      columns_(columns),
      notApplicable_(notApplicable),
      decimalSeparator_(decimalSeparator) {}

void RowWriter::header(std::string& out, bool asked) const {
    if (format_ == RowFormat::Json || (format_ == RowFormat::Tsv && !asked)) return;
    std::vector<std::string_view> titles;
    for (const RowColumn& c : columns_) titles.push_back(c.title);
    put(out, titles, true);
}

void RowWriter::row(std::string& out, std::span<const std::string_view> cells) const {
    put(out, cells, false);
}

void RowWriter::put(std::string& out, std::span<const std::string_view> cells, bool titles) const {
    // Titles are exempt, so a column title equal to the not-applicable text is still written.
    auto missing = [&](std::string_view s) {
        return !titles && !notApplicable_.empty() && s == notApplicable_;
    };
    switch (format_) {
        case RowFormat::Tsv:
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (i) out.push_back('\t');
                out.append(cells[i]);
            }
            out.push_back('\n');
            break;
        case RowFormat::Csv:
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (i) out.push_back(',');
                // The comma is already out, so a missing cell leaves an empty field and later
                // cells keep their columns: a, missing, b gives a,,b.
                if (!missing(cells[i])) putCsvField(out, cells[i]);
            }
            out.append("\r\n");
            break;
        case RowFormat::Json:
            out.push_back('{');
            // Each key comes from columns_, so cells beyond the last column are left out here,
            // whereas TSV and CSV write every cell given.
            for (std::size_t i = 0; i < cells.size() && i < columns_.size(); ++i) {
                if (i) out.push_back(',');
                putJsonString(out, columns_[i].key);
                out.push_back(':');
                // Tested before the number flag; otherwise a missing value in a number column
                // would go through appendJsonNumber and could come out as a string instead of
                // null.
                if (missing(cells[i])) {
                    out.append("null");
                } else if (columns_[i].number) {
                    appendJsonNumber(out, cells[i], decimalSeparator_);
                } else {
                    putJsonString(out, cells[i]);
                }
            }
            out.append("}\n");
            break;
    }
}

}  // namespace xtal
