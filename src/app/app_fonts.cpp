// The faces the window and the printout name, made available to Qt.
#include "app_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QString>

namespace xtal {

void registerFonts() {
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) return;
    for (const char* file :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        const QString path = QString::fromLatin1(file);
        if (QFile::exists(path)) QFontDatabase::addApplicationFont(path);
    }
}

}  // namespace xtal
