#!/usr/bin/env python3
"""The metainfo's releases are the changelog's: each version with its date, newest first;
and each manual page is dated and versioned as the newest release.

    releases_test.py METAINFO CHANGELOG [MANPAGE...]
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


def man_page_release(path):
    """The date and the version of a manual page's .TH line."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith(".TH "):
                fields = re.findall(r'"([^"]*)"|(\S+)', line[4:])
                fields = [a or b for a, b in fields]
                return fields[2], fields[3].split()[-1]
    return None


def main():
    metainfo, changelog, *man_pages = sys.argv[1:]
    want, have = changelog_releases(changelog), metainfo_releases(metainfo)
    if not want:
        print(f"{changelog}: no release found")
        return 1
    if have != want:
        print(f"{metainfo}: releases {have}, the changelog has {want}")
        return 1
    print(f"releases as in the changelog: {have}")
    newest_version, newest_date = want[0]
    failed = 0
    for page in man_pages:
        got = man_page_release(page)
        if got != (newest_date, newest_version):
            print(f"{page}: .TH gives {got}, the newest release is {(newest_date, newest_version)}")
            failed = 1
    return failed


if __name__ == "__main__":
    sys.exit(main())
