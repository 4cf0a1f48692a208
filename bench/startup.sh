#!/usr/bin/env bash
# Start-up cost: the time from starting the process to the first paint of its main window,
# for the program's window and for a bare Qt window (a QMainWindow with one label), on the
# same private X display. The bare window is measured twice: at Qt's default size (the
# baseline) and at the program's window size, which tells what painting and pushing a
# 1029 x 664 window costs by itself. Runs alternate (program, bare, bare at that size,
# program, ...); the medians and the ratios are printed, with every run so the spread shows.
#   bench/startup.sh BUILD_DIR [RUNS]     (RUNS defaults to 5; needs Xvfb, g++, pkg-config)
set -euo pipefail
build=${1:?usage: bench/startup.sh BUILD_DIR [RUNS]}
runs=${2:-5}
probe=$build/tests/app/app_first_paint_probe
[[ -x $probe ]] || { echo "startup.sh: $probe is not built" >&2; exit 2; }
work=$(mktemp -d)
xvfb=
trap '[[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

# The bare window, built here with the same compiler and Qt. It reports its first paint
# the same way as the program's probe: once the paint event has returned (so it has been
# flushed to the display), as wall-clock time.
cat >"$work/bare.cpp" <<'CPP'
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
struct Watch : QObject {
    QMainWindow* w = nullptr;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == w && e->type() == QEvent::Paint) {
            w->removeEventFilter(this);
            QTimer::singleShot(0, w, [this] {
                timespec wall{};
                clock_gettime(CLOCK_REALTIME, &wall);
                rusage use{};
                getrusage(RUSAGE_SELF, &use);
                std::printf("first paint: cpu %ld ms, at %lld.%06ld s\n",
                            (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000 +
                                (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000,
                            static_cast<long long>(wall.tv_sec), wall.tv_nsec / 1000);
                std::fflush(stdout);
                w->close();
            });
        }
        return false;
    }
};
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setCentralWidget(new QLabel(QStringLiteral("bare")));
    // With an argument "W H": the same bare window at the program's size, to tell what the
    // size of the window costs (painting and pushing every pixel) from what its controls do.
    if (argc == 3) w.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    Watch watch;
    watch.w = &w;
    w.installEventFilter(&watch);
    w.show();
    w.activateWindow();
    return app.exec();
}
CPP
# shellcheck disable=SC2046
g++ -std=c++17 -O2 -fPIC "$work/bare.cpp" -o "$work/bare" $(pkg-config --cflags --libs Qt6Widgets)

# A private X server; -displayfd names a free display number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/displayfd" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/displayfd ]] && break; sleep 0.05; done
[[ -s $work/displayfd ]] || { echo "startup.sh: Xvfb did not start" >&2; exit 2; }
export DISPLAY=:$(head -n1 "$work/displayfd")
export LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM

# One run of PROGRAM: "WALL CPU", the milliseconds from the moment this shell starts it to
# the first paint it reports, and the processor time it had used by then. EPOCHREALTIME
# is read without a fork, so both programs carry the same small overhead.
run_once() {
  local t0 out t1 cpu
  t0=$EPOCHREALTIME
  out=$("$@" 2>/dev/null) || { echo "startup.sh: $1 failed" >&2; exit 1; }
  t1=${out##* at }
  t1=${t1%% s*}
  cpu=${out##*cpu }
  cpu=${cpu%% ms*}
  awk -v a="$t0" -v b="$t1" -v c="$cpu" 'BEGIN {printf "%.1f %s\n", (b - a) * 1000, c}'
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# One unmeasured run of each: the first start reads libraries and fonts from disk.
run_once "$probe" >/dev/null
run_once "$work/bare" >/dev/null
# The program's window: a client area of 1029 x 644 under a menu bar of about 20 pixels.
sized=(1029 664)
: >"$work/app"
: >"$work/bare.runs"
: >"$work/sized.runs"
for _ in $(seq "$runs"); do
  run_once "$probe" >>"$work/app"
  run_once "$work/bare" >>"$work/bare.runs"
  run_once "$work/bare" "${sized[@]}" >>"$work/sized.runs"
done
report() {  # NAME FILE
  printf '%-32s wall median %6s ms (runs: %s); cpu median %s ms\n' "$1" \
    "$(cut -d' ' -f1 "$2" | median)" "$(cut -d' ' -f1 "$2" | tr '\n' ' ' | sed 's/ $//')" \
    "$(cut -d' ' -f2 "$2" | median)"
}
report "xtalplan, start to first paint:" "$work/app"
report "bare QMainWindow, the same:" "$work/bare.runs"
report "the same at ${sized[0]} x ${sized[1]}:" "$work/sized.runs"
app=$(cut -d' ' -f1 "$work/app" | median)
bare=$(cut -d' ' -f1 "$work/bare.runs" | median)
sized=$(cut -d' ' -f1 "$work/sized.runs" | median)
awk -v a="$app" -v b="$bare" 'BEGIN {printf "ratio of the wall medians %.2f (target at most 1.20)\n", a / b}'
awk -v a="$app" -v b="$sized" 'BEGIN {printf "ratio to the bare window of the same size %.2f\n", a / b}'
