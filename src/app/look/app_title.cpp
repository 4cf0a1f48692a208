// The application title rule.
#include "app_title.h"

#include <QCoreApplication>

namespace xtal {

QString applicationTitleFromPath(const QString& programPath) {
    QString name = programPath.mid(programPath.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype stop = name.indexOf(QLatin1Char('.'));
    if (stop >= 0) name.truncate(stop);
    if (name.isEmpty()) return name;
    // The first character stays as it is; the first character may take two UTF-16 units.
    const qsizetype first =
        (name.size() > 1 && name[0].isHighSurrogate() && name[1].isLowSurrogate()) ? 2 : 1;
    return name.left(first) + name.mid(first).toLower();
}

QString applicationTitle() {
    static const QString title = applicationTitleFromPath(QCoreApplication::applicationFilePath());
    return title;
}

}  // namespace xtal
