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
    Json,  // JSON Lines: one object a row, every value a string or null
};

// Reads a format name ("tsv", "csv", "json"); nothing for any other text.
std::optional<RowFormat> rowFormatByName(std::string_view name);

struct RowColumn {
    std::string_view title;  // the header's text (TSV, CSV)
    std::string_view key;    // the object key (JSON)
};

// The results table's columns: its titles, and the keys of a JSON row.
extern const std::array<RowColumn, kColCount> kPlanColumns;

class RowWriter {
public:
    // `notApplicable`: a cell holding exactly this text stands for "no value"; TSV writes
    // it as it stands, CSV as an empty field and JSON as null. Empty: every cell is a value.
    RowWriter(RowFormat format, std::span<const RowColumn> columns,
              std::string_view notApplicable = {});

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
};

}  // namespace xtal
