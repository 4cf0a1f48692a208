// Benchmark: the finder window from "Find" to both tables filled, for a crystal list of
// 100,000 realistic lines (5 to 150 MHz, 1 to 6 decimals, as bench/gen_list.py writes them),
// with the usual tolerance and with a wide one that matches thousands of crystals; and how
// long the window's event loop is held, and how much memory it takes, for searches that
// bring millions of matches or a hostile box of megabyte lines.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "finder_model.h"
#include "finder_window.h"
#include "number_text.h"
#include "order_sheet_view.h"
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

// The processor time the window's thread has used, in ns.
qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The application, timing the processor time of every event it hands out from the event
// loop (the events sent while one is handled count with it): the window's own work for one
// event, whatever else the machine runs meanwhile.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_++ > 0) {
            const bool done = QApplication::notify(receiver, event);
            --depth_;
            return done;
        }
        const qint64 start = threadCpuNs();
        const bool done = QApplication::notify(receiver, event);
        longestEventNs = std::max(longestEventNs, threadCpuNs() - start);
        --depth_;
        return done;
    }
    static inline qint64 longestEventNs = 0;

private:
    int depth_ = 0;
};

// While it lives: the longest time the event loop went without running a 1 ms heartbeat
// timer (a window that holds its loop that long cannot repaint or take a key meanwhile; on
// a busy machine this includes the time the thread waited for a processor), and the most
// processor time one event took.
class LoopWatch {
public:
    LoopWatch() {
        TimedApplication::longestEventNs = 0;
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.nsecsElapsed());
            clock_.restart();
        });
        clock_.start();
        timer_.start(1);
    }
    // Also the time since the last beat, when the watch is read straight after a hold.
    double longestMs() const { return double(std::max(longest_, clock_.nsecsElapsed())) / 1e6; }
    double longestEventCpuMs() const { return double(TimedApplication::longestEventNs) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// The process's resident memory in KiB: now (VmRSS), or its peak (VmHWM) since the last
// resetPeak().
long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = -1;
    while (in >> key) {
        if (key == field) {
            in >> value;
            break;
        }
        in.ignore(1 << 16, '\n');
    }
    return value;
}
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again at the current size
}

// Writes `text` to `path`; returns the path, or nothing when it cannot be written.
QString writeText(const QString& path, const std::string& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(text.data(), qint64(text.size())) != qint64(text.size()))
        return {};
    return path;
}

// A box with every line a crystal and 1 MiB of blanks, after the number or inside a label:
// 10 lines, 10 MiB.
QString writeHostileBox(const QString& path, bool inLabel) {
    const std::string blanks(std::size_t{1} << 20, ' ');
    std::string text;
    for (int i = 0; i < 10; ++i) {
        text += "36.8" + std::to_string(i);
        text += inLabel ? " x1" + blanks + "b\n" : blanks + "\n";
    }
    return writeText(path, text);
}

