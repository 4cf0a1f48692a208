// Rows of texts written as tab-separated lines, CSV or JSON Lines: the one writer that the
// results table's rows and the crystal finder's rows both go through.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "results_table.h"

namespace xtal {

enum class RowFormat {
    Tsv,   // the cell texts joined by tabs, as they stand; column titles only when asked
    Csv,   // RFC 4180: a header line, fields quoted where needed, CRLF line ends
    Json,  // JSON Lines: one object a row; computed values are numbers, texts strings
};

// Reads a format name ("tsv", "csv", "json"); nothing for any other text.
std::optional<RowFormat> rowFormatByName(std::string_view name);

struct RowColumn {
    std::string_view title;  // the header's text (TSV, CSV)
    std::string_view key;    // the object key (JSON)
    bool number = false;     // a value the program computed: a JSON number, not a string
};

// The results table's columns: its titles, and the keys of a JSON row.
extern const std::array<RowColumn, kColCount> kPlanColumns;

class RowWriter {
public:
    // `notApplicable`: a cell holding exactly this text stands for "no value"; TSV writes
    // it as it stands, CSV as an empty field and JSON as null. Empty: every cell is a value.
    // `decimalSeparator`: the one the number cells were written with. TSV and CSV keep it;
    // JSON writes a number column's cells as JSON numbers, with a full stop and no "+".
    RowWriter(RowFormat format, std::span<const RowColumn> columns,
              std::string_view notApplicable = {}, std::string_view decimalSeparator = ".");

    // Appends the column titles where the format has them: CSV always, TSV when `asked`
    // (the table's look stays the default), JSON Lines never.
    void header(std::string& out, bool asked) const;
    // Appends one row; `cells` holds one text per column.
    void row(std::string& out, std::span<const std::string_view> cells) const;

    RowFormat format() const { return format_; }

private:
    void put(std::string& out, std::span<const std::string_view> cells, bool titles) const;

    RowFormat format_;
    std::span<const RowColumn> columns_;
    std::string_view notApplicable_;
    std::string_view decimalSeparator_;
};

// Appends a number text written with `decimalSeparator` (as "+0,09" or "1,6E15") as a JSON
// number ("0.09", "1.6E15"); a text that still is no JSON number goes out as a string.
void appendJsonNumber(std::string& out, std::string_view text, std::string_view decimalSeparator);

}  // namespace xtal
