// Benchmark: printing the results table into a PDF file through the Qt printing adapter.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <string>

#include "qt_printer.h"
#include "results_table.h"

namespace {

xtal::ResultsTable tableOf(int rows) {
    xtal::ResultsTable t;
    xtal::OpenUpStringGrid(t);
    t.RowCount = 1;
    for (int r = 0; r < rows; ++r) {
        // Row 123 gives "39.8123" and row 7 gives "43.87", since the last part is not padded; the
        // texts repeat after 1000 rows.
        const std::string crystal = std::to_string(36 + r % 10) + ".8" + std::to_string(r % 1000);
        xtal::AddRowToStringGrid(t, {crystal, "442", " N/A ", "431.3", " N/A ", " N/A "});
    }
    return t;
}

void BM_PrintToPdf(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const xtal::ResultsTable table = tableOf(rows);
    // Must outlive the loop: its destructor deletes the directory with the PDF in it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.pdf"));
    // Sets up the shared printer once, outside the timing; printResults() is handed no printer of
    // its own. Fixed page size and resolution keep the work equal between runs.
    xtal::QtPrinterSurface::instance().choosePrinter([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(file);
        p.setResolution(600);
        p.setPageSize(QPageSize(QPageSize::A4));
        return true;
    });
    for (auto _ : state) xtal::printResults(table, "/lists/uhf.txt");
    // Gives the linear fit asked for by Complexity(oN) its row count for each size.
    state.SetComplexityN(rows);
    state.counters["rows/s"] =
        benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintToPdf)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the QApplication, which picks its platform when constructed; a value
    // already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Takes Qt's own options out of argv, so that the check for unrecognized arguments does not
    // reject them.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
