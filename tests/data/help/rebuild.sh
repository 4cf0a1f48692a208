#!/bin/sh
# Rebuilds the committed help fixtures from their sources (needs chmcmd from Debian's fp-utils).
cd "$(dirname "$0")" && chmcmd --no-html-scan fixture.hhp && chmcmd --no-html-scan other.hhp
