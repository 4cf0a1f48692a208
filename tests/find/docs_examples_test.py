#!/usr/bin/env python3
"""Runs the command-line examples of the help pages, the README and the manual page as they
are shown, and compares what the built xtalplan-cli prints with what the page shows.

  docs_examples_test.py CLI REPO_ROOT [REFERENCE_CLI]

An example is a line "$ COMMAND" in a <pre> block of a help page, in an indented block of
the README or in an .EX block of the manual page, and the lines under it up to the next
"$ " or the block's end are what it prints (standard output, then standard error). The
pages line columns up with spaces where the program writes tabs, so runs of blanks compare
as one; a line "..." stands for the rest of the output. The installed example files are
the ones in help/, and the commands run in a scratch folder. An example that shows no
output only shows how a command is written, and is not run.

With REFERENCE_CLI (the host's own build beside a cross build run under an emulator, say),
each example also runs with that program, and standard output, standard error and the exit
status must be the same bytes from both.
"""
import html
import os
import re
import subprocess
import sys
import tempfile

cli, root = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
reference = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
# The window's package and the command line's each install the examples in their own folder.
examples_dirs = ["/usr/share/doc/xtalplan-cli/examples", "/usr/share/doc/xtalplan/examples"]
help_dir = os.path.join(root, "help")


def html_blocks(text):
    for block in re.findall(r"<pre>\n?(.*?)</pre>", text, re.S):
        yield [html.unescape(re.sub(r"<[^>]+>", "", l)) for l in block.split("\n")]


def readme_blocks(text):
    block = []
    for line in text.split("\n") + [""]:
        if line.startswith("    "):
            block.append(line[4:])
        elif line.strip() == "" and block:
            block.append("")
        else:
            if block:
                yield block
            block = []


def man_blocks(text):
    for block in re.findall(r"^\.EX\n(.*?)^\.EE", text, re.S | re.M):
        lines = []
        for l in block.split("\n"):
            l = l.replace("\\-", "-").replace("\\e", "\\").replace("\\(aq", "'")
            l = l.replace("\\&", "")
            lines.append(l)
        yield lines


def examples(blocks):
    for block in blocks:
        current = None
        for line in block:
            if line.startswith("$ "):
                if current:
                    yield current
                current = (line[2:], [])
            elif current is not None:
                current[1].append(line)
        if current:
            yield current


def words(line):
    return " ".join(line.split())


def run(command, work, bin_dir="bin"):
    command = command.replace("build/src/cli/xtalplan-cli", "xtalplan-cli")
    shown_dir = next((d for d in examples_dirs if d in command), examples_dirs[0])
    for d in examples_dirs:
        command = command.replace(d, help_dir)
    env = dict(os.environ, PATH=work + "/" + bin_dir + ":" + os.environ["PATH"], LC_ALL="C")
    p = subprocess.run(["bash", "-c", command], cwd=work, env=env, capture_output=True)
    def lines(data):
        return data.decode("utf-8", "replace").replace(help_dir, shown_dir).split("\n")
    return lines(p.stdout), lines(p.stderr), (p.stdout, p.stderr, p.returncode)


# A terminal interleaves the two streams by timing; the pages write standard error's lines
# (each begins with "xtalplan-cli:") where a terminal shows them. Each stream is compared on
# its own, in its own order.
def matches(shown, got):
    out, err = got[:2]
    shown_err = [l for l in shown if l.startswith("xtalplan-cli:")]
    shown_out = [l for l in shown if not l.startswith("xtalplan-cli:")]
    return same_lines(shown_out, out) and same_lines(shown_err, err)


def same_lines(shown, got):
    shown = [l for l in shown]
    while shown and shown[-1].strip() == "":
        shown.pop()
    got = [l for l in got]
    while got and got[-1].strip() == "":
        got.pop()
    for i, want in enumerate(shown):
        if want.strip() == "...":
            return True
        if i >= len(got) or words(want) != words(got[i]):
            return False
    return len(got) == len(shown)


pages = [(os.path.join(root, "help", name), html_blocks)
         for name in sorted(os.listdir(os.path.join(root, "help"))) if name.endswith(".html")]
pages += [(os.path.join(root, "README.md"), readme_blocks),
          (os.path.join(root, "packaging", "xtalplan-cli.1"), man_blocks)]

failed = 0
count = 0
with tempfile.TemporaryDirectory() as work:
    os.mkdir(work + "/bin")
    os.symlink(cli, work + "/bin/xtalplan-cli")
    if reference:
        os.mkdir(work + "/reference")
        os.symlink(reference, work + "/reference/xtalplan-cli")
    for path, blocks in pages:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for command, shown in examples(blocks(text)):
            if not any(l.strip() for l in shown) and not command.startswith(("printf", "cat >")):
                continue
            count += 1
            got = run(command, work)
            name = "%s: $ %s" % (os.path.relpath(path, root), command)
            # Both programs run in the one folder, so the files an example writes are the
            # same for both (no example appends to a file).
            want = run(command, work, "reference")[2] if reference else got[2]
            if matches(shown, got) and got[2] == want:
                print("ok   " + name)
            elif matches(shown, got):
                failed += 1
                print("FAIL " + name + ": not the same bytes as " + reference)
                print("  got:       %r" % (got[2],))
                print("  reference: %r" % (want,))
            else:
                failed += 1
                print("FAIL " + name)
                print("  shown: " + "\n         ".join(shown))
                print("  got:   " + "\n         ".join(got[1] + got[0]))
print("%d passed, %d failed" % (count - failed, failed))
sys.exit(1 if failed or count == 0 else 0)
