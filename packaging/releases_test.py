#!/usr/bin/env python3
"""The metainfo's releases are the changelog's: each version with its date, newest first.

    releases_test.py METAINFO CHANGELOG
"""
import email.utils
import re
import sys
import xml.etree.ElementTree as ET


def changelog_releases(path):
    releases, version = [], None
    with open(path, encoding="utf-8") as f:
        for line in f:
            head = re.match(r"^\S+ \(([^)]+)\)", line)
            if head:
                version = head.group(1)
            trailer = re.match(r"^ -- .*?>  (.+)$", line.rstrip("\n"))
            if trailer and version:
                date = email.utils.parsedate_to_datetime(trailer.group(1))
                releases.append((version, date.strftime("%Y-%m-%d")))
                version = None
    return releases


def metainfo_releases(path):
    root = ET.parse(path).getroot()
    return [(r.get("version"), r.get("date")) for r in root.iterfind("releases/release")]


def main():
    metainfo, changelog = sys.argv[1:3]
    want, have = changelog_releases(changelog), metainfo_releases(metainfo)
    if not want:
        print(f"{changelog}: no release found")
        return 1
    if have != want:
        print(f"{metainfo}: releases {have}, the changelog has {want}")
        return 1
    print(f"releases as in the changelog: {have}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
