// Links inside a help book, from the forms help pages write them in to object paths and page URLs.
#include "help_links.h"

#include <QStringList>

namespace xtal {

namespace {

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

}  // namespace

QString helpPageScheme() {
    return QStringLiteral("chm");
}

QUrl helpPageUrl(const QString& objectPath, const QString& fragment) {
    QUrl url;
    url.setScheme(helpPageScheme());
    url.setPath(objectPath, QUrl::DecodedMode);
    if (!fragment.isEmpty()) url.setFragment(fragment, QUrl::DecodedMode);
    return url;
}

QUrl helpTopicUrl(const QString& topic, const QString& base) {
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
        const auto path = objectPathForLink(link, base);
        return path ? helpPageUrl(*path, link.fragment(QUrl::FullyDecoded)) : QUrl();
    }
    if (const qsizetype hash = text.indexOf(QLatin1Char('#')); hash >= 0) {
        fragment = text.mid(hash + 1);
        text.truncate(hash);
    }
    if (text.isEmpty()) return {};
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!text.startsWith(QLatin1Char('/'))) text.prepend(folderOf(base));
    return helpPageUrl(normalizeObjectPath(text), fragment);
}

bool isExternalLinkScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto") || scheme == QLatin1String("ftp");
}

std::optional<QString> objectPathForLink(const QUrl& link, const QString& base) {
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
    if (scheme == helpPageScheme()) return normalizeObjectPath(path);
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

}  // namespace xtal
