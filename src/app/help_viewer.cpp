// The help window: CHM objects read with chmlib, shown in a QTextBrowser beside a contents tree.
#include "help_viewer.h"

#include <chm_lib.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStringDecoder>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <functional>
#include <utility>

namespace xtal {

namespace {

// Pages shown in the browser carry this scheme, so that Qt resolves relative links, images and
// stylesheets against the page's folder inside the file.
const QString kScheme = QStringLiteral("chm");

// A table of contents longer than this is cut: the tree is for people, and a hostile file could
// otherwise make it as large as memory allows.
constexpr int kMaxContentsEntries = 100000;
// Object paths listed when the file names no page of its own and one has to be guessed.
constexpr int kMaxListedObjects = 20000;
// Pages tried in turn when looking for the one to show first.
constexpr int kMaxTopicGuesses = 64;
// Longest text taken from /#STRINGS.
constexpr qsizetype kMaxStringBytes = 4096;

QPointer<HelpViewer> s_window;

std::optional<quint32> readU32(const QByteArray& data, qsizetype at) {
    if (at < 0 || at > data.size() - 4) return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(data.constData() + at);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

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

QString stringAt(const QByteArray& strings, quint32 offset, bool utf16) {
    if (offset == 0 || offset >= quint64(strings.size())) return {};
    const qsizetype start = qsizetype(offset);
    const qsizetype limit = std::min(strings.size(), start + kMaxStringBytes);
    if (utf16) {
        QString text;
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
        if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
            const char32_t cp = code;
            out.append(QString::fromUcs4(&cp, 1));
            i = semi + 1;
            continue;
        }
        out.append(c);
        ++i;
    }
    return out;
}

// Removes "." and ".." segments and doubled slashes; a ".." above the top is dropped.
QString normalizeObjectPath(QString path) {
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList kept;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!kept.isEmpty()) kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    return QLatin1Char('/') + kept.join(QLatin1Char('/'));
}

QString folderOf(const QString& objectPath) {
    const qsizetype slash = objectPath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral("/") : objectPath.left(slash + 1);
}

QUrl pageUrl(const QString& objectPath, const QString& fragment) {
    QUrl url;
    url.setScheme(kScheme);
    url.setPath(objectPath, QUrl::DecodedMode);
    if (!fragment.isEmpty()) url.setFragment(fragment, QUrl::DecodedMode);
    return url;
}

// A topic as help files write it ("pages/a.htm#x", "\\a.htm", "ms-its:x.chm::/a.htm"), seen
// from the object `base`, as a page URL; empty when it leads outside the file.
QUrl topicUrl(const QString& topic, const QString& base) {
    QString text = topic.trimmed();
    if (text.isEmpty()) return {};
    QString fragment;
    // A colon before any slash means a scheme ("ms-its:", "mk:@MSITStore:"), which QUrl splits.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    qsizetype slash = 0;
    while (slash < text.size() && text.at(slash) != QLatin1Char('/') &&
           text.at(slash) != QLatin1Char('\\'))
        ++slash;
    if (colon > 0 && colon < slash) {
        const QUrl link(text);
        const auto path = HelpViewer::objectPathForLink(link, base);
        return path ? pageUrl(*path, link.fragment(QUrl::FullyDecoded)) : QUrl();
    }
    if (const qsizetype hash = text.indexOf(QLatin1Char('#')); hash >= 0) {
        fragment = text.mid(hash + 1);
        text.truncate(hash);
    }
    if (text.isEmpty()) return {};
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!text.startsWith(QLatin1Char('/'))) text.prepend(folderOf(base));
    return pageUrl(normalizeObjectPath(text), fragment);
}

bool isExternalScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto") || scheme == QLatin1String("ftp");
}

// ---------------------------------------------------------------------------------------------
// Container check
//
// chmlib trusts the file's structures: a damaged directory chunk makes it read past its buffers
// or loop forever, bad compression parameters make it divide by zero or decompress with no
// decoder, and block bounds it does not check overflow its buffers. Before chmlib sees a file,
// its header, directory and compression tables are checked here against the same limits.

