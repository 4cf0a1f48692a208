// Where Help looks for its book: the start folder first, then the installed copy.
#pragma once

#include <QString>
#include <QStringList>

namespace xtal {

// The help book's file name, in every place Help looks.
inline constexpr const char* kHelpBookName = "Quenta.chm";

// The places Help looks for the book, in order: the start folder's Quenta.chm, then
// ../share/xtalplan/Quenta.chm from the folder of the program file, which holds wherever
// the program was installed (or moved) to and in the build tree alike. `programDir` empty:
// the running program's folder.
QStringList helpBookPlaces(const QString& startDir, const QString& programDir = {});

// The first of `places` that is a file, or the empty text when none is.
QString findHelpBook(const QStringList& places);

}  // namespace xtal
