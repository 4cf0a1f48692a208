#!/usr/bin/env bash
# Builds the Debian packages of this build tree into a scratch folder and checks the split:
# the command-line package holds the tool and depends on no Qt and no fonts; the window's
# package depends on it.  Usage: package_split_test.sh BUILD_DIR
set -u
build=$1
out=$(mktemp -d); trap 'rm -rf "$out"' EXIT
if ! (cd "$build" && cpack -G DEB -B "$out" >"$out/log" 2>&1); then
  cat "$out/log"; echo "FAIL cpack"; exit 1
fi
fail=0
cli=$(ls "$out"/xtalplan-cli_*.deb 2>/dev/null); gui=$(ls "$out"/xtalplan_*.deb 2>/dev/null)
[[ -f $cli && -f $gui ]] || { ls "$out"; echo "FAIL two packages expected"; exit 1; }
cli_dep=$(dpkg-deb -f "$cli" Depends); gui_dep=$(dpkg-deb -f "$gui" Depends)
echo "xtalplan-cli Depends: $cli_dep"; echo "xtalplan Depends: $gui_dep"
[[ ${cli_dep,,} == *libc6* && ${cli_dep,,} != *qt* && ${cli_dep,,} != *font* ]] \
  || { echo "FAIL xtalplan-cli depends on more than the C and C++ runtimes"; fail=1; }
[[ $gui_dep == *"xtalplan-cli (="* && $gui_dep == *libqt6widgets6* && $gui_dep == *fonts-wine* ]] \
  || { echo "FAIL xtalplan does not depend on xtalplan-cli, Qt and its fonts"; fail=1; }
files_cli=$(dpkg-deb -c "$cli" | awk '{print $6}'); files_gui=$(dpkg-deb -c "$gui" | awk '{print $6}')
# Whatever the prefix the build was configured with (/usr for a package, /usr/local else).
[[ $files_cli == */bin/xtalplan-cli* && $files_cli == */man1/xtalplan-cli.1.gz* \
   && $files_cli == */doc/xtalplan-cli/copyright* && $files_cli != */bin/xtalplan$'\n'* ]] \
  || { echo "FAIL xtalplan-cli's files:"; echo "$files_cli"; fail=1; }
[[ $files_gui != *xtalplan-cli* && $files_gui == */bin/xtalplan* ]] \
  || { echo "FAIL xtalplan's files:"; echo "$files_gui"; fail=1; }
# Every file the command line's manual page names (its examples among them) comes with its
# own package, so the examples work where the window is not installed.
src=$(cd "$(dirname "$0")" && pwd)
for named in $(sed 's/\\-/-/g' "$src/xtalplan-cli.1" | grep -o '/usr/share/[^ :]*' | sort -u); do
  [[ $files_cli == *"${named#/usr}"* ]] \
    || { echo "FAIL xtalplan-cli.1 names $named, which xtalplan-cli does not install"; fail=1; }
done
# Every example file of the help book is installed by both packages, each in its own folder.
for example in "$src"/../help/example-*; do
  name=${example##*/}
  [[ $files_cli == *"/doc/xtalplan-cli/examples/$name"* ]] \
    || { echo "FAIL xtalplan-cli does not install the example $name"; fail=1; }
  [[ $files_gui == *"/doc/xtalplan/examples/$name"* ]] \
    || { echo "FAIL xtalplan does not install the example $name"; fail=1; }
done
((fail)) || echo "ok   two packages, the command-line one without Qt and fonts"
exit $fail