// Little-endian reads from the mapped file that fail past its end.
class FileBytes {
public:
    FileBytes(const uchar* data, quint64 size) : data_(data), size_(size) {}
    quint64 size() const { return size_; }
    bool has(quint64 at, quint64 count) const { return at <= size_ && count <= size_ - at; }
    const uchar* at(quint64 offset) const { return data_ + offset; }
    std::optional<quint32> u32(quint64 at) const {
        if (!has(at, 4)) return std::nullopt;
        return qFromLittleEndian<quint32>(data_ + at);
    }
    std::optional<qint32> s32(quint64 at) const {
        if (!has(at, 4)) return std::nullopt;
        return qFromLittleEndian<qint32>(data_ + at);
    }
    std::optional<quint64> u64(quint64 at) const {
        if (!has(at, 8)) return std::nullopt;
        return qFromLittleEndian<quint64>(data_ + at);
    }

private:
    const uchar* data_;
    quint64 size_;
};

constexpr quint32 kMaxPathLength = CHM_MAX_PATHLEN;
constexpr quint64 kItspHeaderLength = 0x54;
constexpr quint32 kLeafHeaderLength = 0x14;
constexpr quint32 kIndexHeaderLength = 0x08;
// chmlib reads a compressed block into a buffer this much larger than the block.
constexpr quint64 kCompressedSlack = 6144;

// A directory integer: 7-bit groups, most significant first, high bit set on all but the last.
std::optional<quint64> readEncInt(const uchar* chunk, quint32 length, quint32& pos) {
    quint64 value = 0;
    for (int bytes = 0; pos < length && bytes < 10; ++bytes) {
        const uchar b = chunk[pos++];
        value = (value << 7) | (b & 0x7F);
        if (b < 0x80) return value;
    }
    return std::nullopt;
}

struct DirectoryEntry {
    QByteArray name;
    quint64 space = 0;
    quint64 start = 0;
    quint64 length = 0;
};

enum class ChunkKind { Other, Leaf, Index };

struct Chunk {
    ChunkKind kind = ChunkKind::Other;
    qint32 next = -1;       // leaf chain
    QList<qint32> targets;  // chunks an index chunk points to
};

// Parses one directory chunk the way chmlib walks it; false when any read would leave the chunk.
bool checkChunk(const uchar* chunk, quint32 length, Chunk& out, QList<DirectoryEntry>& entries) {
    const bool leaf = memcmp(chunk, "PMGL", 4) == 0;
    const bool index = memcmp(chunk, "PMGI", 4) == 0;
    if (!leaf && !index) return true;  // chmlib gives up on such a chunk
    out.kind = leaf ? ChunkKind::Leaf : ChunkKind::Index;
    const quint32 header = leaf ? kLeafHeaderLength : kIndexHeaderLength;
    const quint32 freeSpace = qFromLittleEndian<quint32>(chunk + 4);
    if (freeSpace > length - header) return false;
    if (leaf) out.next = qFromLittleEndian<qint32>(chunk + 0x10);
    const quint32 end = length - freeSpace;
    quint32 pos = header;
    while (pos < end) {
        const auto nameLength = readEncInt(chunk, length, pos);
        if (!nameLength) return false;
        if (*nameLength > kMaxPathLength) break;  // chmlib stops reading the chunk here
        if (*nameLength > length - pos) return false;
        QByteArray name(reinterpret_cast<const char*>(chunk + pos), qsizetype(*nameLength));
        if (const qsizetype nul = name.indexOf('\0'); nul >= 0) name.truncate(nul);
        pos += quint32(*nameLength);
        if (leaf) {
            const auto space = readEncInt(chunk, length, pos);
            const auto start = readEncInt(chunk, length, pos);
            const auto size = readEncInt(chunk, length, pos);
            if (!space || !start || !size) return false;
            entries.append({name, *space, *start, *size});
        } else {
            const auto target = readEncInt(chunk, length, pos);
            if (!target) return false;
            out.targets.append(qint32(quint32(*target)));
        }
    }
    return true;
}

