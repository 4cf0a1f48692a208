// Tests of the help book as it ships: the prebuilt Quenta.chm in help/ holds the current
// pages, opens at its introduction and has no dead links.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "help_links.h"
#include "help_viewer.h"

using xtal::ChmArchive;
using xtal::HelpViewer;

namespace {

// Compares the prebuilt book with the folder of sources that XTAL_HELP_SOURCE_DIR names at build
// time. The project's file list drives most checks: it gives the objects that must match byte for
// byte, the size of the contents tree and the pages whose links are followed. The book is opened
// once, before the tests, which then read from that one archive; one test also shows the file in
// the viewer.
const QString kHelpDir = QStringLiteral(XTAL_HELP_SOURCE_DIR);
const QString kBook = kHelpDir + QStringLiteral("/Quenta.chm");

// A file that cannot be opened reads as empty, so a missing project file gives an empty list,
// which initTestCase catches by requiring index.html.
QByteArray sourceBytes(const QString& name) {
    QFile file(kHelpDir + u'/' + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The [FILES] section of the help project: what the book is compiled from.
QStringList projectFiles() {
    QStringList files;
    bool inFiles = false;
    for (const QByteArray& raw : sourceBytes(QStringLiteral("Quenta.hhp")).split('\n')) {
        // Trimming also drops the CR of a CRLF line end, which would otherwise stay in the name
        // and break the lookups.
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.startsWith(u'[')) {
            // Any other section header turns collecting off again.
            inFiles = line.compare(QStringLiteral("[FILES]"), Qt::CaseInsensitive) == 0;
        } else if (inFiles && !line.isEmpty()) {
            files << line;
        }
    }
    return files;
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot it is named after.
class HelpBookTest : public QObject {
    Q_OBJECT

    ChmArchive book_;

private slots:
    void initTestCase() {
        // A failure here keeps Qt Test from running the other tests, so they can rely on an open
        // book.
        QVERIFY2(book_.open(kBook), qPrintable(kBook));
        QVERIFY(projectFiles().contains(QStringLiteral("index.html")));
    }

    // A page edited without running help/build_chm.sh afterwards would ship stale.
    void committedBookHoldsTheCurrentSources_data() {
        QTest::addColumn<QString>("name");
        QStringList names = projectFiles();
        names << QStringLiteral("contents.hhc");
        // One row per file, so a stale page is reported by name and the rest are still compared.
        for (const QString& name : names) QTest::newRow(qPrintable(name)) << name;
    }
    void committedBookHoldsTheCurrentSources() {
        QFETCH(QString, name);
        const QByteArray source = sourceBytes(name);
        // Checked first, since the comparison below would otherwise blame the book for a missing
        // source.
        QVERIFY2(!source.isEmpty(), "the source file is missing or empty");
        const auto stored = book_.read(u'/' + name);
        QVERIFY2(stored.has_value(), "not in Quenta.chm: run help/build_chm.sh");
        QVERIFY2(*stored == source, "Quenta.chm is older than this page: run help/build_chm.sh");
    }

    // A page that is in the folder but not in the project never reaches the book.
    void everyPageIsPartOfTheProject() {
        const QStringList listed = projectFiles();
        const QStringList pages = QDir(kHelpDir).entryList({QStringLiteral("*.html")}, QDir::Files);
        // With no pages found, the loop below would pass without checking anything.
        QVERIFY(pages.size() >= 5);
        for (const QString& page : pages) QVERIFY2(listed.contains(page), qPrintable(page));
    }

    void bookOpensAtItsIntroductionWithItsContents() {
        const auto system = book_.read(QStringLiteral("/#SYSTEM"));
        QVERIFY(system.has_value());
        const xtal::ChmSystemInfo info = xtal::parseChmSystem(*system);
        QCOMPARE(info.defaultTopic, QStringLiteral("index.html"));
        QCOMPARE(info.contentsFile, QStringLiteral("contents.hhc"));
        QCOMPARE(info.title, QStringLiteral("xtalplan Help"));

        // What Help shows: the introduction, and a contents tree with one line per page.
        HelpViewer::showHelpFile(kBook);
        HelpViewer* viewer = HelpViewer::current();
        QVERIFY(viewer && viewer->isFileOpen());
        QCOMPARE(viewer->currentPage(), QStringLiteral("/index.html"));
        QCOMPARE(viewer->browser()->documentTitle(), QStringLiteral("xtalplan Help"));
        int lines = 0;
        // The iterator also visits nested items, so a page below another one counts as a line too.
        for (QTreeWidgetItemIterator it(viewer->contentsTree()); *it; ++it) ++lines;
        QCOMPARE(lines, projectFiles().filter(QStringLiteral(".html")).size());
        HelpViewer::closeAll();
    }

    void everyLinkLeadsToAPageInTheBook() {
        const auto hhc = book_.read(QStringLiteral("/contents.hhc"));
        QVERIFY(hhc.has_value());
        struct Link {
            QString from, target;
        };
        std::vector<Link> links;
        for (const xtal::ChmContentsEntry& e : xtal::parseChmContents(QString::fromUtf8(*hhc)))
            links.push_back({QStringLiteral("/contents.hhc"), e.local});
        // Group 1 is the value between the double quotes: src = "a.png" gives a.png.
        static const QRegularExpression href(QStringLiteral("(?:href|src)\\s*=\\s*\"([^\"]*)\""),
                                             QRegularExpression::CaseInsensitiveOption);
        for (const QString& name : projectFiles()) {
            if (!name.endsWith(QStringLiteral(".html"))) continue;
            const auto page = book_.read(u'/' + name);
            QVERIFY2(page.has_value(), qPrintable(name));
            for (const auto& m : href.globalMatch(QString::fromUtf8(*page)))
                links.push_back({u'/' + name, m.captured(1)});
        }
        // Guards against an expression or a contents parser that finds next to nothing and so lets
        // the loop pass.
        QVERIFY(links.size() > 20);
        for (const Link& link : links) {
            // Resolved against the page the link stands on. A link that gives no object path
            // fails, so pages may link only into the book.
            const auto path = xtal::objectPathForLink(QUrl(link.target), link.from);
            const QString where = link.from + QStringLiteral(" -> ") + link.target;
            QVERIFY2(path.has_value(), qPrintable(where));
            QVERIFY2(book_.read(*path).has_value(), qPrintable(where));
        }
    }
};

QTEST_MAIN(HelpBookTest)
#include "help_book_test.moc"
