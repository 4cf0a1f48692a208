#!/bin/sh
# Compiles the help book in this folder into Quenta.chm with chmcmd (Debian package fp-utils).
#   help/build_chm.sh           rewrites help/Quenta.chm, the prebuilt copy kept in the repository
#   help/build_chm.sh OUT.chm   writes OUT.chm instead (the build tree's copy)
# CHMCMD names the compiler when it is not on the PATH.
set -eu
src=$(cd "$(dirname "$0")" && pwd)
out=${1:-$src/Quenta.chm}
chmcmd=${CHMCMD:-chmcmd}
if ! command -v "$chmcmd" >/dev/null 2>&1; then
  echo "build_chm.sh: $chmcmd not found (it comes with Debian's fp-utils)" >&2
  exit 1
fi
case $out in /*) ;; *) out=$PWD/$out ;; esac

# chmcmd writes its output beside the project file: compile a scratch copy, so that only the
# file asked for changes.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$src/Quenta.hhp" "$src/contents.hhc" "$src/style.css" "$src"/*.html "$src"/*.png "$work/"
if ! (cd "$work" && "$chmcmd" Quenta.hhp) >"$work/log" 2>&1; then
  cat "$work/log" >&2
  exit 1
fi
# chmcmd still writes the book when a page links to a file that is missing; such a link is a
# mistake in the pages, so it fails here.
if grep -E '^(Warning|Error)' "$work/log" >&2; then
  echo "build_chm.sh: fix the help pages above" >&2
  exit 1
fi
# chmcmd writes the second header GUID ({7C01FD11-...}) with 0x10 as its first byte, a copy of
# the first GUID's; other readers check it. Byte 0x28 is set to the standard 0x11.
guid=$(od -An -tx1 -j40 -N1 "$work/Quenta.chm" | tr -d ' ')
if [ "$guid" = 10 ]; then
  printf '\021' | dd of="$work/Quenta.chm" bs=1 seek=40 count=1 conv=notrunc 2>/dev/null
elif [ "$guid" != 11 ]; then
  echo "build_chm.sh: unexpected header GUID byte 0x$guid in the compiled book" >&2
  exit 1
fi
mkdir -p "$(dirname "$out")"
cp "$work/Quenta.chm" "$out.tmp"
mv "$out.tmp" "$out"