// The extent of the compressed space that can be read safely, or nullopt for a file chmlib must
// not open. 0 when the file has no usable compressed space.
std::optional<quint64> checkContainer(const FileBytes& file) {
    // File header.
    if (!file.has(0, 0x60) || memcmp(file.at(0), "ITSF", 4) != 0) return std::nullopt;
    const qint32 version = *file.s32(4);
    const qint32 headerLength = *file.s32(8);
    if (!((version == 2 && headerLength >= 0x58) || (version == 3 && headerLength >= 0x60)))
        return std::nullopt;
    // Header section 0 records the full file length: a shorter file was cut off.
    const quint64 section0 = *file.u64(0x38);
    if (!file.has(section0, 0x10)) return std::nullopt;
    if (*file.u32(section0) == 0x01FE && *file.u64(section0 + 8) > file.size()) return std::nullopt;
    const quint64 dirOffset = *file.u64(0x48);
    const quint64 dirLength = *file.u64(0x50);
    if (dirLength > file.size()) return std::nullopt;
    const quint64 dataOffset = version == 3 ? *file.u64(0x58) : dirOffset + dirLength;

    // Directory header.
    if (!file.has(dirOffset, kItspHeaderLength) || memcmp(file.at(dirOffset), "ITSP", 4) != 0 ||
        *file.s32(dirOffset + 4) != 1 || *file.s32(dirOffset + 8) != qint32(kItspHeaderLength))
        return std::nullopt;
    const quint32 chunkLength = *file.u32(dirOffset + 0x10);
    const qint32 indexRoot = *file.s32(dirOffset + 0x1C);
    const qint32 indexHead = *file.s32(dirOffset + 0x20);
    if (chunkLength < 0x40 || chunkLength > 0x100000) return std::nullopt;
    const quint64 chunksStart = dirOffset + kItspHeaderLength;
    if (dirLength < kItspHeaderLength || !file.has(chunksStart, 0)) return std::nullopt;
    const quint64 chunkCount = std::min((dirLength - kItspHeaderLength) / chunkLength,
                                        (file.size() - chunksStart) / chunkLength);
    // Every chunk reference must stay inside the directory: chmlib reads wherever it points.
    auto validRef = [&](qint32 ref) {
        return ref == -1 || (ref >= 0 && quint64(ref) < chunkCount);
    };

    QList<Chunk> chunks(static_cast<qsizetype>(chunkCount));
    QList<DirectoryEntry> entries;
    for (quint64 k = 0; k < chunkCount; ++k) {
        Chunk& chunk = chunks[qsizetype(k)];
        if (!checkChunk(file.at(chunksStart + k * chunkLength), chunkLength, chunk, entries))
            return std::nullopt;
        if (!validRef(chunk.next)) return std::nullopt;
        for (const qint32 target : std::as_const(chunk.targets))
            if (!validRef(target)) return std::nullopt;
    }
    if (!validRef(indexHead) || (indexRoot > -1 && !validRef(indexRoot))) return std::nullopt;

    // The leaf chain that listing follows must end.
    QList<bool> seen(qsizetype(chunkCount), false);
    for (qint32 k = indexHead; k != -1 && chunks[k].kind == ChunkKind::Leaf; k = chunks[k].next) {
        if (seen[k]) return std::nullopt;
        seen[k] = true;
    }
    // The index tree that lookups descend must hold no cycle.
    const qint32 root = indexRoot <= -1 ? indexHead : indexRoot;
    if (root != -1 && chunks[root].kind == ChunkKind::Index) {
        enum : char { New, Open, Done };
        QList<char> state(qsizetype(chunkCount), New);
        QList<std::pair<qint32, qsizetype>> stack{{root, 0}};
        state[root] = Open;
        while (!stack.isEmpty()) {
            auto& [node, nextTarget] = stack.last();
            if (nextTarget == chunks[node].targets.size()) {
                state[node] = Done;
                stack.removeLast();
                continue;
            }
            const qint32 target = chunks[node].targets[nextTarget++];
            if (target == -1 || chunks[target].kind != ChunkKind::Index) continue;
            if (state[target] == Open) return std::nullopt;
            if (state[target] == New) {
                state[target] = Open;
                stack.append({target, 0});
            }
        }
    }

    // Compression tables.
    const char* const names[] = {
        "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/"
        "InstanceData/ResetTable",
        "::DataSpace/Storage/MSCompressed/Content", "::DataSpace/Storage/MSCompressed/ControlData"};
    std::optional<DirectoryEntry> found[3];
    for (const DirectoryEntry& entry : std::as_const(entries)) {
        for (int i = 0; i < 3; ++i) {
            if (qstricmp(entry.name.constData(), names[i]) != 0) continue;
            // Two tables of one kind: which one chmlib would use is luck.
            if (found[i]) return std::nullopt;
            found[i] = entry;
        }
    }
    for (const auto& table : found) {
        // chmlib skips tables marked compressed (1) but reads any other mark as if it were 0.
        if (table && table->space > 1) return std::nullopt;
    }
    if (!found[0] || !found[1] || !found[2] || found[0]->space != 0 || found[1]->space != 0 ||
        found[2]->space != 0)
        return quint64(0);  // chmlib reads no compressed object from such a file
    auto location = [&](const DirectoryEntry& entry) -> std::optional<quint64> {
        if (dataOffset > file.size() || entry.start > file.size() - dataOffset) return std::nullopt;
        const quint64 begin = dataOffset + entry.start;
        if (!file.has(begin, entry.length)) return std::nullopt;
        return begin;
    };
    const auto resetTable = location(*found[0]);
    const auto content = location(*found[1]);
    const auto control = location(*found[2]);
    if (!resetTable || !content || !control) return std::nullopt;

    // Control data, with chmlib's arithmetic (32 bits, wrapping).
    if (found[2]->length < 0x18 || found[2]->length > 256) return std::nullopt;
    if (memcmp(file.at(*control + 4), "LZXC", 4) != 0) return std::nullopt;
    quint32 resetInterval = *file.u32(*control + 0x0C);
    quint32 windowSize = *file.u32(*control + 0x10);
    const quint32 windowsPerReset = *file.u32(*control + 0x14);
    if (*file.u32(*control + 8) == 2) {
        resetInterval *= 0x8000u;
        windowSize *= 0x8000u;
    }
    if (windowSize < 2 || resetInterval == 0 || resetInterval % (windowSize / 2) != 0)
        return std::nullopt;
    const int windowBits = std::countr_zero(windowSize);
    if (windowBits < 15 || windowBits > 21) return std::nullopt;  // the decoder's range
    if (quint32(resetInterval / (windowSize / 2) * windowsPerReset) == 0) return std::nullopt;

    // Reset table: where each compressed block starts.
    if (found[0]->length < 0x28 || *file.u32(*resetTable) != 2) return std::nullopt;
    const quint32 blockCount = *file.u32(*resetTable + 4);
    const quint32 tableOffset = *file.u32(*resetTable + 0x0C);
    const quint64 uncompressedLength = *file.u64(*resetTable + 0x10);
    const quint64 compressedLength = *file.u64(*resetTable + 0x18);
    const quint64 blockLength = *file.u64(*resetTable + 0x20);
    const quint64 windowBytes = quint64(1) << windowBits;
    if (blockCount == 0 || blockLength == 0 || blockLength > windowBytes) return std::nullopt;
    if (tableOffset > found[0]->length || (found[0]->length - tableOffset) / 8 < blockCount)
        return std::nullopt;
    if (compressedLength > found[1]->length) return std::nullopt;
    for (quint32 b = 0; b < blockCount; ++b) {
        const quint64 begin = *file.u64(*resetTable + tableOffset + quint64(b) * 8);
        const quint64 end = b + 1 < blockCount
                                ? *file.u64(*resetTable + tableOffset + quint64(b + 1) * 8)
                                : compressedLength;
        if (begin > end || end > compressedLength || end - begin > blockLength + kCompressedSlack)
            return std::nullopt;
    }
    return std::min(uncompressedLength, quint64(blockCount) * blockLength);
}

