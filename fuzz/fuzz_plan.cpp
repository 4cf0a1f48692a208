// Fuzzes the frequency plan with four texts and a display mode: no crash, and an error
// leaves the table exactly as it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "errors.h"
#include "freq_plan.h"

// The first byte picks the mode, and the rest, split at its first three newlines, gives the four
// texts; later newlines stay in the fourth. The table starts with one data row, so RowCount is 2:
// a plan that prints must make it 3, and an error must leave it at 2.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int32_t mode = static_cast<int32_t>(data[0] % 4) - 1;  // -1, 0, 1, 2
    std::vector<std::string> parts(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == '\n' && parts.size() < 4) {
            parts.emplace_back();
        } else {
            parts.back().push_back(static_cast<char>(data[i]));
        }
    }
    // Fills up missing texts with empty ones, so parts[3] exists even for a one-byte input.
    parts.resize(4);
    xtal::ResultsTable table;
    xtal::OpenUpStringGrid(table);
    table.RowCount = 1;
    xtal::AddRowToStringGrid(table, {"1", "2", "3", "4", "5", "6"});
    const xtal::PlanInput in{parts[0], parts[1], parts[2], parts[3], mode};
    try {
        const xtal::PlanResult r = xtal::calculateSingle(in, table);
        for (const auto& f : r.fields) {
            if (f.empty() || f.size() >= xtal::kFloatTextMax) abort();
        }
        if (r.OKtoPrint != (table.RowCount == 3)) abort();
        if (r.OKtoPrint && table.cell(0, 2) != parts[0]) abort();
        // Mode 1 must add a row for every input that raises no error.
        if (mode == 1 && !r.OKtoPrint) abort();
    } catch (const xtal::Error&) {
        if (table.RowCount != 2 || table.rowCount() != 6 || !table.cell(0, 2).empty() ||
            table.cell(5, 1) != "6") {
            abort();
        }
    }
    return 0;
}
