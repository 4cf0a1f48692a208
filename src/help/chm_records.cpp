// The records of a help book: /#SYSTEM, /#WINDOWS with /#STRINGS, the sitemap, stored text.
#include "chm_records.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringView>
#include <algorithm>

namespace xtal {

namespace {

// Longest text taken from /#STRINGS.
constexpr qsizetype kMaxStringBytes = 4096;

// Little-endian, so the bytes 10 01 00 00 give 0x0110. The bound is written as size() - 4, so data
// shorter than four bytes gives a negative limit and even offset 0 is refused.
std::optional<quint32> readU32(const QByteArray& data, qsizetype at) {
    if (at < 0 || at > data.size() - 4) return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// Does no bounds check, unlike readU32: the caller must already know that both bytes at `at` lie
// inside the data, as the loops in stringAt and parseChmSystem do.
quint16 readU16(const QByteArray& data, qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
    return quint16(p[0] | (p[1] << 8));
}

// A NUL-terminated text of the record data (the terminator is optional).
QString recordText(QByteArray value) {
    const qsizetype nul = value.indexOf('\0');
    if (nul >= 0) value.truncate(nul);
    return decodeChmText(value).trimmed();
}

// Offset 0 gives an empty text, which is also what parseChmWindows passes for a field it could not
// read. A text without a terminator ends at the end of the data or after kMaxStringBytes.
QString stringAt(const QByteArray& strings, quint32 offset, bool utf16) {
    if (offset == 0 || offset >= quint64(strings.size())) return {};
    const qsizetype start = qsizetype(offset);
    const qsizetype limit = std::min(strings.size(), start + kMaxStringBytes);
    if (utf16) {
        QString text;
        // Testing at + 1 keeps both bytes of the unit below the limit; an odd last byte is
        // dropped.
        for (qsizetype at = start; at + 1 < limit; at += 2) {
            const quint16 unit = readU16(strings, at);
            if (unit == 0) break;
            text.append(QChar(unit));
        }
        return text.trimmed();
    }
    qsizetype end = start;
    while (end < limit && strings.at(end) != '\0') ++end;
    return decodeChmText(strings.mid(start, end - start)).trimmed();
}

// One pass from left to right, never reading its own output again: "&amp;lt;" becomes "&lt;" and
// not "<".
QString decodeEntities(const QString& text) {
    if (!text.contains(QLatin1Char('&'))) return text;
    static const QHash<QString, QChar> named = {
        {QStringLiteral("amp"), QLatin1Char('&')},   {QStringLiteral("lt"), QLatin1Char('<')},
        {QStringLiteral("gt"), QLatin1Char('>')},    {QStringLiteral("quot"), QLatin1Char('"')},
        {QStringLiteral("apos"), QLatin1Char('\'')}, {QStringLiteral("nbsp"), QChar(0xA0)},
    };
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        const qsizetype semi = c == QLatin1Char('&') ? text.indexOf(QLatin1Char(';'), i + 1) : -1;
        // The longest useful reference, "&#x10FFFF;", has its semicolon 9 places after the
        // ampersand. One further than 10 away belongs to other text, so the ampersand is copied as
        // it is.
        if (semi < 0 || semi - i > 10) {
            out.append(c);
            ++i;
            continue;
        }
        const QString entity = text.mid(i + 1, semi - i - 1);
        bool ok = false;
        uint code = 0;
        if (entity.startsWith(QLatin1Char('#'))) {
            const bool hex = entity.startsWith(QLatin1String("#x"), Qt::CaseInsensitive);
            code = entity.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        } else if (const auto it = named.constFind(entity.toLower()); it != named.constEnd()) {
            out.append(*it);
            i = semi + 1;
            continue;
        }
        // Zero, surrogates and values past the Unicode range stay as written. A code above 0xFFFF
        // becomes two QChars through fromUcs4.
        if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
            const char32_t cp = code;
            out.append(QString::fromUcs4(&cp, 1));
            i = semi + 1;
            continue;
        }
        // Only the ampersand is copied, so a real reference behind it still gets its turn: in "a &
        // b &lt;" the first ampersand finds the far semicolon, fails as " b &lt", and the second
        // is then decoded.
        out.append(c);
        ++i;
    }
    return out;
}

}  // namespace