int collectPath(chmFile*, chmUnitInfo* ui, void* context) {
    auto* out = static_cast<std::pair<QStringList*, int>*>(context);
    out->first->append(QString::fromUtf8(ui->path, qstrnlen(ui->path, sizeof ui->path)));
    return out->first->size() >= out->second ? CHM_ENUMERATOR_SUCCESS : CHM_ENUMERATOR_CONTINUE;
}

// The browser asks its owner for every page, image and stylesheet instead of the file system.
class ChmBrowser : public QTextBrowser {
public:
    using Loader = std::function<QVariant(int, const QUrl&)>;

    ChmBrowser(Loader loader, QWidget* parent) : QTextBrowser(parent), loader_(std::move(loader)) {
        // Links are followed by the owner: pages from the file, web links in the desktop's browser.
        setOpenLinks(false);
        setOpenExternalLinks(false);
    }

    QVariant loadResource(int type, const QUrl& name) override {
        // Called from inside Qt's layout and parser: nothing may be thrown through it.
        try {
            return loader_(type, name);
        } catch (const std::exception&) {
            return {};
        }
    }

private:
    Loader loader_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Format readers

QString decodeChmText(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    if (QStringDecoder declared = QStringDecoder::decoderForHtml(bytes);
        declared.isValid() && qstrcmp(declared.name(), "UTF-8") != 0)
        return declared(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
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
        if (length > data.size() - pos) break;
        const QByteArray value = data.mid(pos, length);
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
    if (!count || !entrySize || *entrySize < kMinEntry || *entrySize > 0x10000) return std::nullopt;
    const qsizetype present = (windows.size() - 8) / qsizetype(*entrySize);
    const qsizetype entries = std::min<qsizetype>(qsizetype(*count), present);
    std::optional<ChmWindowInfo> first;
    for (qsizetype i = 0; i < entries; ++i) {
        const qsizetype base = 8 + i * qsizetype(*entrySize);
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

QList<ChmContentsEntry> parseChmContents(const QString& hhc) {
    QList<ChmContentsEntry> entries;
    int listDepth = 0;
    bool inItem = false;
    QString name;
    QString local;
    auto finishItem = [&] {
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
            if (!attributes.contains(attr)) attributes.insert(attr, decodeEntities(value));
        }
        i = p;
        if (tag == QLatin1String("ul")) {
            if (!closing) {
                finishItem();
                ++listDepth;
            } else if (listDepth > 0) {
                finishItem();
                --listDepth;
            }
        } else if (tag == QLatin1String("object")) {
            finishItem();
            if (!closing) {
                inItem = attributes.value(QStringLiteral("type"))
                             .compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive) == 0;
                name.clear();
                local.clear();
            }
        } else if (tag == QLatin1String("param") && inItem) {
            const QString key = attributes.value(QStringLiteral("name")).trimmed().toLower();
            const QString value = attributes.value(QStringLiteral("value")).trimmed();
            if (key == QLatin1String("name") && name.isEmpty()) name = value;
            if (key == QLatin1String("local") && local.isEmpty()) local = value;
        }
    }
    finishItem();
    return entries;
}

// ---------------------------------------------------------------------------------------------
// ChmArchive

ChmArchive::~ChmArchive() {
    close();
}

bool ChmArchive::open(const QString& fileName) {
    close();
    // Only regular files: chmlib would block forever on a pipe and fail oddly on a folder.
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.isFile() || !info.isReadable()) return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0) return false;
    uchar* mapped = file.map(0, file.size());
    if (!mapped) return false;
    const auto limit = checkContainer(FileBytes(mapped, quint64(file.size())));
    file.unmap(mapped);
    if (!limit) return false;
    handle_ = chm_open(QFile::encodeName(fileName).constData());
    compressedLimit_ = *limit;
    return handle_ != nullptr;
}

