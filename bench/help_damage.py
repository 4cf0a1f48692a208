#!/usr/bin/env python3
"""Damaged help books against the help book reader, built with ASan and UBSan.

    bench/help_damage.py [COUNT] [SEED]

Writes COUNT (1500) copies of help/Quenta.chm, each with one to three seeded mutations of its
structure fields (ITSF header and header sections, the ITSP directory header, the PMGL
directory chunks and their entry lengths, the LZX control data and reset table, the file's
end), opens each with bench's help_open_probe in a sanitizer build, and counts how each run
ended: read (a first page shown), refused (the cannot-open text), crashed (a sanitizer report
or a signal), hung (still running after 10 seconds). The same COUNT and SEED give the same
books.
"""
import os
import random
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build-help-asan")
PROBE = os.path.join(BUILD, "bench", "help_open_probe")
BOOK = os.path.join(ROOT, "help", "Quenta.chm")
TIMEOUT = 10


def build_probe():
    if not os.path.exists(os.path.join(BUILD, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Debug", "-DXTAL_SANITIZE=ON", "-DXTAL_GUI=OFF",
                        "-DXTAL_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "--target", "help_open_probe"], check=True,
                   stdout=subprocess.DEVNULL)


def regions(book):
    """(start, length, word size) of the structure fields that mutations hit."""
    itsp = book.find(b"ITSP")
    pmgl = book.find(b"PMGL")
    lzxc = book.find(b"LZXC")
    reset = book.find(b"\x02\0\0\0", book.find(b"\x08\0\0\0\x28\0\0\0") - 8)
    out = [(0, 0x60, 4), (0x60, 0x18, 8), (itsp, 0x54, 4), (pmgl, 0x14, 4), (lzxc - 4, 0x1C, 4),
           (reset, 0x28, 8), (reset + 0x28, 0x10, 8)]
    # Directory entries: the encoded lengths after each name.
    pos = pmgl + 0x14
    entries = []
    while pos < pmgl + 0x1000 - 2 and book[pos] != 0:
        n = book[pos]
        pos += 1 + n
        entries.append(pos)
        for _ in range(3):
            while book[pos] & 0x80:
                pos += 1
            pos += 1
    return out, entries


def mutate(book, rng, fields, entries):
    data = bytearray(book)
    for _ in range(rng.randint(1, 3)):
        kind = rng.random()
        if kind < 0.1:
            del data[rng.randrange(0x60, len(data)):]
        elif kind < 0.35 and entries:
            # One byte of an entry's section, offset or length encoding.
            at = rng.choice(entries) + rng.randrange(0, 6)
            data[at] = rng.choice([0x00, 0x7F, 0x80, 0xFF, rng.randrange(256)])
        else:
            start, length, size = rng.choice(fields)
            at = start + rng.randrange(0, max(1, length - size + 1)) // size * size
            limit = (1 << (8 * size)) - 1
            old = int.from_bytes(data[at:at + size], "little")
            value = rng.choice([0, 1, limit, limit >> 1, old + rng.randint(-64, 64),
                                old * 2, rng.randrange(limit + 1)]) & limit
            data[at:at + size] = value.to_bytes(size, "little")
    return bytes(data)


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1500
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 20220201
    build_probe()
    book = open(BOOK, "rb").read()
    fields, entries = regions(book)
    rng = random.Random(seed)
    tally = {"read": 0, "refused": 0, "crashed": 0, "hung": 0}
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=0",
               UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1")
    with tempfile.TemporaryDirectory() as work:
        for i in range(count):
            path = os.path.join(work, "Quenta.chm")
            with open(path, "wb") as f:
                f.write(mutate(book, rng, fields, entries))
            try:
                run = subprocess.run([PROBE, path], env=env, timeout=TIMEOUT,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                outcome = {0: "read", 1: "refused"}.get(run.returncode, "crashed")
            except subprocess.TimeoutExpired:
                outcome = "hung"
            tally[outcome] += 1
            if outcome in ("crashed", "hung"):
                keep = os.path.join(BUILD, "damaged-%04d.chm" % i)
                os.replace(path, keep)
                print("book %d %s, kept as %s" % (i, outcome, keep), file=sys.stderr)
    print("books %d (seed %d): read %d, refused %d, crashed %d, hung %d" % (
        count, seed, tally["read"], tally["refused"], tally["crashed"], tally["hung"]))


if __name__ == "__main__":
    main()
