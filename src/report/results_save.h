// "Save results...": the file types it offers, the type a chosen name asks for, and the
// text of the two text types. The PDF type is drawn by the window's printing; this part
// only says when it is the one asked for.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "results_table.h"

namespace xtal {

enum class SaveType { Csv, Tsv, Pdf };

struct SaveFilter {
    std::string_view filter;  // as the dialog lists it
    std::string_view suffix;  // added to a name typed without one
    SaveType type;
};

// In the dialog's order; the first is the one it starts with.
extern const std::array<SaveFilter, 3> kSaveFilters;

// The filter the dialog lists as `filter`, or null.
const SaveFilter* saveFilterNamed(std::string_view filter);

// The type a name's extension asks for, if it is one of the three; `suffix` is the text after
// the name's last full stop, in lower case.
std::optional<SaveType> saveTypeOfSuffix(std::string_view suffix);

// What a chosen name is written as: the type its extension asks for, else the dialog's chosen
// filter's, else the first filter's.
SaveType saveTypeFor(std::string_view suffix, std::string_view filter);

// Writes the results table (its titles and rows 1 up to the row cursor) as CSV or TSV, the
// rows as xtalplan-cli writes them (--format csv, or tab-separated with --header), the number
// cells with `decimalSeparator`. Hands the text to `write` in pieces of about a MiB, so a
// million rows never stand in memory twice, and stops at the first piece it refuses: false then.
bool writeResultsText(const ResultsTable& table, SaveType type, std::string_view decimalSeparator,
                      const std::function<bool(std::string_view)>& write);

}  // namespace xtal
