// Peak memory per row: runs a crystal list into the results table (every line shows, so
// every line adds a row) and reports the growth of the peak resident set per row.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "crystal_list.h"
#include "results_table.h"

namespace {

long peakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: table_memory LIST_FILE\n");
        return 2;
    }
    xtal::FormatSettings.setDecimalSeparator(U'.');
    xtal::ResultsTable table;
    xtal::OpenUpStringGrid(table);
    table.RowCount = 1;
    const long before = peakKiB();
    const auto t0 = std::chrono::steady_clock::now();
    xtal::ListRunState state;
    xtal::runCrystalList(argv[1], {"430", "450", "12", 1}, table, state);
    const auto t1 = std::chrono::steady_clock::now();
    const long after = peakKiB();
    const double rows = static_cast<double>(state.rowsAppended);
    std::printf(
        "rows %.0f\nseconds %.3f\npeak_kib_before %ld\npeak_kib_after %ld\nbytes_per_row %.1f\n",
        rows, std::chrono::duration<double>(t1 - t0).count(), before, after,
        static_cast<double>(after - before) * 1024.0 / rows);
    return 0;
}