// 200 channels of 2 m and 70 cm radios on their rasters, simplex and repeater pairs, as a
// plain channel list (the command line's bench/finder_channels.sh writes the same kind).
QString writeChannels(const QString& path) {
    std::mt19937_64 rng(20261222);
    QByteArray text;
    char buf[64];
    for (int i = 0; i < 200; ++i) {
        double mhz;
        const char* shift;
        if (i % 2) {
            mhz = 430 + double(rng() % 800) * 0.0125;
            shift = std::array{"", "-7.6", "-1.6"}[rng() % 3];
        } else {
            mhz = 144 + double(rng() % 160) * 0.0125;
            shift = std::array{"", "-0.6"}[rng() % 2];
        }
        const int n = std::snprintf(buf, sizeof buf, "%.4f %s ch%d\n", mhz, shift, i);
        text.append(buf, n);
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return {};
    return path;
}

// CHIRP's CSV export of `channels` channels on the 70 cm raster, repeater pairs and simplex,
// with names; bench/bounded_inputs.sh writes the same file for the command line.
QString writeChirp(const QString& path, int channels) {
    std::string text = "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq\n";
    char buf[96];
    for (int i = 0; i < channels; ++i) {
        const double mhz = 430 + double(i % 800) * 0.0125;
        const bool repeater = i % 3 == 0;
        const int n = std::snprintf(buf, sizeof buf, "%d,CH%d,%.6f,%s,%s,Tone,88.5\n", i, i, mhz,
                                    repeater ? "-" : "", repeater ? "7.600000" : "0.000000");
        text.append(buf, std::size_t(n));
    }
    return writeText(path, text);
}

// A CHIRP list whose second row's Name is a quoted field of `bytes` bytes.
QString writeQuotedField(const QString& path, std::size_t bytes) {
    std::string text = "Location,Name,Frequency,Duplex,Offset\n0,\"";
    text.append(bytes, 'x');
    text += "\",145.500000,,0.000000\n";
    return writeText(path, text);
}

// The window of a main window, with the crystals from `list` and, when given, the channels
// of `channels`.
struct FinderUnderTest {
    explicit FinderUnderTest(const QString& list, const QString& channels = {}) {
        form.show();
        xtal::FinderWindow::listDialogHook = [list](QFileDialog&) -> std::optional<QString> {
            return list;
        };
        xtal::FinderWindow::channelsDialogHook =
            [channels](QFileDialog&) -> std::optional<QString> { return channels; };
        xtal::openFinderWindow(form);
        w = xtal::FinderWindow::of(&form);
        w->fromList->click();
        if (!channels.isEmpty()) w->channelsFromList->click();
        (void)QTest::qWaitForWindowExposed(w);
    }
    // "Find", and waits until both tables are filled and painted.
    void find() {
        QEventLoop loop;
        QObject::connect(w, &xtal::FinderWindow::searchFinished, &loop, &QEventLoop::quit);
        QTest::keyClick(w->toleranceEdit, Qt::Key_Return);
        if (w->searching()) loop.exec();
        w->needsTable->viewport()->repaint();
        w->matchesTable->viewport()->repaint();
        w->orderSheet->orderTable->viewport()->repaint();
    }
    xtal::TForm1 form;
    xtal::FinderWindow* w = nullptr;
};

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

// A search that brings millions of matches: channel 438.5 MHz, every multiplier, at the
// ceiling tolerance of 100,000 ppm, against a generated box of range(0) lines (2,800,000
// give about 10 million matches). The figures: the longest hold of the event loop from
// "Find" to the tables filled and painted, the second time also while the tables of the
// first search are let go, and the growth of the peak resident memory.
void BM_ManyMatchesLoopHeld(benchmark::State& state) {
    QTemporaryDir dir;
    const QString list =
        writeList(dir.filePath(QStringLiteral("box.txt")), static_cast<int>(state.range(0)));
    if (list.isEmpty()) {
        state.SkipWithError("cannot write the box");
        return;
    }
    FinderUnderTest t(list);
    t.w->channelEdit->setText(QStringLiteral("438.5"));
    t.w->toleranceEdit->setText(QStringLiteral("100000"));
    double longest = 0, longestCpu = 0, growthMiB = 0;
    for (auto _ : state) {
        const long before = statusKiB("VmRSS:");
        resetPeak();
        LoopWatch watch;
        t.find();
        longest = std::max(longest, watch.longestMs());
        longestCpu = std::max(longestCpu, watch.longestEventCpuMs());
        growthMiB = std::max(growthMiB, double(statusKiB("VmHWM:") - before) / 1024);
    }
    state.counters["matches"] = t.w->matchesTable->rows()->rowCount();
    state.counters["longest_hold_ms"] = longest;
    state.counters["longest_event_cpu_ms"] = longestCpu;
    state.counters["peak_growth_MiB"] = growthMiB;
}
// A whole radio: 200 channels against a generated box of range(0) lines at 50 ppm, in one
// pass, from "Find" to the tables painted; the longest hold of the event loop meanwhile and
// the growth of the peak resident memory over what the window held before "Find" (the
// tables of the search before stay until the new ones are ready). `setUp` fills in what else
// the search asks; `count` adds the counters of the tables filled.
void channelListRun(benchmark::State& state, const std::function<void(xtal::FinderWindow&)>& setUp,
                    const std::function<void(xtal::FinderWindow&)>& count) {
    QTemporaryDir dir;
    const QString box =
        writeList(dir.filePath(QStringLiteral("box.txt")), static_cast<int>(state.range(0)));
    const QString channels = writeChannels(dir.filePath(QStringLiteral("channels.txt")));
    if (box.isEmpty() || channels.isEmpty()) {
        state.SkipWithError("cannot write the box or the channels");
        return;
    }
    FinderUnderTest t(box, channels);
    t.w->toleranceEdit->setText(QStringLiteral("50"));
    setUp(*t.w);
    double longest = 0, longestCpu = 0, growthMiB = 0;
    for (auto _ : state) {
        const long before = statusKiB("VmRSS:");
        resetPeak();
        LoopWatch watch;
        t.find();
        longest = std::max(longest, watch.longestMs());
        longestCpu = std::max(longestCpu, watch.longestEventCpuMs());
        growthMiB = std::max(growthMiB, double(statusKiB("VmHWM:") - before) / 1024);
    }
    state.counters["matches"] = t.w->matchesTable->rows()->rowCount();
    count(*t.w);
    state.counters["longest_hold_ms"] = longest;
    state.counters["longest_event_cpu_ms"] = longestCpu;
    state.counters["peak_growth_MiB"] = growthMiB;
}

// Every multiplier and IF of each channel.
void BM_ChannelListToTablesFilled(benchmark::State& state) {
    channelListRun(
        state, [](xtal::FinderWindow&) {},
        [&](xtal::FinderWindow& w) { state.counters["needs"] = w.needsTable->rows()->rowCount(); });
}
BENCHMARK(BM_ChannelListToTablesFilled)
    ->Arg(1000000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same radio's order sheet: its transmitter and receiver formulas typed (12x and
// 9x + 10.7), so two needs a channel; from "Find" to the three tables painted, the
// assignment computed on the search's thread.
void BM_OrderSheetToTablesFilled(benchmark::State& state) {
    channelListRun(
        state,
        [](xtal::FinderWindow& w) {
            w.txFormulaEdit->setText(QStringLiteral("12x"));
            w.rxFormulaEdit->setText(QStringLiteral("9x + 10.7"));
        },
        [&](xtal::FinderWindow& w) {
            const QAbstractItemModel* sheet = w.orderSheet->orderTable->model();
            int served = 0;
            for (int r = 0; r < sheet->rowCount(); ++r)
                served += sheet->index(r, 4).data().toString() != QLatin1String("order");
            state.counters["needs"] = sheet->rowCount();
            state.counters["served"] = served;
        });
}
BENCHMARK(BM_OrderSheetToTablesFilled)
    ->Arg(1000000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_ManyMatchesLoopHeld)
    ->Arg(2800000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The hostile box: 10 lines of 1 MiB of blanks each (range(0): 0 after the number, 1 inside
// the label), channel 442 MHz, every multiplier, at the ceiling tolerance. The figures: the
// longest hold of the event loop, and the growth of the peak resident memory against the
// box's size (goal: under 3 times).
void BM_HostileBox(benchmark::State& state) {
    QTemporaryDir dir;
    const QString box =
        writeHostileBox(dir.filePath(QStringLiteral("hostile.txt")), state.range(0) != 0);
    if (box.isEmpty()) {
        state.SkipWithError("cannot write the box");
        return;
    }
    FinderUnderTest t(box);
    t.w->channelEdit->setText(QStringLiteral("442"));
    t.w->toleranceEdit->setText(QStringLiteral("100000"));
    double longest = 0, longestCpu = 0, growthMiB = 0;
    for (auto _ : state) {
        const long before = statusKiB("VmRSS:");
        resetPeak();
        LoopWatch watch;
        t.find();
        longest = std::max(longest, watch.longestMs());
        longestCpu = std::max(longestCpu, watch.longestEventCpuMs());
        growthMiB = std::max(growthMiB, double(statusKiB("VmHWM:") - before) / 1024);
    }
    const double boxMiB = double(QFileInfo(box).size()) / (1 << 20);
    state.counters["matches"] = t.w->matchesTable->rows()->rowCount();
    state.counters["longest_hold_ms"] = longest;
    state.counters["longest_event_cpu_ms"] = longestCpu;
    state.counters["peak_growth_MiB"] = growthMiB;
    state.counters["x_box"] = growthMiB / boxMiB;
}
// A million-channel CHIRP list, multiplier 12 and the two IFs (5 million needs), the crystals
// from the (empty) results table: the growth of the peak resident memory from "Find" to the
// tables filled, and of the resident memory then and once the window has let the tables go
// (a search with a channel typed in). bench/million_channels.sh gives the command line's
// peak for the same list and settings.
void BM_MillionChannels(benchmark::State& state) {
    QTemporaryDir dir;
    const QString channels =
        writeChirp(dir.filePath(QStringLiteral("radio.csv")), static_cast<int>(state.range(0)));
    if (channels.isEmpty()) {
        state.SkipWithError("cannot write the list");
        return;
    }
    FinderUnderTest t(QString(), channels);
    t.w->fromTable->click();
    for (QCheckBox* b : t.w->multiplierBoxes) b->setChecked(b->text() == QStringLiteral("12"));
    double growthMiB = 0, heldMiB = 0, afterMiB = 0;
    for (auto _ : state) {
        t.w->channelsFromList->setChecked(true);
        const long before = statusKiB("VmRSS:");
        resetPeak();
        t.find();
        growthMiB = std::max(growthMiB, double(statusKiB("VmHWM:") - before) / 1024);
        heldMiB = double(statusKiB("VmRSS:") - before) / 1024;
        // A small search replaces the tables: what the list took should be given back.
        t.w->channelTyped->setChecked(true);
        t.w->channelEdit->setText(QStringLiteral("438.5"));
        t.find();
        while (t.w->stoppingSearches() > 0) QTest::qWait(1);  // the old tables are freed
        afterMiB = double(statusKiB("VmRSS:") - before) / 1024;
    }
    state.counters["needs"] = double(t.w->needsTable->rows()->rowCount());
    state.counters["peak_growth_MiB"] = growthMiB;
    state.counters["held_with_tables_MiB"] = heldMiB;
    state.counters["held_after_MiB"] = afterMiB;
}
BENCHMARK(BM_MillionChannels)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Closing the window (Esc) while a search runs, range(0) ms after "Find", in each phase:
// 0 reading a channel list with a quoted field of 100 MB; 1 reading a box that is one line of
// 200 MB of blanks; 2 searching a box of 2,800,000 crystals at the ceiling tolerance (about
// 10 million matches, sorted at the end); 3 filling the tables of that search, closed at
// the first step of rows. The figures: the longest hold of the event loop from Esc until the
// search's thread has ended (for 3, the half second after Esc), and the time it took to end.
void BM_CloseDuringPhase(benchmark::State& state) {
    const int phase = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    QString box = dir.filePath(QStringLiteral("box.txt"));
    QString channels;
    if (phase == 0) {
        channels = writeQuotedField(dir.filePath(QStringLiteral("quoted.csv")), 100000000);
        box = writeList(box, 10);
    } else if (phase == 1) {
        QFile f(box);
        const QByteArray blanks(1 << 20, ' ');
        bool ok = f.open(QIODevice::WriteOnly) && f.write("36.8") == 4;
        for (int i = 0; ok && i < 200; ++i) ok = f.write(blanks) == blanks.size();
        if (!ok) box.clear();
    } else {
        box = writeList(box, 2800000);
    }
    if (box.isEmpty() || (phase == 0 && channels.isEmpty())) {
        state.SkipWithError("cannot write the files");
        return;
    }
    FinderUnderTest t(box, channels);
    t.w->channelEdit->setText(QStringLiteral("438.5"));
    t.w->toleranceEdit->setText(phase >= 2 ? QStringLiteral("100000") : QStringLiteral("50"));
    double longest = 0, longestCpu = 0, endMs = 0;
    for (auto _ : state) {
        t.w->present();
        // The watch starts as Esc is pressed, so that the hold counts the close itself.
        std::optional<LoopWatch> watch;
        QElapsedTimer ended;
        const auto esc = [&] {
            watch.emplace();
            ended.start();
            QTest::keyClick(t.w, Qt::Key_Escape);
        };
        QMetaObject::Connection filling;
        if (phase == 3) {
            filling = QObject::connect(t.w->matchesTable->model(), &QAbstractItemModel::modelReset,
                                       t.w, [&] { QTimer::singleShot(0, t.w, esc); });
        } else {
            QTimer::singleShot(int(state.range(1)), t.w, esc);
        }
        QTest::keyClick(t.w->toleranceEdit, Qt::Key_Return);
        while (t.w->isVisible()) QTest::qWait(1);
        QObject::disconnect(filling);
        while (t.w->stoppingSearches() > 0 || t.w->searching()) QTest::qWait(1);
        endMs = std::max(endMs, double(ended.nsecsElapsed()) / 1e6);
        QTest::qWait(phase == 3 ? 500 : 50);  // the rows still to come wait while closed
        longest = std::max(longest, watch->longestMs());
        longestCpu = std::max(longestCpu, watch->longestEventCpuMs());
    }
    state.counters["longest_hold_ms"] = longest;
    state.counters["longest_event_cpu_ms"] = longestCpu;
    state.counters["search_ended_ms"] = endMs;
}
BENCHMARK(BM_CloseDuringPhase)
    ->Args({0, 300})
    ->Args({1, 300})
    ->Args({2, 1500})
    ->Args({3, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_HostileBox)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    xtal::FormatSettings.setDecimalSeparator(U'.');
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