void ChmArchive::close() {
    if (handle_) chm_close(handle_);
    handle_ = nullptr;
}

std::optional<QByteArray> ChmArchive::read(const QString& path, quint64 maxSize) const {
    if (!handle_) return std::nullopt;
    const QByteArray name = path.toUtf8();
    if (name.isEmpty() || name.size() > CHM_MAX_PATHLEN) return std::nullopt;
    chmUnitInfo unit{};
    if (chm_resolve_object(handle_, name.constData(), &unit) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    if (unit.length > std::min(maxSize, kMaxObjectSize)) return std::nullopt;
    // Compressed objects only inside the blocks the reset table describes: chmlib does not check
    // the bounds of blocks past its end.
    if (unit.space != CHM_UNCOMPRESSED &&
        (unit.start > compressedLimit_ || unit.length > compressedLimit_ - unit.start))
        return std::nullopt;
    QByteArray data(qsizetype(unit.length), Qt::Uninitialized);
    if (unit.length == 0) return data;
    const LONGINT64 got = chm_retrieve_object(handle_, &unit, reinterpret_cast<uchar*>(data.data()),
                                              0, LONGINT64(unit.length));
    // A short read means a damaged or truncated file: no half pages.
    if (got != LONGINT64(unit.length)) return std::nullopt;
    return data;
}

QStringList ChmArchive::objectPaths(int limit) const {
    QStringList paths;
    if (!handle_ || limit <= 0) return paths;
    std::pair<QStringList*, int> context{&paths, limit};
    chm_enumerate(handle_, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collectPath, &context);
    return paths;
}

// ---------------------------------------------------------------------------------------------
// HelpViewer

void HelpViewer::showHelpFile(const QString& chmPath, const QStringList& placesLooked) {
    static QPointer<QCoreApplication> hookedApp;
    HelpViewer* window = s_window.data();
    if (!window) {
        window = new HelpViewer;
        s_window = window;
    }
    if (hookedApp != QCoreApplication::instance()) {
        // Whatever way the program ends, the help window goes with it.
        hookedApp = QCoreApplication::instance();
        QObject::connect(hookedApp, &QCoreApplication::aboutToQuit, &HelpViewer::closeAll);
    }
    window->placesLooked_ = placesLooked;
    try {
        window->openFile(chmPath);
    } catch (const std::exception&) {
        window->archive_.close();
        window->showCannotOpen();
    }
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void HelpViewer::closeAll() {
    HelpViewer* window = s_window.data();
    s_window = nullptr;
    if (!window) return;
    window->close();
    delete window;
}

HelpViewer* HelpViewer::current() {
    return s_window.data();
}

QString HelpViewer::cannotOpenText(const QString& chmPath, const QStringList& placesLooked) {
    if (placesLooked.isEmpty()) return QStringLiteral("Cannot open the help file %1.").arg(chmPath);
    return QStringLiteral("Cannot open the help file. It was looked for as %1.")
        .arg(placesLooked.join(QStringLiteral(" and as ")));
}

std::optional<QString> HelpViewer::objectPathForLink(const QUrl& link, const QString& base) {
    const QString scheme = link.scheme().toLower();
    QString path = link.path(QUrl::FullyDecoded);
    if (scheme.isEmpty()) {
        if (path.isEmpty()) {
            // "#anchor" alone: the page itself.
            if (base.isEmpty()) return std::nullopt;
            return normalizeObjectPath(base);
        }
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!path.startsWith(QLatin1Char('/')))
            path.prepend(folderOf(base.isEmpty() ? QStringLiteral("/") : base));
        return normalizeObjectPath(path);
    }
    if (scheme == kScheme) return normalizeObjectPath(path);
    if (scheme == QLatin1String("ms-its") || scheme == QLatin1String("its") ||
        scheme == QLatin1String("mk")) {
        // "ms-its:book.chm::/page.htm" and "mk:@MSITStore:C:\dir\book.chm::/page.htm": the
        // object after "::". Other books are not at hand, so the page is looked for in this one.
        const qsizetype separator = path.indexOf(QLatin1String("::"));
        if (separator < 0) return std::nullopt;
        return normalizeObjectPath(path.mid(separator + 2));
    }
    return std::nullopt;
}

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    // An open help window must not keep the program alive once the main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Help"));
    // A window the user reads and puts away: Esc and Ctrl+W close it, as in a browser.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        new QShortcut(key, this, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    backAction_ =
        toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"),
                           this, [this] { browser_->backward(); });
    forwardAction_ =
        toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowForward),
                           QStringLiteral("Forward"), this, [this] { browser_->forward(); });
    homeAction_ = toolBar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon),
                                     QStringLiteral("Home"), this, [this] {
                                         if (homeUrl_.isValid()) browser_->setSource(homeUrl_);
                                     });
    layout->addWidget(toolBar);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    contentsTree_ = new QTreeWidget(splitter_);
    contentsTree_->setHeaderHidden(true);
    contentsTree_->setColumnCount(1);
    auto openItem = [this](QTreeWidgetItem* item) {
        const QUrl url = item ? item->data(0, Qt::UserRole).toUrl() : QUrl();
        if (url.isValid() && !url.isEmpty()) browser_->setSource(url);
    };
    connect(contentsTree_, &QTreeWidget::itemClicked, this, openItem);
    connect(contentsTree_, &QTreeWidget::itemActivated, this, openItem);
    splitter_->addWidget(contentsTree_);
    layout->addWidget(splitter_, 1);

    replaceBrowser();
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    resize(900, 640);
}