QString decodeChmText(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    // decoderForHtml also answers UTF-8 when it finds no charset at all. Both cases go on to the
    // checked decoding below, so bytes that are not valid UTF-8 can still fall back to
    // Windows-1252.
    if (QStringDecoder declared = QStringDecoder::decoderForHtml(bytes);
        declared.isValid() && qstrcmp(declared.name(), "UTF-8") != 0)
        return declared(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    // Qt has this decoder only when its build or platform supplies one. Latin-1 accepts every
    // byte, so the last step cannot fail, though it reads 0x80 to 0x9F as control characters.
    if (QStringDecoder windows1252("windows-1252"); windows1252.isValid())
        return windows1252(bytes);
    return QString::fromLatin1(bytes);
}

ChmSystemInfo parseChmSystem(const QByteArray& data) {
    ChmSystemInfo info;
    // A version word, then records of code, length and data to the end.
    qsizetype pos = 4;
    while (pos <= data.size() - 4) {
        const quint16 code = readU16(data, pos);
        const quint16 length = readU16(data, pos + 2);
        pos += 4;
        // The length is compared with what remains after the record's own header, so mid() below
        // returns exactly `length` bytes.
        if (length > data.size() - pos) break;
        const QByteArray value = data.mid(pos, length);
        // Moves on before the code is looked at, so records of other codes are skipped whole.
        pos += length;
        QString* field = nullptr;
        switch (code) {
            case 0:
                field = &info.contentsFile;
                break;
            case 2:
                field = &info.defaultTopic;
                break;
            case 3:
                field = &info.title;
                break;
            case 5:
                field = &info.defaultWindow;
                break;
            default:
                break;
        }
        // The first record with a non-empty text wins; an empty one leaves the field open for a
        // later record of the same code.
        if (field && field->isEmpty()) *field = recordText(value);
    }
    return info;
}

std::optional<ChmWindowInfo> parseChmWindows(const QByteArray& windows, const QByteArray& strings,
                                             const QString& wanted) {
    // Offsets in one window definition, each a DWORD offset into /#STRINGS.
    constexpr qsizetype kName = 0x08, kTitle = 0x14, kContents = 0x60, kDefault = 0x68,
                        kHome = 0x6C, kMinEntry = 0x70;
    const auto count = readU32(windows, 0);
    const auto entrySize = readU32(windows, 4);
    // The lower limit makes room for the last field read, four bytes at 0x6C, and also rules out a
    // division by zero below.
    if (!count || !entrySize || *entrySize < kMinEntry || *entrySize > 0x10000) return std::nullopt;
    const qsizetype present = (windows.size() - 8) / qsizetype(*entrySize);
    // The stated count is held to the definitions really there: 232 bytes with entries of 0x70
    // hold (232 - 8) / 112 = 2, even if the count says 1000.
    const qsizetype entries = std::min<qsizetype>(qsizetype(*count), present);
    std::optional<ChmWindowInfo> first;
    for (qsizetype i = 0; i < entries; ++i) {
        const qsizetype base = 8 + i * qsizetype(*entrySize);
        // One flag in each definition selects UTF-16 or byte texts for all five of its fields.
        const bool utf16 = readU32(windows, base + 4).value_or(0) != 0;
        auto text = [&](qsizetype offset) {
            return stringAt(strings, readU32(windows, base + offset).value_or(0), utf16);
        };
        ChmWindowInfo window{text(kName), text(kTitle), text(kContents), text(kDefault),
                             text(kHome)};
        if (!wanted.isEmpty() && window.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return window;
        if (!first) first = std::move(window);
    }
    return first;
}

// A single forward scan over the tags that holds at most one pending item. Params fill it, and the
// next object or list tag, or the end of the text, hands it to finishItem; text between tags is
// ignored.
QList<ChmContentsEntry> parseChmContents(const QString& hhc) {
    QList<ChmContentsEntry> entries;
    int listDepth = 0;
    bool inItem = false;
    QString name;
    QString local;
    auto finishItem = [&] {
        // Items in the outermost list have listDepth 1 and so depth 0; items outside any list get
        // 0 too. An item with only a page shows the page as its name.
        if (inItem && (!name.isEmpty() || !local.isEmpty()) && entries.size() < kMaxContentsEntries)
            entries.append({std::max(0, listDepth - 1), name.isEmpty() ? local : name, local});
        inItem = false;
    };
    const qsizetype n = hhc.size();
    qsizetype i = 0;
    while ((i = hhc.indexOf(QLatin1Char('<'), i)) >= 0) {
        if (QStringView(hhc).mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = hhc.indexOf(QLatin1String("-->"), i + 4);
            if (end < 0) break;
            i = end + 3;
            continue;
        }
        qsizetype p = i + 1;
        const bool closing = p < n && hhc.at(p) == QLatin1Char('/');
        if (closing) ++p;
        const qsizetype nameStart = p;
        while (p < n && hhc.at(p).isLetterOrNumber()) ++p;
        const QString tag = hhc.mid(nameStart, p - nameStart).toLower();
        QHash<QString, QString> attributes;
        while (p < n) {
            const QChar c = hhc.at(p);
            if (c == QLatin1Char('>')) {
                ++p;
                break;
            }
            if (c.isSpace() || c == QLatin1Char('/')) {
                ++p;
                continue;
            }
            const qsizetype attrStart = p;
            while (p < n && !hhc.at(p).isSpace() && hhc.at(p) != QLatin1Char('=') &&
                   hhc.at(p) != QLatin1Char('>'))
                ++p;
            const QString attr = hhc.mid(attrStart, p - attrStart).toLower();
            while (p < n && hhc.at(p).isSpace()) ++p;
            QString value;
            if (p < n && hhc.at(p) == QLatin1Char('=')) {
                ++p;
                while (p < n && hhc.at(p).isSpace()) ++p;
                // Inside quotes, spaces and ">" belong to the value. A quote that never closes
                // takes the rest of the text.
                if (p < n && (hhc.at(p) == QLatin1Char('"') || hhc.at(p) == QLatin1Char('\''))) {
                    const QChar quote = hhc.at(p);
                    qsizetype end = hhc.indexOf(quote, p + 1);
                    if (end < 0) end = n;
                    value = hhc.mid(p + 1, end - p - 1);
                    p = std::min(end + 1, n);
                } else {
                    const qsizetype valueStart = p;
                    while (p < n && !hhc.at(p).isSpace() && hhc.at(p) != QLatin1Char('>')) ++p;
                    value = hhc.mid(valueStart, p - valueStart);
                }
            }
            if (attr.isEmpty()) {
                ++p;  // a stray quote or equals sign: step over it
                continue;
            }
            // Entities are decoded only after the value has been cut out, so an "&quot;" or "&gt;"
            // in it cannot end the value or the tag. The first of two equal attributes counts.
            if (!attributes.contains(attr)) attributes.insert(attr, decodeEntities(value));
        }
        i = p;
        if (tag == QLatin1String("ul")) {
            if (!closing) {
                // Must come before the depth changes: an unclosed item belongs to the list around
                // it, not to the one opening here.
                finishItem();
                ++listDepth;
            } else if (listDepth > 0) {
                finishItem();
                --listDepth;
            }
        } else if (tag == QLatin1String("object")) {
            finishItem();
            if (!closing) {
                // Objects of another type leave inItem false, so their params are ignored.
                inItem = attributes.value(QStringLiteral("type"))
                             .compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive) == 0;
                name.clear();
                local.clear();
            }
        } else if (tag == QLatin1String("param") && inItem) {
            const QString key = attributes.value(QStringLiteral("name")).trimmed().toLower();
            const QString value = attributes.value(QStringLiteral("value")).trimmed();
            // An item may repeat these params; the first non-empty value of each is kept.
            if (key == QLatin1String("name") && name.isEmpty()) name = value;
            if (key == QLatin1String("local") && local.isEmpty()) local = value;
        }
    }
    finishItem();
    return entries;
}

}  // namespace xtal
