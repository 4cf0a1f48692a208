// "Save results...": its types and the text of CSV and TSV.
#include "results_save.h"

#include <string>

#include "freq_plan.h"
#include "row_writer.h"

namespace xtal {

// Decides which type a results file is saved as and streams the results table out as CSV or TSV
// text. saveTypeFor tries the name's suffix, then looks the filter up in this table, then takes
// the first entry, so the order here matters. The rows go through a RowWriter set up with
// kPlanColumns.
const std::array<SaveFilter, 3> kSaveFilters = {{
    {"CSV files (*.csv)", "csv", SaveType::Csv},
    {"Tab-separated text (*.tsv *.txt)", "tsv", SaveType::Tsv},
    {"PDF files (*.pdf)", "pdf", SaveType::Pdf},
}};

const SaveFilter* saveFilterNamed(std::string_view filter) {
    for (const SaveFilter& f : kSaveFilters)
        if (filter == f.filter) return &f;
    return nullptr;
}

std::optional<SaveType> saveTypeOfSuffix(std::string_view suffix) {
    if (suffix == "csv") return SaveType::Csv;
    if (suffix == "tsv" || suffix == "txt") return SaveType::Tsv;
    if (suffix == "pdf") return SaveType::Pdf;
    return std::nullopt;
}

SaveType saveTypeFor(std::string_view suffix, std::string_view filter) {
    if (const std::optional<SaveType> byName = saveTypeOfSuffix(suffix)) return *byName;
    const SaveFilter* chosen = saveFilterNamed(filter);
    return chosen ? chosen->type : kSaveFilters[0].type;
}

bool writeResultsText(const ResultsTable& table, SaveType type, std::string_view decimalSeparator,
                      const std::function<bool(std::string_view)>& write) {
    constexpr std::size_t kPiece = 1 << 20;
    const RowWriter writer(type == SaveType::Csv ? RowFormat::Csv : RowFormat::Tsv, kPlanColumns,
                           kNotApplicable, decimalSeparator);
    std::string out;
    writer.header(out, true);
    // RowCount is one past the last row written: with 3, rows 1 and 2 go out.
    for (int32_t r = 1; r < table.RowCount; ++r) {
        writer.row(out, table.row(r));
        // Checked only after a whole row, so no piece ever splits one.
        if (out.size() >= kPiece) {
            if (!write(out)) return false;
            out.clear();
        }
    }
    // Sends the remainder; write is not called with empty text.
    return out.empty() || write(out);
}

}  // namespace xtal
