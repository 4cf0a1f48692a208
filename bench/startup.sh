#!/usr/bin/env bash
# Start-up cost: time from exec to the first paint of the main window, against a bare Qt
# window (a QMainWindow with one label) on the same X display. Median of N alternating runs.
#   bench/startup.sh BUILD_DIR [RUNS]     (needs Xvfb; BUILD_DIR holds the built probe)
set -euo pipefail
build=${1:?usage: bench/startup.sh BUILD_DIR [RUNS]}
runs=${2:-5}
probe=$build/tests/app/app_first_paint_probe
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

# The bare window, built here with the same compiler and Qt.
cat >"$work/bare.cpp" <<'CPP'
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
struct Watch : QObject {
    QMainWindow* w; QElapsedTimer* t;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == w && e->type() == QEvent::Paint) {
            w->removeEventFilter(this);
            QTimer::singleShot(0, w, [this] {
                std::printf("first paint: %.1f ms after main\n", t->nsecsElapsed() / 1e6);
                w->close();
            });
        }
        return false;
    }
};
int main(int argc, char** argv) {
    QElapsedTimer t; t.start();
    QApplication app(argc, argv);
    QMainWindow w; w.setCentralWidget(new QLabel(QStringLiteral("bare")));
    Watch watch; watch.w = &w; watch.t = &t; w.installEventFilter(&watch);
    w.show();
    return app.exec();
}
CPP
# shellcheck disable=SC2046
g++ -std=c++17 -O2 -fPIC "$work/bare.cpp" -o "$work/bare" $(pkg-config --cflags --libs Qt6Widgets)

exec 3<>"$work/displayfd" || true
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 3>"$work/displayfd" &
xvfb=$!
for _ in $(seq 50); do [[ -s $work/displayfd ]] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$work/displayfd")
export LC_ALL=C.UTF-8

# Wall time from exec to the first paint, in ms, of one run of the given program.
wall() {
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

"$probe" >/dev/null 2>&1; "$work/bare" >/dev/null 2>&1  # warm the caches once
: >"$work/app"; : >"$work/bare.ms"
for _ in $(seq "$runs"); do
  wall "$probe" >>"$work/app"
  wall "$work/bare" >>"$work/bare.ms"
done
app=$(median <"$work/app"); bare=$(median <"$work/bare.ms")
echo "xtalplan first paint (exec to close): median $app ms of $runs runs: $(tr '\n' ' ' <"$work/app")"
echo "bare QMainWindow:                      median $bare ms of $runs runs: $(tr '\n' ' ' <"$work/bare.ms")"
awk -v a="$app" -v b="$bare" 'BEGIN {printf "ratio %.2f (target at most 1.20)\n", a / b}'
