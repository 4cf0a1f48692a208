// The faces the window and the printout name, made available to Qt, and their line metrics.
#include "app_fonts.h"

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <cmath>

namespace xtal {

namespace {

// A face's Windows figures in its own design units.
struct WinFigures {
    int ascent = 0;
    int descent = 0;
    int unitsPerEm = 0;
};

int bigEndian16(const QByteArray& table, int at) {
    return (static_cast<unsigned char>(table[at]) << 8) | static_cast<unsigned char>(table[at + 1]);
}

// Read once per face and style: printing a long table measures tens of thousands of texts.
WinFigures winFigures(const QFont& font) {
    static QHash<QString, WinFigures> known;
    const QString key = font.family() + QLatin1Char('/') + QString::number(font.bold()) +
                        QString::number(font.italic());
    if (auto it = known.constFind(key); it != known.constEnd()) return *it;
    WinFigures f;
    QFont probe(font);
    probe.setPixelSize(100);
    const QRawFont raw = QRawFont::fromFont(probe);
    const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
    // usWinAscent and usWinDescent: unsigned 16-bit figures at bytes 74 and 76.
    if (os2.size() >= 78 && raw.unitsPerEm() > 0)
        f = {bigEndian16(os2, 74), bigEndian16(os2, 76), static_cast<int>(raw.unitsPerEm())};
    known.insert(key, f);
    return f;
}

}  // namespace

QFont tahomaFont(int pixelSize) {
    QFont f(QStringLiteral("Tahoma"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    return f;
}

void registerFonts() {
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) return;
    for (const char* file :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        const QString path = QString::fromLatin1(file);
        if (QFile::exists(path)) QFontDatabase::addApplicationFont(path);
    }
}

LineMetrics windowsLineMetrics(const QFont& font) {
    const WinFigures f = winFigures(font);
    const int em = font.pixelSize();
    if (f.unitsPerEm <= 0 || em <= 0 || f.ascent + f.descent <= 0) {
        const QFontMetrics m(font);
        return {m.ascent(), m.descent()};
    }
    const auto scaled = [&](int units) {
        return static_cast<int>(std::lround(static_cast<double>(units) * em / f.unitsPerEm));
    };
    return {scaled(f.ascent), scaled(f.descent)};
}

int textDrop(const QFont& font) {
    return std::max(0, windowsLineMetrics(font).ascent - QFontMetrics(font).ascent());
}

}  // namespace xtal