HelpViewer::~HelpViewer() {
    if (s_window == this) s_window = nullptr;
}

void HelpViewer::closeEvent(QCloseEvent* event) {
    // Deleted once the event is done; a Help request meanwhile opens a new window.
    if (s_window == this) s_window = nullptr;
    QWidget::closeEvent(event);
}

void HelpViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The split is placed once the window has its size; until then the splitter has nothing to
    // divide.
    if (!splitPlaced_) {
        splitPlaced_ = true;
        const int treeWidth = std::min(260, splitter_->width() / 3);
        splitter_->setSizes({treeWidth, splitter_->width() - treeWidth});
    }
}

void HelpViewer::replaceBrowser() {
    // A fresh browser for every file: no history, cached images or stylesheets of the last one.
    // The user's split between contents and page is kept.
    const QList<int> sizes = splitter_->sizes();
    delete browser_;
    browser_ = new ChmBrowser([this](int type, const QUrl& name) { return loadObject(type, name); },
                              splitter_);
    splitter_->insertWidget(1, browser_);
    if (splitPlaced_ && sizes.size() == 2 && sizes[0] > 0 && sizes[1] > 0)
        splitter_->setSizes(sizes);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
    connect(browser_, &QTextBrowser::backwardAvailable, backAction_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forwardAction_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpViewer::syncContents);
    backAction_->setEnabled(false);
    forwardAction_->setEnabled(false);
}

