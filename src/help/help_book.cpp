// The reading path of a help book: records, contents and first page over the CHM archive.
#include "help_book.h"

#include <QStringList>
#include <utility>

namespace xtal {

namespace {

// Object paths listed when the file names no page of its own and one has to be guessed.
constexpr int kMaxListedObjects = 20000;
// Pages tried in turn when looking for the one to show first.
constexpr int kMaxTopicGuesses = 64;

}  // namespace

bool HelpBook::open(const QString& fileName) {
    close();
    return archive_.open(fileName) && readRecords();
}

bool HelpBook::openBytes(QByteArray bytes) {
    close();
    return archive_.openBytes(std::move(bytes)) && readRecords();
}

void HelpBook::close() {
    archive_.close();
    title_.clear();
    contents_.clear();
    home_ = QUrl();
}

bool HelpBook::readRecords() {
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
    readContents(contentsFile);

    home_ = findDefaultTopic(system, window);
    if (home_.isEmpty()) {
        close();
        return false;
    }
    title_ = system.title;
    if (title_.isEmpty() && window) title_ = window->title;
    return true;
}

void HelpBook::readContents(const QString& contentsFile) {
    contents_.clear();
    if (contentsFile.isEmpty()) return;
    const QUrl fileUrl = helpTopicUrl(contentsFile, QStringLiteral("/"));
    if (fileUrl.isEmpty()) return;
    const QString filePath = fileUrl.path(QUrl::FullyDecoded);
    const auto data = archive_.read(filePath);
    if (!data) return;
    for (const ChmContentsEntry& entry : parseChmContents(decodeChmText(*data))) {
        // Pages are named relative to the contents file.
        const QUrl page = entry.local.isEmpty() ? QUrl() : helpTopicUrl(entry.local, filePath);
        contents_.append({entry.depth, entry.name, page});
    }
}

QUrl HelpBook::findDefaultTopic(const ChmSystemInfo& system,
                                const std::optional<ChmWindowInfo>& window) {
    QStringList candidates{system.defaultTopic};
    if (window) candidates << window->defaultFile << window->homeFile;
    candidates << QStringLiteral("/index.html") << QStringLiteral("/index.htm")
               << QStringLiteral("/default.html") << QStringLiteral("/default.htm");
    for (const HelpContentsItem& item : std::as_const(contents_))
        if (!item.page.isEmpty()) candidates << item.page.toString();
    // Each guess reads a page; a damaged file must not make this a long search.
    int attempts = 0;
    for (const QString& candidate : std::as_const(candidates)) {
        const QUrl url = helpTopicUrl(candidate, QStringLiteral("/"));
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
        if (archive_.read(path)) return helpPageUrl(path);
    }
    return {};
}

}  // namespace xtal
