// Where Help looks for its book.
#include "help_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace xtal {

QStringList helpBookPlaces(const QString& startDir, const QString& programDir) {
    const QString book = QLatin1String(kHelpBookName);
    const QString binDir =
        programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
    // The start folder's name as the user sees it, with the book appended by plain
    // concatenation; the installed copy's path cleaned of its "..".
    QStringList places{startDir + QDir::separator() + book};
    const QString installed =
        QDir::cleanPath(binDir + QStringLiteral("/../share/xtalplan/") + book);
    places << QDir::toNativeSeparators(installed);
    return places;
}

QString findHelpBook(const QStringList& places) {
    for (const QString& place : places) {
        if (QFileInfo(place).isFile()) return place;
    }
    return {};
}

}  // namespace xtal