QString HelpViewer::currentPage() const {
    const QUrl source = browser_->source();
    if (source.scheme() != kScheme) return {};
    return source.path(QUrl::FullyDecoded);
}

void HelpViewer::openFile(const QString& chmPath) {
    archive_.close();
    fileName_ = chmPath;
    homeUrl_ = QUrl();
    contentsTree_->clear();
    contentsTree_->hide();
    replaceBrowser();
    setWindowTitle(QStringLiteral("Help"));

    if (!archive_.open(chmPath)) {
        showCannotOpen();
        return;
    }
    ChmSystemInfo system;
    if (const auto data = archive_.read(QStringLiteral("/#SYSTEM"))) system = parseChmSystem(*data);
    std::optional<ChmWindowInfo> window;
    const auto windows = archive_.read(QStringLiteral("/#WINDOWS"));
    const auto strings = archive_.read(QStringLiteral("/#STRINGS"));
    if (windows && strings) window = parseChmWindows(*windows, *strings, system.defaultWindow);

    QString contentsFile = system.contentsFile;
    if (contentsFile.isEmpty() && window) contentsFile = window->contentsFile;
    if (contentsFile.isEmpty()) {
        for (const QString& path : archive_.objectPaths(kMaxListedObjects)) {
            if (path.endsWith(QLatin1String(".hhc"), Qt::CaseInsensitive)) {
                contentsFile = path;
                break;
            }
        }
    }
    buildContents(contentsFile);

    const QUrl topic = findDefaultTopic(system, window);
    if (topic.isEmpty()) {
        archive_.close();
        contentsTree_->clear();
        contentsTree_->hide();
        showCannotOpen();
        return;
    }
    QString title = system.title;
    if (title.isEmpty() && window) title = window->title;
    setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
    homeUrl_ = topic;
    homeAction_->setEnabled(true);
    browser_->setSource(topic);
}

QUrl HelpViewer::findDefaultTopic(const ChmSystemInfo& system,
                                  const std::optional<ChmWindowInfo>& window) {
    QStringList candidates{system.defaultTopic};
    if (window) candidates << window->defaultFile << window->homeFile;
    candidates << QStringLiteral("/index.html") << QStringLiteral("/index.htm")
               << QStringLiteral("/default.html") << QStringLiteral("/default.htm");
    for (QTreeWidgetItemIterator it(contentsTree_); *it; ++it) {
        const QUrl url = (*it)->data(0, Qt::UserRole).toUrl();
        if (!url.isEmpty()) candidates << url.toString();
    }
    // Each guess reads a page; a damaged file must not make this a long search.
    int attempts = 0;
    for (const QString& candidate : std::as_const(candidates)) {
        const QUrl url = topicUrl(candidate, QStringLiteral("/"));
        if (url.isEmpty()) continue;
        if (++attempts > kMaxTopicGuesses) return {};
        if (archive_.read(url.path(QUrl::FullyDecoded))) return url;
    }
    // Last resort: the first page stored in the file.
    for (const QString& path : archive_.objectPaths(kMaxListedObjects)) {
        if (!path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) &&
            !path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
            continue;
        if (++attempts > kMaxTopicGuesses) return {};
        if (archive_.read(path)) return pageUrl(path, QString());
    }
    return {};
}

