#!/usr/bin/env python3
"""Writes a crystal list of N realistic lines (5 to 150 MHz, 1 to 6 decimals) to stdout."""
import random
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
rng = random.Random(20261215)
out = sys.stdout
lines = []
for _ in range(n):
    lines.append("%.*f\r\n" % (rng.randint(1, 6), rng.uniform(5.0, 150.0)))
out.write("".join(lines))
