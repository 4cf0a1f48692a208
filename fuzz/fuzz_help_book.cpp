// Fuzzes the whole reading path of a help book on arbitrary bytes: the CHM container through
// libmspack, every object, the records, the contents tree and every link the pages hold.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <cstdlib>

#include "help_book.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

QString otherCase(const QString& path) {
    QString upper = path.toUpper();
    if (upper.toLower() == path.toLower()) return upper;
    upper = path;
    for (QChar& c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    return upper;
}

// Objects read per input; enough for the seed books, small enough to keep runs fast.
constexpr int kMaxObjects = 200;

// The href="..." and src="..." values of a page, as the help window would follow them.
void followLinks(const xtal::HelpBook& book, const QString& page, const QString& base) {
    int followed = 0;
    for (const QString& attribute : {QStringLiteral("href=\""), QStringLiteral("src=\"")}) {
        qsizetype at = 0;
        while ((at = page.indexOf(attribute, at, Qt::CaseInsensitive)) >= 0 && followed < 64) {
            at += attribute.size();
            const qsizetype end = page.indexOf(QLatin1Char('"'), at);
            if (end < 0) break;
            ++followed;
            const auto target = xtal::objectPathForLink(QUrl(page.mid(at, end - at)), base);
            if (!target) continue;
            check(target->startsWith(QLatin1Char('/')));
            (void)book.read(*target);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The record readers also see the raw bytes, so they are fuzzed without a valid container.
    (void)xtal::parseChmSystem(bytes);
    (void)xtal::parseChmWindows(bytes, bytes, QStringLiteral("main"));
    (void)xtal::parseChmContents(xtal::decodeChmText(bytes));

    xtal::HelpBook book;
    if (!book.openBytes(bytes)) {
        check(!book.isOpen());
        return 0;
    }
    // An open book always has a first page it can read.
    const QUrl home = book.homePage();
    check(home.scheme() == xtal::helpPageScheme());
    check(book.read(home.path(QUrl::FullyDecoded)).has_value());
    for (const xtal::HelpContentsItem& item : book.contents()) {
        check(item.depth >= 0);
        if (!item.page.isEmpty()) (void)book.read(item.page.path(QUrl::FullyDecoded));
    }
    for (const QString& path : book.archive().objectPaths(kMaxObjects)) {
        const auto object = book.read(path);
        if (!object) continue;
        check(quint64(object->size()) <= xtal::ChmArchive::kMaxObjectSize);
        // The same object named in another case is the same object, case being folded as
        // the book folds it (toLower). A full upper-casing is no such name where it changes
        // the letters themselves ("ß" becomes "SS"); then only the ASCII letters change.
        check(book.read(otherCase(path)) == object);
        if (path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) ||
            path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
            followLinks(book, xtal::decodeChmText(*object), path);
    }
    return 0;
}
