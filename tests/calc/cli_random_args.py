#!/usr/bin/env python3
"""Random argument lists against xtalplan-cli: no crash, no hang, no stray exit code.

    cli_random_args.py CLI [--count N] [--seed S] [--timeout SECONDS]

Each run draws an argument list from the options, hostile values (control characters,
broken UTF-8, long texts, separators of every kind, numbers at the edges), lists on files
and on standard input (also streams that go on for ever after their empty line), and
sometimes a standard output that cannot be written. Every run must end within the timeout
with the exit status 0, 1 or 2; standard error must hold no sanitizer report, no control
character but the line ends, only UTF-8, and no line longer than a shortened message; a
status of 1 or 2 must come with a message, 2 with the pointer to --help. Prints the seed and
the count of each outcome; exits 1 on the first failing run, printing its arguments.
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

NUMBERS = ["36.83333", "12", "430", "450", "-36.8", "+.5", ".", "-.", "1e", "1e309", "1e-5000",
           "1e4999", "0", "-0", "1E15", "442", "145.5", "36,83333", "12,5", "9,12,18", "9;12",
           "10,7;45", "  430  ", "", " ", "0x10", "1.5.", "nan", "inf", "١٢"]
SEPARATORS = [".", ",", ";", "'", "٫", "·", "0", "7", "+", "-", "e", "E", " ", "\t", "\n", "\r",
              "\x1b", "\x7f", "\u0085", "\u00a0", "\u2028", "ab", "", "\udcc0\udcae", "\udcff"]
OPTIONS = ["-m", "--multiplier", "-l", "--lower", "-u", "--upper", "-a", "--show-all",
           "--decimal-separator", "-f", "--file", "--find", "-t", "--tolerance", "--format",
           "--if", "--shift", "--header", "-h", "--help", "-V", "--version", "--", "-x", "--bogus",
           "--show-all=1", "-am12", "-m12"]
FORMATS = ["tsv", "csv", "json", "xml", ""]

# A line of standard error quotes at most two texts (a context and a message), each shortened
# to 200 characters of at most 6 bytes as shown ("\u0085"), with its marker.
MAX_LINE = 2 * (200 * 6 + 40) + 100


def hostile_text(rng):
    kind = rng.randrange(6)
    if kind == 0:
        return "".join(chr(rng.randrange(1, 0x20)) for _ in range(rng.randrange(1, 12)))
    if kind == 1:  # bytes that are no UTF-8, passed through as surrogate escapes
        return os.fsdecode(bytes(rng.randrange(0x80, 0x100) for _ in range(rng.randrange(1, 8))))
    if kind == 2:
        return rng.choice("7\x1b\u20ac") * rng.choice([199, 200, 201, 5000, 40000])
    if kind == 3:
        return "\x1b[2J\x07" + rng.choice(NUMBERS)
    if kind == 4:
        return rng.choice(NUMBERS) + rng.choice(["\t", "\n", "x", "\u202e"])
    return "".join(chr(rng.randrange(0x20, 0x3000)) for _ in range(rng.randrange(1, 30)))


def write_lists(folder):
    lists = {
        "good": b"36.83333\r\n12.5\r\n37.2\r\n",
        "empty-line": b"36.83333\n\n37.2\n",
        "bad": b"36.83333\n\x1b[2J\x07\x00\x9b\x81bad\n",
        "ctrl-z": b"36.8\x1a37.2\n",
        "empty": b"",
        "binary": bytes(range(256)) * 4,
        "megabyte": b"36.8\n" + b"7" * (1 << 20) + b"\n",
        "comma": b"36,83333\n37,2\n",
        "box": b"37.5\n36.83333\n36.8334\n12\n",
    }
    paths = {}
    for name, data in lists.items():
        paths[name] = os.path.join(folder, name + ".txt")
        with open(paths[name], "wb") as f:
            f.write(data)
    paths["folder"] = folder
    paths["missing"] = os.path.join(folder, "missing.txt")
    paths["no-folder"] = os.path.join(folder, "no", "l.txt")
    paths["dev-null"] = "/dev/null"
    paths["dev-zero"] = "/dev/zero"
    return paths


def draw(rng, paths):
    args = []
    stdin = None  # bytes, "endless" or None (/dev/null)
    for _ in range(rng.randrange(0, 8)):
        r = rng.random()
        if r < 0.45:
            opt = rng.choice(OPTIONS)
            args.append(opt)
            if opt in ("--decimal-separator",):
                args.append(rng.choice(SEPARATORS))
            elif opt in ("-f", "--file"):
                if rng.random() < 0.3:
                    args.append("-")
                    stdin = rng.choice([b"36.83333\n\n37.2\n", b"36.8\n" * 1000, b"x\n", b"",
                                        b"\x1b]0;t\x07\n", "endless", "endless"])
                else:
                    args.append(rng.choice(list(paths.values())))
            elif opt == "--format":
                args.append(rng.choice(FORMATS))
            elif opt in ("-m", "--multiplier", "-l", "--lower", "-u", "--upper", "--find", "-t",
                         "--tolerance", "--if", "--shift") and rng.random() < 0.9:
                args.append(rng.choice(NUMBERS) if rng.random() < 0.7 else hostile_text(rng))
        elif r < 0.8:
            args.append(rng.choice(NUMBERS))
        else:
            args.append(hostile_text(rng))
    return args, stdin


def check_stderr(err, code):
    if re.search(rb"Sanitizer|runtime error:", err):
        return "sanitizer report"
    if re.search(rb"[\x00-\x09\x0b-\x1f\x7f]", err):
        return "control character on stderr"
    try:
        err.decode("utf-8")
    except UnicodeDecodeError:
        return "stderr is no UTF-8"
    if any(len(line) > MAX_LINE for line in err.split(b"\n")):
        return "stderr line too long"
    if code in (1, 2) and not err.startswith(b"xtalplan-cli: "):
        return "no message"
    if code == 2 and not err.endswith(b"Try 'xtalplan-cli --help'.\n"):
        return "usage error without the pointer to --help"
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cli")
    ap.add_argument("--count", type=int, default=2000)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--timeout", type=float, default=30)
    a = ap.parse_args()
    seed = a.seed if a.seed is not None else random.SystemRandom().randrange(1 << 32)
    rng = random.Random(seed)
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:abort_on_error=0",
               UBSAN_OPTIONS="print_stacktrace=1", LC_ALL="C.UTF-8")
    counts = {}
    with tempfile.TemporaryDirectory() as folder:
        paths = write_lists(folder)
        for i in range(a.count):
            args, stdin = draw(rng, paths)
            if stdin == "endless" and "--find" in args:
                # The finder reads a box to its end: an endless one never ends, by design.
                stdin = b"36.83333\n\n37.2\n"
            full = rng.random() < 0.05
            argv = [a.cli] + [os.fsencode(x) for x in args]
            out = open("/dev/full", "wb") if full else subprocess.PIPE
            try:
                if stdin == "endless":
                    # A producer that goes on for ever after the list's empty line.
                    prod = subprocess.Popen(["sh", "-c", "printf '36.83333\\n\\n'; exec yes 36.8"],
                                            stdout=subprocess.PIPE)
                    p = subprocess.run(argv, stdin=prod.stdout, stdout=out, stderr=subprocess.PIPE,
                                       env=env, timeout=a.timeout)
                    prod.stdout.close()
                    prod.kill()
                    prod.wait()
                else:
                    p = subprocess.run(argv, input=stdin if isinstance(stdin, bytes) else b"",
                                       stdout=out, stderr=subprocess.PIPE, env=env,
                                       timeout=a.timeout)
            except subprocess.TimeoutExpired:
                print(f"FAIL run {i} (seed {seed}): hang: {args!r} stdin={str(stdin)[:40]}")
                return 1
            finally:
                if full:
                    out.close()
            fault = None
            if p.returncode not in (0, 1, 2):
                fault = f"exit status {p.returncode}"
            else:
                fault = check_stderr(p.stderr, p.returncode)
            if fault:
                print(f"FAIL run {i} (seed {seed}): {fault}: {[x[:80] for x in args]!r} "
                      f"stdin={str(stdin)[:40]} stdout={'/dev/full' if full else 'pipe'}")
                sys.stdout.buffer.write(p.stderr[-2000:] + b"\n")
                return 1
            key = f"exit {p.returncode}" + (" (stdout /dev/full)" if full else "")
            counts[key] = counts.get(key, 0) + 1
            if stdin == "endless":
                counts["endless stdin"] = counts.get("endless stdin", 0) + 1
    print(f"seed {seed}: {a.count} runs, " + ", ".join(f"{k}: {v}" for k, v in sorted(counts.items())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
