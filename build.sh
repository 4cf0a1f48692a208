#!/usr/bin/env bash
# One entry point for building, running and testing xtalplan on Debian 12.
#   ./build.sh run    install what is missing, build, start the program
#   ./build.sh test   install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-wayland libmspack-dev libfontconfig-dev libcsv-dev
  libtomlplusplus-dev liblemon-dev
  fontconfig fonts-wine fonts-liberation locales
  poppler-utils xvfb xdotool openbox x11-utils
  cups cups-client printer-driver-cups-pdf libcups2-dev
  clang libclang-rt-14-dev
  dpkg-dev file desktop-file-utils appstream groff-base
  python3
  g++-mingw-w64-x86-64-posix wine64
)

install_missing() { # [package...]: the script's own list when none is given
  local wanted=("${packages[@]}")
  (($#)) && wanted=("$@")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    if [[ $(id -u) -ne 0 ]]; then
      echo "build.sh: missing packages: ${missing[*]} (run as root to install them)" >&2
      exit 1
    fi
    echo "build.sh: installing ${missing[*]}"
    # A package of another architecture (NAME:ARCH) needs dpkg to know that architecture
    # before the package lists are read.
    for p in "${missing[@]}"; do
      if [[ $p == *:* ]] && ! dpkg --print-foreign-architectures | grep -qx "${p#*:}"; then
        dpkg --add-architecture "${p#*:}"
      fi
    done
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  generate_locales
  remove_old_font_config
}

# The separator tests run under a comma locale; Debian generates none but C by itself.
generate_locales() {
  if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8' && [[ $(id -u) -eq 0 ]]; then
    sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >>/etc/locale.gen
    locale-gen >/dev/null
  fi
}

# Earlier versions of this script made every program on the machine see Wine's fonts; the
# program registers the Tahoma it needs by itself, so that file goes again.
remove_old_font_config() {
  local conf=/etc/fonts/conf.d/59-xtalplan-checkout-wine-fonts.conf
  if [[ -e $conf && $(id -u) -eq 0 ]]; then
    rm -f "$conf"
    fc-cache -f >/dev/null 2>&1 || true
  fi
}

# Configured on every run with the options of its mode, so that `run` and then `test` in the
# same folder builds the tests with warnings as errors, and `test` and then `run` builds the
# program without them; cmake is quick when nothing changed.
configure_build() { # dir, extra cmake args...
  local dir=$1; shift
  local gen=()
  # The generator can only be chosen for a new folder.
  [[ ! -f $dir/CMakeCache.txt ]] && command -v ninja >/dev/null && gen=(-G Ninja)
  # A developer's ccache, where there is one, spares rebuilding what a clone already built.
  command -v ccache >/dev/null && gen+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$dir" "${gen[@]}" "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}

run_tests() { # dir
  (cd "$1" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)")
}

# xtalplan-cli for 64-bit Windows: cross-built with mingw-w64 into build-win64, its command-line
# tests run under Wine by that folder's ctest (tests/windows: the same expected outputs as the
# Linux build's, the decimal separator from the Windows regional settings, the docs' examples
# byte for byte against the Linux build in build/), then the zip that is the Windows artefact,
# unpacked and run.
windows_cli_tests() {
  local dir=$root/build-win64
  configure_build "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DXTAL_CORE_ONLY=ON -DXTAL_TESTS=OFF -DXTAL_BENCH=OFF -DXTAL_WERROR=ON \
    -DXTAL_REFERENCE_CLI="$root/build/src/cli/xtalplan-cli"
  (cd "$dir" && ctest --output-on-failure --parallel "$(nproc)")
  # Wine as the tests have it: its own prefix, no display, no debug chatter, no downloads.
  (
    unset DISPLAY WAYLAND_DISPLAY
    export WINEPREFIX=$dir/wine WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
    export WINE=/usr/lib/wine/wine64
    windows_zip "$dir"
    /usr/lib/wine/wineserver -k 2>/dev/null || true
  )
}

# build-win64/xtalplan-cli-VERSION-windows-x86_64.zip: the .exe, its manual page as text and
# the examples it reads; then the zip is unpacked and the .exe run on an example, which must
# print what the Linux build prints. (Called with Wine set up by windows_cli_tests.)
windows_zip() { # dir
  local dir=$1 version name stage
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
  name=xtalplan-cli-$version-windows-x86_64
  stage=$dir/zip/$name
  rm -rf "$dir/zip" "$dir/$name.zip"
  mkdir -p "$stage/examples"
  # Without its symbols: a third of the size.
  x86_64-w64-mingw32-strip -o "$stage/xtalplan-cli.exe" "$dir/src/cli/xtalplan-cli.exe"
  # CR LF, for any Windows editor; the CHIRP example stays out, since this build reads no CSV.
  groff -man -Tutf8 -P-cbou "$root/packaging/xtalplan-cli.1" | sed 's/$/\r/' >"$stage/xtalplan-cli.txt"
  cp "$root/help/example-crystals.txt" "$root/help/example-box.txt" "$stage/examples/"
  (cd "$dir/zip" && python3 -m zipfile -c "$dir/$name.zip" "$name")
  echo "build.sh: wrote $dir/$name.zip"

  local check=$dir/zip-check
  rm -rf "$check" && mkdir -p "$check"
  python3 -m zipfile -e "$dir/$name.zip" "$check"
  # Each stream on its own: how two streams interleave through a pipe is the system's affair.
  local got want
  got=$(cd "$check/$name" && "$WINE" ./xtalplan-cli.exe -a --file examples/example-crystals.txt \
    2>"$check/err"; echo "rc=$?"; cat "$check/err")
  want=$(cd "$check/$name" && "$root/build/src/cli/xtalplan-cli" -a --file examples/example-crystals.txt \
    2>"$check/err"; echo "rc=$?"; cat "$check/err")
  if [[ $got == "$want" && $want == *$'\t'* ]]; then
    echo "ok   the unpacked zip's xtalplan-cli.exe on examples/example-crystals.txt"
  else
    echo "FAIL the unpacked zip's xtalplan-cli.exe: got $(printf %q "$got"), the Linux build: $(printf %q "$want")"
    return 1
  fi
}

# The core's whole suite again on the software extended format (what arm64 and other
# processors without an x87 unit run), core only: the same expected values on both paths.
soft_core_tests() {
  configure_build build-soft -DCMAKE_BUILD_TYPE=Release -DXTAL_WERROR=ON \
    -DXTAL_SOFT_EXTENDED=ON -DXTAL_CORE_ONLY=ON -DXTAL_BENCH=OFF
  (cd build-soft && ctest --output-on-failure --parallel "$(nproc)" -L core)
}

# ---- arm64 -------------------------------------------------------------------------------------
# The core, the finder and xtalplan-cli cross-built for arm64 (a Raspberry Pi's Debian) and all
# their tests run under qemu-user: the same expected texts as on this machine, and the docs'
# examples must give the bytes of the host's own build/src/cli/xtalplan-cli. The arm64
# libraries come from Debian through multiarch; LEMON is used as templates from the host's
# headers (cmake/toolchain-aarch64-linux-gnu.cmake says why).
arm64_packages=(
  g++-aarch64-linux-gnu qemu-user
  libgtest-dev:arm64 libcsv-dev:arm64 libtomlplusplus-dev:arm64
)

arm64_tests() {
  install_missing "${arm64_packages[@]}"
  configure_build build-arm64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DXTAL_CORE_ONLY=ON -DXTAL_WERROR=ON -DXTAL_BENCH=OFF \
    -DXTAL_REFERENCE_CLI="$root/build/src/cli/xtalplan-cli"
  run_tests build-arm64
  arm64_archive
}

# build-arm64/xtalplan-cli-VERSION-linux-arm64.tar.gz: the program, its manual page, the
# examples and the copyright, laid out as under /usr/local; checked by running the unpacked
# program on the example list against the host's build.
arm64_archive() {
  local version name stage when
  version=$(sed -n 's/^project(xtalplan VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  name=xtalplan-cli-$version-linux-arm64
  stage=build-arm64/archive/$name
  rm -rf build-arm64/archive
  install -D -m 755 build-arm64/src/cli/xtalplan-cli "$stage/bin/xtalplan-cli"
  aarch64-linux-gnu-strip "$stage/bin/xtalplan-cli"
  install -D -m 644 packaging/xtalplan-cli.1 "$stage/share/man/man1/xtalplan-cli.1"
  install -D -m 644 -t "$stage/share/doc/xtalplan-cli" packaging/debian/copyright
  install -D -m 644 -t "$stage/share/doc/xtalplan-cli/examples" \
    help/example-crystals.txt help/example-box.txt help/example-radio.csv
  # The same commit gives the same bytes: names sorted, owners and times fixed.
  when=$(git log -1 --format=%ct 2>/dev/null || echo 0)
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$when" \
    -C build-arm64/archive -cf - "$name" | gzip -9n >"build-arm64/$name.tar.gz"
  rm -rf build-arm64/archive && mkdir build-arm64/archive
  tar -C build-arm64/archive -xzf "build-arm64/$name.tar.gz"
  local examples=build-arm64/archive/$name/share/doc/xtalplan-cli/examples
  if ! cmp <(qemu-aarch64 "build-arm64/archive/$name/bin/xtalplan-cli" \
               -a --file "$examples/example-crystals.txt" 2>&1) \
           <(build/src/cli/xtalplan-cli -a --file "$examples/example-crystals.txt" 2>&1); then
    echo "build.sh: the archive's xtalplan-cli does not print what the host's does" >&2
    exit 1
  fi
  echo "build.sh: wrote build-arm64/$name.tar.gz"
}

case ${1:-} in
  run)
    install_missing
    configure_build build -DCMAKE_BUILD_TYPE=Release -DXTAL_WERROR=OFF
    if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
      echo "xtalplan needs a desktop session (no DISPLAY or WAYLAND_DISPLAY is set)." >&2
      echo "Without one, try the headless calculator: build/src/cli/xtalplan-cli 36.83333" >&2
      exit 1
    fi
    exec "$root/build/bin/xtalplan"
    ;;
  test)
    install_missing
    configure_build build -DCMAKE_BUILD_TYPE=Release -DXTAL_WERROR=ON
    run_tests build
    windows_cli_tests
    soft_core_tests
    # On an arm64 machine (a Raspberry Pi) the build above is the arm64 one already.
    [[ $(dpkg --print-architecture) == arm64 ]] || arm64_tests
    if [[ ${CI:-} == true || ${XTAL_FULL:-} == 1 ]]; then
      # The whole suite again under AddressSanitizer and UBSan.
      configure_build build-asan -DCMAKE_BUILD_TYPE=Debug -DXTAL_WERROR=ON -DXTAL_SANITIZE=ON -DXTAL_BENCH=OFF
      # Leaks inside system libraries (libdbus, glibc) are suppressed by name, so that any
      # leak report is one of ours; quietly, since tests compare standard error.
      ASAN_OPTIONS=detect_leaks=1 \
        LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0 \
        run_tests build-asan
      # Each libFuzzer target for a fixed number of runs from a seed the commit gives, so the
      # same commit gives the same answer; a finding fails the run.
      fuzz/run.sh --gate
    fi
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