void HelpViewer::buildContents(const QString& contentsFile) {
    contentsTree_->clear();
    contentsTree_->hide();
    if (contentsFile.isEmpty()) return;
    const QUrl fileUrl = topicUrl(contentsFile, QStringLiteral("/"));
    if (fileUrl.isEmpty()) return;
    const QString filePath = fileUrl.path(QUrl::FullyDecoded);
    const auto data = archive_.read(filePath);
    if (!data) return;
    const QList<ChmContentsEntry> entries = parseChmContents(decodeChmText(*data));
    if (entries.isEmpty()) return;

    // parents[d] is the last item placed at depth d; a jump of more than one level is taken as
    // one level deeper.
    QList<QTreeWidgetItem*> parents;
    for (const ChmContentsEntry& entry : entries) {
        const qsizetype depth = std::min<qsizetype>(entry.depth, parents.size());
        auto* item = depth == 0 ? new QTreeWidgetItem(contentsTree_)
                                : new QTreeWidgetItem(parents.at(depth - 1));
        item->setText(0, entry.name);
        if (!entry.local.isEmpty()) {
            const QUrl url = topicUrl(entry.local, filePath);
            if (!url.isEmpty()) item->setData(0, Qt::UserRole, url);
        }
        parents.resize(depth);
        parents.append(item);
    }
    contentsTree_->expandToDepth(0);
    contentsTree_->show();
}

void HelpViewer::syncContents(const QUrl& source) {
    if (source.scheme() != kScheme || contentsTree_->isHidden()) return;
    const QString page = source.path(QUrl::FullyDecoded);
    for (QTreeWidgetItemIterator it(contentsTree_); *it; ++it) {
        const QUrl url = (*it)->data(0, Qt::UserRole).toUrl();
        if (!url.isEmpty() &&
            url.path(QUrl::FullyDecoded).compare(page, Qt::CaseInsensitive) == 0) {
            const QSignalBlocker block(contentsTree_);
            contentsTree_->setCurrentItem(*it);
            return;
        }
    }
}

void HelpViewer::showCannotOpen() {
    setWindowTitle(QStringLiteral("Help"));
    homeAction_->setEnabled(false);
    browser_->setHtml(QStringLiteral("<p>%1</p>").arg(cannotOpenText(fileName_, placesLooked_).toHtmlEscaped()));
}

void HelpViewer::followLink(const QUrl& link) {
    const QString scheme = link.scheme().toLower();
    if (isExternalScheme(scheme)) {
        // The desktop's own browser fetches web pages; the help window never goes online.
        QDesktopServices::openUrl(link);
        return;
    }
    const auto path = objectPathForLink(link, currentPage());
    if (!path) return;  // javascript:, file: and the like lead nowhere from a help file
    browser_->setSource(pageUrl(*path, link.fragment(QUrl::FullyDecoded)));
}

QVariant HelpViewer::loadObject(int type, const QUrl& name) {
    // Qt hands over names resolved against the page's URL; a bare relative name is taken as
    // seen from the page shown.
    const auto path = objectPathForLink(name, currentPage());
    if (!path) return {};
    const auto data = archive_.read(*path);
    if (!data) {
        if (type == QTextDocument::HtmlResource)
            return QStringLiteral("<p>The page %1 is not in the help file.</p>")
                .arg(path->toHtmlEscaped());
        return {};
    }
    switch (type) {
        case QTextDocument::HtmlResource:
        case QTextDocument::StyleSheetResource:
        case QTextDocument::MarkdownResource:
            return decodeChmText(*data);
        default:
            return *data;
    }
}

}  // namespace xtal
