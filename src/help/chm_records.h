// The records of a help book that say how to show it: /#SYSTEM, /#WINDOWS with /#STRINGS, the
// sitemap contents file, and the decoding of stored text.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace xtal {

// What the /#SYSTEM object of a CHM file says about the book. Empty texts where it is silent.
struct ChmSystemInfo {
    QString contentsFile;   // record 0
    QString defaultTopic;   // record 2
    QString title;          // record 3
    QString defaultWindow;  // record 5
};

// Reads the records of a /#SYSTEM object. A record that runs past the end of the data ends the
// reading; the records before it still count.
ChmSystemInfo parseChmSystem(const QByteArray& data);

// One window definition of the /#WINDOWS object, its texts looked up in /#STRINGS.
struct ChmWindowInfo {
    QString name;
    QString title;
    QString contentsFile;
    QString defaultFile;
    QString homeFile;
};

// The definition named `wanted` (any case), or the first one when `wanted` is empty or absent.
std::optional<ChmWindowInfo> parseChmWindows(const QByteArray& windows, const QByteArray& strings,
                                             const QString& wanted);

// One line of a table of contents: its nesting depth (0 = top), its text and the page it names
// (empty for a heading without a page).
struct ChmContentsEntry {
    int depth = 0;
    QString name;
    QString local;

    bool operator==(const ChmContentsEntry&) const = default;
};

// Reads a sitemap (.hhc) file: nested <UL> lists of <OBJECT type="text/sitemap"> items. Tolerates
// the loose HTML these files are written in (unclosed items, stray list ends, any case). A table
// longer than kMaxContentsEntries is cut.
QList<ChmContentsEntry> parseChmContents(const QString& hhc);
// The tree is for people, and a hostile file could otherwise make it as large as memory allows.
inline constexpr int kMaxContentsEntries = 100000;

// Turns bytes stored in a CHM into text: a charset the HTML declares, else UTF-8 when the bytes
// are valid UTF-8, else Windows-1252 (what most help authoring tools wrote).
QString decodeChmText(const QByteArray& bytes);

}  // namespace xtal
