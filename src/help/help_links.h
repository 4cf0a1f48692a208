// Links inside a help book: the forms help pages and records write them in, turned into the
// object paths of the book and into the URLs the help window shows pages under.
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace xtal {

// Pages carry this URL scheme, so that relative links, images and stylesheets resolve against
// the page's folder inside the book.
QString helpPageScheme();

// The object a link names, seen from the page `base` (an object path): relative links,
// "ms-its:" and "mk:@MSITStore:" forms, with the #fragment removed. nullopt when the link
// leads outside the file.
std::optional<QString> objectPathForLink(const QUrl& link, const QString& base);

// The page URL of an object path, with an optional fragment.
QUrl helpPageUrl(const QString& objectPath, const QString& fragment = {});

// A topic as help files write it ("pages/a.htm#x", "\\a.htm", "ms-its:x.chm::/a.htm"), seen
// from the object `base`, as a page URL; empty when it leads outside the file.
QUrl helpTopicUrl(const QString& topic, const QString& base);

// Web and mail links, which belong to the desktop's browser, not to the book.
bool isExternalLinkScheme(const QString& scheme);

}  // namespace xtal
