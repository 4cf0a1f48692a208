// Benchmark: the finder window from "Find" to both tables filled, for a crystal list of
// 100,000 realistic lines (5 to 150 MHz, 1 to 6 decimals, as bench/gen_list.py writes them),
// with the usual tolerance and with a wide one that matches thousands of crystals.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <random>

#include "finder_model.h"
#include "finder_window.h"
#include "number_text.h"
#include "other_windows.h"
#include "vesk_crystals.h"

namespace {

QString writeList(const QString& path, int lines) {
    std::mt19937_64 rng(20261215);
    std::uniform_real_distribution<double> mhz(5.0, 150.0);
    std::uniform_int_distribution<int> decimals(1, 6);
    QByteArray text;
    char buf[32];
    for (int i = 0; i < lines; ++i) {
        const int n = std::snprintf(buf, sizeof buf, "%.*f\r\n", decimals(rng), mhz(rng));
        text.append(buf, n);
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return {};
    return path;
}

void BM_FindToTablesFilled(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const auto tolerance = QString::number(state.range(1));
    QTemporaryDir dir;
    const QString list = writeList(dir.filePath(QStringLiteral("list.txt")), lines);
    if (list.isEmpty()) {
        state.SkipWithError("cannot write the list");
        return;
    }
    xtal::TForm1 form;
    form.show();
    xtal::FinderWindow::listDialogHook = [&](QFileDialog&) -> std::optional<QString> {
        return list;
    };
    xtal::openFinderWindow(form);
    xtal::FinderWindow* w = xtal::FinderWindow::of(&form);
    w->fromList->click();
    w->channelEdit->setText(QStringLiteral("438.5"));
    w->toleranceEdit->setText(tolerance);
    (void)QTest::qWaitForWindowExposed(w);

    int64_t matches = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(w, &xtal::FinderWindow::searchFinished, &loop, &QEventLoop::quit);
        QTest::keyClick(w->channelEdit, Qt::Key_Return);  // "Find"
        if (w->searching()) loop.exec();
        // Filled means drawn: the views lay out and paint their first rows.
        w->needsTable->viewport()->repaint();
        w->matchesTable->viewport()->repaint();
        matches = w->matchesTable->rows()->rowCount();
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.counters["lines/s"] =
        benchmark::Counter(double(lines) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FindToTablesFilled)
    ->Args({100000, 50})
    ->Args({100000, 20000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    xtal::FormatSettings.setDecimalSeparator(U'.');
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
