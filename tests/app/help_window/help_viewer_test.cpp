// Tests of the help window and of the CHM readers behind it, on the committed fixture books.
#include "help_viewer.h"

#include <sys/stat.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>
#include <QTreeWidget>

#include "help_links.h"

using xtal::ChmArchive;
using xtal::ChmContentsEntry;
using xtal::ChmSystemInfo;
using xtal::ChmWindowInfo;
using xtal::HelpViewer;

// Qt Test keeps table cells in QVariant, so the types used as columns further down must be known
// to the meta-type system. The declarations have to stand outside any namespace and before the
// first addColumn or QFETCH that names them.
Q_DECLARE_METATYPE(ChmSystemInfo)
Q_DECLARE_METATYPE(std::optional<ChmWindowInfo>)
Q_DECLARE_METATYPE(QList<ChmContentsEntry>)

namespace {

QString fixturePath(const QString& name) {
    return QStringLiteral(XTAL_HELP_DATA_DIR "/") + name;
}

// A file that cannot be read gives the same empty array as an empty file, so tests that depend on
// the content check it before building on it.
QByteArray fixtureBytes(const QString& name) {
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// The result of remove() is ignored because a missing file is fine. The local QFile closes when
// the function returns, so the bytes have left its buffer before a reader opens the path. A short
// write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes `bytes` as Quenta.chm into `dir` and shows it in the help window; the book's path, or
// empty when it could not be written.
QString showBook(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("Quenta.chm"));
    // An empty return means that no window was asked for, so callers check the path before they
    // look at HelpViewer::current().
    if (!dir.isValid() || !writeFile(path, bytes)) return {};
    HelpViewer::showHelpFile(path);
    return path;
}

// Counts message boxes and other dialogs on screen. The tests expect 0 even for unreadable books,
// because errors have to appear as text inside the help window.
int visibleDialogs() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && qobject_cast<QDialog*>(widget)) ++count;
    return count;
}

// Hidden windows count too, and so do closed ones whose deletion is still pending. Deliver
// deferred deletions first when the count has to be exact.
int helpWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<HelpViewer*>(widget)) ++count;
    return count;
}

// The colour of the first character of the block whose text is `text`.
QColor blockColour(QTextDocument* document, const QString& text) {
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.text() == text) {
            QTextCursor cursor(block);
            // charFormat() describes the character before the cursor, so the cursor is moved past
            // the first character of the block before it is asked.
            cursor.movePosition(QTextCursor::NextCharacter);
            return cursor.charFormat().foreground().color();
        }
    }
    // An invalid colour equals none of the expected ones, so a heading that is missing from the
    // page fails the caller's comparison.
    return {};
}

// Where to click to follow the link whose text contains `text`, in viewport coordinates.
QPoint linkPoint(QTextBrowser* browser, const QString& text) {
    QTextDocument* document = browser->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // A fragment is a run of characters with one format. The searched text must lie within a
        // single run, so a link that is partly bold would be found only by words from one of its
        // parts.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isAnchor() && fragment.text().contains(text)) {
                QTextCursor cursor(document);
                // Fragment positions count from the start of the document. Two characters further
                // in, the point lies inside the link instead of on its edge, where a click could
                // miss it.
                cursor.setPosition(fragment.position() + 2);
                return browser->cursorRect(cursor).center();
            }
        }
    }
    // This point lies outside the viewport. Callers compare anchorAt() with the expected link
    // before they click, so a link that was not found fails there.
    return {-1, -1};
}

// The recursive flag is needed because entries below the top level are looked up as well. If
// several entries share a text, the first one is returned.
QTreeWidgetItem* findItem(QTreeWidget* tree, const QString& text) {
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// loadResource() may hand back a decoded image or the raw bytes of the picture file, and both are
// accepted. Anything else, such as an empty variant for a refused link, becomes a null image.
QImage imageOf(const QVariant& resource) {
    if (resource.userType() == QMetaType::QImage) return resource.value<QImage>();
    if (resource.userType() == QMetaType::QByteArray)
        return QImage::fromData(resource.toByteArray());
    return {};
}

// Builds a record as code, length and data, with the two numbers as 16-bit little-endian.
// `claimedLength` lets the header disagree with the data: systemRecord(2, "a.htm", 600) writes 02
// 00 58 02, since 600 is 0x258, and then just five bytes. The default of -1 writes the true
// length.
QByteArray systemRecord(quint16 code, const QByteArray& data, int claimedLength = -1) {
    const int length = claimedLength < 0 ? int(data.size()) : claimedLength;
    QByteArray record;
    record.append(char(code & 0xFF)).append(char(code >> 8));
    record.append(char(length & 0xFF)).append(char((length >> 8) & 0xFF));
    return record + data;
}

// The explicit length keeps the zero bytes, which would otherwise end the literal after its first
// byte. Records begin right behind these four bytes, so the handmade blocks put them in front.
const QByteArray kSystemVersion("\x03\0\0\0", 4);

// Lowest byte first: 0xC4 becomes C4 00 00 00.
QByteArray u32(quint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// One window definition of `size` bytes with the given offsets into /#STRINGS.
QByteArray windowEntry(quint32 size, quint32 name, quint32 title, quint32 contents,
                       quint32 defaultFile, quint32 home) {
    // Fields that are not set below stay zero. `size` must be at least 0x70, because the last
    // field is written at 0x6C and takes four bytes.
    QByteArray entry(qsizetype(size), '\0');
    // Replaces four bytes by four, so the entry keeps its length and the other fields keep their
    // offsets.
    auto put = [&](int at, quint32 value) { entry.replace(at, 4, u32(value)); };
    put(0x00, size);
    put(0x08, name);
    put(0x14, title);
    put(0x60, contents);
    put(0x68, defaultFile);
    put(0x6C, home);
    return entry;
}

}  // namespace

// Qt Test calls the slots in the order of declaration, runs a test once for each row of its _data
// slot, and calls cleanup() after each run. The tests share one piece of state, the help window
// behind HelpViewer::current(), and cleanup() removes it so that no test starts with the window of
// the one before.
class HelpViewerTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void unreadableFileShowsTextInWindow_data();
    void unreadableFileShowsTextInWindow();
    void damagedFileDegradesWithoutCrash();
    void damagedStructuresEndInPageOrCannotOpen_data();
    void damagedStructuresEndInPageOrCannotOpen();
    void showsDefaultTopicTitleAndContents();
    void followsLinksInsideTheFile();
    void loadsResourcesOnlyFromTheFile_data();
    void loadsResourcesOnlyFromTheFile();
    void contentsEntryShowsItsPage();
    void helpAgainReusesOneWindow();
    void changedFileIsReadAnew();
    void bookNamingNothingOpensAtItsFirstPage();
    void closeAllDeletesTheWindow();

    void objectPathForLink_data();
    void objectPathForLink();
    void parseSystem_data();
    void parseSystem();
    void parseWindows_data();
    void parseWindows();
    void parseContents_data();
    void parseContents();
    void decodeText_data();
    void decodeText();
    void archiveRefusesWhatItCannotRead();
    void programEndsWithHelpWindowOpen();  // last: it runs and ends the event loop
};

// A window closed with close() may still wait for its deletion, and no event loop runs between
// tests, so those events are delivered by hand. The count then proves that nothing is left over; a
// failure here is charged to the test that has just run.
void HelpViewerTest::cleanup() {
    HelpViewer::closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(helpWindows(), 0);
}

void HelpViewerTest::unreadableFileShowsTextInWindow_data() {
    QTest::addColumn<QString>("kind");  // "file" (written from bytes), "missing", "folder", "pipe"
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray fixture = fixtureBytes(QStringLiteral("fixture.chm"));
    // The cuts at 2000 and 9000 bytes make sense only if the fixture is longer than that.
    QVERIFY(fixture.size() > 9000);
    // If a marker were missing, patched() would return an empty array. The row would then repeat
    // the "empty file" case and pass without testing its own damage, so the markers are checked up
    // front.
    QVERIFY(fixture.contains("PMGL") && fixture.contains("LZXC"));
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    QRandomGenerator random(20220201);
    QByteArray noise(8192, '\0');
    for (char& c : noise) c = char(random.bounded(256));
    // The fixture with 32-bit words replaced at the given distances after `marker`.
    auto patched = [&](const char* marker, std::initializer_list<std::pair<int, quint32>> words) {
        // Works on a copy, so rows do not add up their damage. Distances count from the first byte
        // of the marker, and replacing four bytes by four leaves the rest of the file in place.
        QByteArray bytes = fixture;
        const qsizetype at = bytes.indexOf(marker);
        if (at < 0) return QByteArray();
        for (const auto& [distance, value] : words) bytes.replace(at + distance, 4, u32(value));
        return bytes;
    };

    QTest::newRow("missing file") << "missing" << QByteArray();
    QTest::newRow("a folder") << "folder" << QByteArray();
    QTest::newRow("a named pipe") << "pipe" << QByteArray();
    QTest::newRow("empty file") << "file" << QByteArray();
    QTest::newRow("random bytes") << "file" << noise;
    QTest::newRow("random bytes behind the signature") << "file"
                                                       << "ITSF" + noise;
    QTest::newRow("header only") << "file" << fixture.left(0x60);
    QTest::newRow("truncated inside the directory") << "file" << fixture.left(2000);
    // The compressed pages sit at the end of the file; directory and #SYSTEM stay readable.
    QTest::newRow("pages cut off") << "file" << fixture.left(9000);
    // One lost byte at the end is enough for refusal, because the compressed pages reach to the
    // end of the file. A header that merely claims too great a file length does not stop the book
    // from opening, as a row of the damaged structures table shows.
    QTest::newRow("last byte missing") << "file" << fixture.chopped(1);
    // Stored in units of 32 KiB: a 4 MiB window, which the decoder does not support.
    QTest::newRow("decoder window too large")
        << "file" << patched("LZXC", {{8, 0x40}, {0x0C, 0x80}});
    // Only the standard GUIDs and the one byte chmcmd writes differently are taken.
    QTest::newRow("foreign header GUID") << "file" << patched("ITSF", {{0x2C, 0x7C01FD12}});
}

// Each kind of unreadable path has to end the same way: a visible window of its own with the plain
// title, the message as its text, no contents tree and no dialog. A "missing" row creates nothing,
// so the path simply does not exist.
void HelpViewerTest::unreadableFileShowsTextInWindow() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Quenta.chm"));
    if (kind == QLatin1String("file")) QVERIFY(writeFile(path, bytes));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Quenta.chm")));
    // Opening a pipe for reading normally blocks until a writer turns up, and here none does. The
    // row passes only if showHelpFile() returns without waiting for one.
    if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    HelpViewer::showHelpFile(path);

    QCOMPARE(visibleDialogs(), 0);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    HelpViewer* viewer = HelpViewer::current();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    // Without a parent the help window stands by itself and does not belong to another window.
    QVERIFY(viewer->parentWidget() == nullptr);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Help"));
    QCOMPARE(viewer->browser()->toPlainText(),
             QStringLiteral("Cannot open the help file %1.").arg(path));
    QVERIFY(viewer->contentsTree()->isHidden());
    QVERIFY(!viewer->isFileOpen());
}

void HelpViewerTest::damagedFileDegradesWithoutCrash() {
    // Bytes flipped all over the file: whatever can still be read is shown, nothing more.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Quenta.chm"));
    const QByteArray fixture = fixtureBytes(QStringLiteral("fixture.chm"));
    // The fixed seed makes all 40 rounds repeatable, so a round that fails can be looked at again
    // with the same bytes.
    QRandomGenerator random(1029644);
    for (int round = 0; round < 40; ++round) {
        // Each round starts from the intact fixture. At most 16 bytes change, fewer if a position
        // comes up twice or the random value equals the old one.
        QByteArray damaged = fixture;
        for (int flips = 0; flips < 16; ++flips)
            damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
        // The same path is rewritten while the window from the round before is still open, so this
        // also exercises replacing a shown book by a differently damaged one.
        QVERIFY(writeFile(path, damaged));
        HelpViewer::showHelpFile(path);
        HelpViewer* viewer = HelpViewer::current();
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        QCOMPARE(visibleDialogs(), 0);
        // Which outcome a round has depends on where the damage fell, so no fixed result is
        // expected. What must hold is that the window shows either the exact cannot-open text or
        // some page of the book, with nothing in between.
        if (!viewer->isFileOpen())
            QCOMPARE(viewer->browser()->toPlainText(), HelpViewer::cannotOpenText(path));
        else
            QVERIFY(!viewer->currentPage().isEmpty());
        QCOMPARE(helpWindows(), 1);
    }
}

// Unlike the random damage, each row here breaks one chosen structure and knows its outcome.
// "page" rows hold damage the reader must get around, "refused" rows hold damage that must stop
// the book from opening.
void HelpViewerTest::damagedStructuresEndInPageOrCannotOpen_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("outcome");  // "page": a page of the book; "refused": cannot open
    const QByteArray fixture = fixtureBytes(QStringLiteral("fixture.chm"));
    // The fixture with little-endian words (4 or 8 bytes) replaced at distances after `marker`.
    auto patched = [&](const QByteArray& marker,
                       std::initializer_list<std::pair<int, quint64>> words, int width = 4) {
        QByteArray bytes = fixture;
        const qsizetype at = bytes.indexOf(marker);
        if (at < 0) return QByteArray();
        // Writes the low `width` bytes of the value, lowest first. With a width of 2, 0xFFFF
        // changes just two bytes, which matters where the neighbouring bytes have to stay as they
        // are.
        for (const auto& [distance, value] : words)
            for (int i = 0; i < width; ++i)
                bytes[at + distance + i] = char((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    // The reset table: version 2, two blocks, 8-byte entries from 0x28.
    const QByteArray resetTable("\x02\0\0\0\x02\0\0\0\x08\0\0\0\x28\0\0\0", 16);
    // The marker is the first 16 bytes of the table itself, so distances given with it are offsets
    // into the table. It has to be present, or the rows that use it would have no bytes to test.
    QVERIFY(fixture.indexOf(resetTable) > 0);
    // The directory entry of /intro.html: section 1, offset, then its length (315, two bytes).
    const QByteArray introEntry("/intro.html\x01\x95\x3f\x82\x3b", 16);
    QVERIFY(fixture.indexOf(introEntry) > 0);
    QByteArray introTooLong = fixture;
    // Lengths are stored seven bits to a byte, with the top bit set on all but the last. 82 3B is
    // 2 * 128 + 59 = 315, and FF 7F is 127 * 128 + 127 = 16383. The offset 14 skips 11 characters
    // of name, the section byte and two bytes of offset. Both forms take two bytes, so the entries
    // behind this one do not move.
    introTooLong.replace(fixture.indexOf(introEntry) + 14, 2, "\xff\x7f");

    // Truncated.
    QTest::newRow("cut inside the directory header") << fixture.left(0x90) << "refused";
    QTest::newRow("cut inside the compressed pages")
        << fixture.left(fixture.size() - 600) << "refused";
    // Directory chunks.
    QTest::newRow("more chunks than the file holds")
        << patched("ITSP", {{0x2C, 0xFFFF}}) << "refused";
    // Multiplied by the chunk size of 0x1000, a chunk number this large no longer fits in 32 bits.
    // A position that wrapped around could land inside the file again, so the row must end in
    // refusal.
    QTest::newRow("last leaf chunk far past the end")
        << patched("ITSP", {{0x24, 0xFFFFFFF0}}) << "refused";
    QTest::newRow("chunk too small for its header") << patched("ITSP", {{0x10, 8}}) << "refused";
    // The entry count fills the last two bytes of the 0x1000-byte chunk, hence the distance and
    // the width of 2. The book still opens, so the reader must stop at the end of the chunk
    // instead of trusting the count.
    QTest::newRow("entry count beyond the chunk")
        << patched("PMGL", {{0x1000 - 2, 0xFFFF}}, 2) << "page";
    QTest::newRow("chunk free space beyond the chunk") << patched("PMGL", {{4, 0x10000}}) << "page";
    // Loops in the directory: the book's index is never walked, the leaf chunks are read in turn.
    QTest::newRow("leaf chunk listing itself as next") << patched("PMGL", {{0x10, 0}}) << "page";
    QTest::newRow("index root on the leaf chunk, deeper tree")
        << patched("ITSP", {{0x18, 2}, {0x1C, 0}}) << "page";
    // LZX control data and reset table.
    QTest::newRow("no windows per reset") << patched("LZXC", {{0x10, 0}}) << "page";
    QTest::newRow("reset interval not whole frames")
        << patched("LZXC", {{8, 1}, {0x0C, 0x1234}}) << "refused";
    // Distance 0x28 is the first entry of the table. The value is so close to the top of the
    // signed 64-bit range that adding 0x10000 to it would overflow, so a bounds check must not add
    // first and compare afterwards.
    QTest::newRow("reset table block far past the data")
        << patched(resetTable, {{0x28, 0x7FFFFFFFFFFF0000ull}}, 8) << "refused";
    QTest::newRow("reset table frame length wrong")
        << patched(resetTable, {{0x20, 0x1234}}, 8) << "refused";
    // Huge claimed lengths.
    QTest::newRow("reset table claims a huge stream")
        << patched(resetTable, {{0x10, 0x7FFFFFFFFFFFFFFFull}}, 8) << "refused";
    // The book still opens, so the length stated in the header must neither be required to match
    // the file nor be used to reserve memory.
    QTest::newRow("header claims a huge file")
        << patched("ITSF", {{0x68, 1ull << 62}}, 8) << "page";
    QTest::newRow("default page claims more than the stream holds") << introTooLong << "page";
}

void HelpViewerTest::damagedStructuresEndInPageOrCannotOpen() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, outcome);
    // Empty bytes mean that a marker was not found in the fixture. Without this check such a
    // "refused" row would pass for the wrong reason, as an empty file is refused too.
    QVERIFY(!bytes.isEmpty());
    QTemporaryDir dir;
    const QString path = showBook(dir, bytes);
    QVERIFY(!path.isEmpty());
    HelpViewer* viewer = HelpViewer::current();
    QVERIFY(viewer);
    QCOMPARE(visibleDialogs(), 0);
    // A refused book must show exactly the cannot-open text with its path, so a half-read page or
    // an empty window does not count as refusal.
    if (outcome == QLatin1String("refused")) {
        QVERIFY(!viewer->isFileOpen());
        QCOMPARE(viewer->browser()->toPlainText(), HelpViewer::cannotOpenText(path));
    } else {
        QVERIFY(viewer->isFileOpen());
        // Whatever page is shown is one of the book's, whole.
        QVERIFY(!viewer->currentPage().isEmpty());
        QVERIFY2(viewer->browser()->toPlainText().contains(QLatin1String("Fixture")),
                 qPrintable(viewer->browser()->toPlainText()));
    }
}

// Covers the path from the book's own records to the window: the title, the start page and the
// contents tree all come from the file. The tree must start out expanded and have the entry of the
// shown page selected.
void HelpViewerTest::showsDefaultTopicTitleAndContents() {
    HelpViewer::showHelpFile(fixturePath(QStringLiteral("fixture.chm")));
    QCOMPARE(visibleDialogs(), 0);
    HelpViewer* viewer = HelpViewer::current();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->parentWidget() == nullptr);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Fixture Help Book"));
    QCOMPARE(viewer->currentPage(), QStringLiteral("/intro.html"));
    const QString text = viewer->browser()->toPlainText();
    QVERIFY2(text.contains(QLatin1String("Fixture welcome page")), qPrintable(text));
    QVERIFY(text.contains(QLatin1String("This page is the default topic.")));

    QTreeWidget* tree = viewer->contentsTree();
    QVERIFY(!tree->isHidden());
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    QCOMPARE(top->text(0), QStringLiteral("Getting started"));
    QCOMPARE(top->childCount(), 1);
    // The ampersand is the decoded form; a tree that showed the raw entity from the contents file
    // would fail here.
    QCOMPARE(top->child(0)->text(0), QStringLiteral("Details & options"));
    QVERIFY(top->isExpanded());
    QCOMPARE(tree->currentItem(), top);
}

void HelpViewerTest::followsLinksInsideTheFile() {
    HelpViewer::showHelpFile(fixturePath(QStringLiteral("fixture.chm")));
    HelpViewer* viewer = HelpViewer::current();
    QVERIFY(viewer);
    // Positions and mouse clicks are used below, so the window has to be on screen and laid out
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QTextBrowser* browser = viewer->browser();
    const QColor green(0x00, 0x80, 0x00);
    // style.css, linked from the page, colours the heading.
    QCOMPARE(blockColour(browser->document(), QStringLiteral("Fixture welcome page")), green);

    const QPoint toDetails = linkPoint(browser, QStringLiteral("details page"));
    // Comparing the link under the point before clicking tells a wrongly computed point from a
    // link that does not work. The address is still relative here, as written in the page.
    QCOMPARE(browser->anchorAt(toDetails), QStringLiteral("pages/details.html#options"));
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, toDetails);
    // The click may take effect after control returns, so the page is polled while events are
    // processed.
    QTRY_COMPARE(viewer->currentPage(), QStringLiteral("/pages/details.html"));
    QVERIFY(browser->toPlainText().contains(QLatin1String("Fixture details page")));
    // currentPage() names the object without the fragment; the fragment stays in the browser's
    // source, which is what lets the view go to that place in the page.
    QCOMPARE(browser->source().fragment(), QStringLiteral("options"));
    // "../style.css" from the sub-folder page reaches the same stylesheet.
    QCOMPARE(blockColour(browser->document(), QStringLiteral("Fixture details page")), green);
    // Following a link in the page must also move the selection in the contents tree.
    QCOMPARE(viewer->contentsTree()->currentItem()->text(0), QStringLiteral("Details & options"));

    // The document has been replaced, so the point is computed anew. The link is relative to
    // /pages/, so "../intro.html" leads to /intro.html.
    const QPoint back = linkPoint(browser, QStringLiteral("welcome page"));
    QCOMPARE(browser->anchorAt(back), QStringLiteral("../intro.html"));
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, back);
    QTRY_COMPARE(viewer->currentPage(), QStringLiteral("/intro.html"));
    QVERIFY(browser->toPlainText().contains(QLatin1String("Fixture welcome page")));
    QVERIFY(browser->isBackwardAvailable());
    QCOMPARE(visibleDialogs(), 0);
}

// The rows that load are different spellings of one object in the book. The others name something
// outside it or nothing in it, and must give no image at all.
void HelpViewerTest::loadsResourcesOnlyFromTheFile_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("loads");
    QTest::newRow("relative") << "images/dot.png" << true;
    QTest::newRow("from the top") << "/images/dot.png" << true;
    QTest::newRow("with a fragment") << "images/dot.png#part" << true;
    QTest::newRow("backslashes") << "images\\dot.png" << true;
    QTest::newRow("ms-its form") << "ms-its:fixture.chm::/images/dot.png" << true;
    QTest::newRow("MSITStore form")
        << "mk:@MSITStore:C:\\Help\\fixture.chm::/images/dot.png" << true;
    QTest::newRow("ms-its without object") << "ms-its:fixture.chm" << false;
    QTest::newRow("not in the file") << "images/none.png" << false;
    QTest::newRow("web address") << "http://127.0.0.1:9/images/dot.png" << false;
    QTest::newRow("local file beside the book")
        << QUrl::fromLocalFile(fixturePath(QStringLiteral("images/dot.png"))).toString() << false;
}

void HelpViewerTest::loadsResourcesOnlyFromTheFile() {
    QFETCH(QString, link);
    QFETCH(bool, loads);
    HelpViewer::showHelpFile(fixturePath(QStringLiteral("fixture.chm")));
    HelpViewer* viewer = HelpViewer::current();
    QVERIFY(viewer);
    // Asks the browser directly, the way it looks up a picture while laying out a page, so no page
    // with such a link is needed.
    const QImage image =
        imageOf(viewer->browser()->loadResource(QTextDocument::ImageResource, QUrl(link)));
    QCOMPARE(!image.isNull(), loads);
    if (loads) {
        // The size and the colour show that the picture is the expected one and not some
        // placeholder.
        QCOMPARE(image.size(), QSize(4, 4));
        QCOMPARE(image.pixelColor(1, 1), QColor(Qt::red));
    }
}

void HelpViewerTest::contentsEntryShowsItsPage() {
    HelpViewer::showHelpFile(fixturePath(QStringLiteral("fixture.chm")));
    HelpViewer* viewer = HelpViewer::current();
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QTreeWidget* tree = viewer->contentsTree();

    QTreeWidgetItem* details = findItem(tree, QStringLiteral("Details & options"));
    QVERIFY(details);
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport. The nested
    // entry has a visible rectangle because its parent is expanded from the start.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(details).center());
    QTRY_COMPARE(viewer->currentPage(), QStringLiteral("/pages/details.html"));
    QVERIFY(viewer->browser()->toPlainText().contains(QLatin1String("Fixture details page")));

    QTreeWidgetItem* start = findItem(tree, QStringLiteral("Getting started"));
    QVERIFY(start);
    // This entry comes second on purpose: its page is the one shown at the beginning, so clicking
    // it first would change nothing and prove nothing.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(start).center());
    QTRY_COMPARE(viewer->currentPage(), QStringLiteral("/intro.html"));
}

void HelpViewerTest::helpAgainReusesOneWindow() {
    const QString path = fixturePath(QStringLiteral("fixture.chm"));
    HelpViewer::showHelpFile(path);
    // The QPointer outlives the window, so the test can later tell a deleted window from one that
    // is reused.
    QPointer<HelpViewer> first = HelpViewer::current();
    QVERIFY(first);
    QTreeWidgetItem* details = findItem(first->contentsTree(), QStringLiteral("Details & options"));
    QVERIFY(details);
    // Emits the signal itself in place of a double click or Enter. The handler runs within the
    // emit, so the page can be compared at once without polling.
    emit first->contentsTree()->itemActivated(details, 0);
    QCOMPARE(first->currentPage(), QStringLiteral("/pages/details.html"));

    HelpViewer::showHelpFile(path);
    QCOMPARE(HelpViewer::current(), first.data());
    QCOMPARE(helpWindows(), 1);
    QVERIFY(first->isVisible());
    // Shown again from its default topic, as a fresh book.
    QCOMPARE(first->currentPage(), QStringLiteral("/intro.html"));
    // The visit to the details page belongs to the earlier showing. With the history kept, Back
    // would lead there from a book that has just been opened.
    QVERIFY(!first->browser()->isBackwardAvailable());

    // Closed by the user: the next request opens a new window.
    first->close();
    // Deletion may still be pending after close(). Delivering it here lets the next lines see the
    // pointer turn null and current() become empty.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QVERIFY(HelpViewer::current() == nullptr);
    HelpViewer::showHelpFile(path);
    QVERIFY(HelpViewer::current());
    QVERIFY(HelpViewer::current()->isVisible());
    QCOMPARE(HelpViewer::current()->currentPage(), QStringLiteral("/intro.html"));
    QCOMPARE(helpWindows(), 1);
}

void HelpViewerTest::changedFileIsReadAnew() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Quenta.chm"));
    QVERIFY(QFile::copy(fixturePath(QStringLiteral("fixture.chm")), path));
    HelpViewer::showHelpFile(path);
    HelpViewer* viewer = HelpViewer::current();
    QVERIFY(viewer);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Fixture Help Book"));

    // The second book names its title, contents and start page only in a window definition.
    QVERIFY(QFile::remove(path));
    // QFile::copy does not overwrite, so the old book had to be removed first. The path stays the
    // same on purpose: a window that went by the name alone would keep showing the first book.
    QVERIFY(QFile::copy(fixturePath(QStringLiteral("other.chm")), path));
    HelpViewer::showHelpFile(path);
    QCOMPARE(HelpViewer::current(), viewer);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Other Help Book"));
    // The window definition of this book names pages/details.html as its default file and
    // intro.html as its home file; the default file has to win.
    QCOMPARE(viewer->currentPage(), QStringLiteral("/pages/details.html"));
    QVERIFY(viewer->browser()->toPlainText().contains(QLatin1String("Fixture details page")));
    // The first page shown lies in a sub-folder; its "../style.css" is still found.
    QCOMPARE(blockColour(viewer->browser()->document(), QStringLiteral("Fixture details page")),
             QColor(0x00, 0x80, 0x00));
    QVERIFY(!viewer->contentsTree()->isHidden());
    QCOMPARE(viewer->contentsTree()->topLevelItemCount(), 1);
    QCOMPARE(viewer->contentsTree()->currentItem()->text(0), QStringLiteral("Details & options"));

    QVERIFY(QFile::remove(path));
    HelpViewer::showHelpFile(path);
    // The open window is reused for the failure as well, so nothing of the former book may remain:
    // the text, the title and the contents tree are all checked.
    QCOMPARE(HelpViewer::current(), viewer);
    QCOMPARE(viewer->browser()->toPlainText(), HelpViewer::cannotOpenText(path));
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Help"));
    QVERIFY(viewer->contentsTree()->isHidden());
    QCOMPARE(visibleDialogs(), 0);
}

void HelpViewerTest::bookNamingNothingOpensAtItsFirstPage() {
    // #SYSTEM is stored uncompressed: renumber its topic, contents and title records to a code
    // nobody reads, so the file names none of them.
    QByteArray bytes = fixtureBytes(QStringLiteral("fixture.chm"));
    // The byte strings repeat the records as stored. In the first one, 02 00 is the code and 0B 00
    // the length 11, which is the ten characters of "intro.html" and their terminator. The search
    // stops before the terminator, hence 4 + 10 = 14 bytes.
    for (const QByteArray& record :
         {QByteArray("\x02\0\x0b\0intro.html", 14), QByteArray("\0\0\x0d\0contents.hhc", 16),
          QByteArray("\x03\0\x12\0Fixture Help Book", 21)}) {
        const qsizetype at = bytes.indexOf(record);
        // The message skips the four header bytes, because the zeros among them would cut it off
        // before the text.
        QVERIFY2(at >= 0, record.constData() + 4);
        // Only the low byte of the code changes. The length stays valid, so the reader steps over
        // the record and still finds the ones behind it.
        bytes[at] = '\x7f';
    }
    QTemporaryDir dir;
    QVERIFY(!showBook(dir, bytes).isEmpty());
    HelpViewer* viewer = HelpViewer::current();
    QVERIFY(viewer);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Help"));
    // With no topic named, a page of the book has to be chosen in its place, and here that is the
    // same page the fixture normally starts with.
    QCOMPARE(viewer->currentPage(), QStringLiteral("/intro.html"));
    QVERIFY(viewer->browser()->toPlainText().contains(QLatin1String("Fixture welcome page")));
    // The contents file is found by its extension.
    QVERIFY(!viewer->contentsTree()->isHidden());
    QVERIFY(findItem(viewer->contentsTree(), QStringLiteral("Details & options")));
}

void HelpViewerTest::closeAllDeletesTheWindow() {
    HelpViewer::closeAll();  // nothing open: nothing happens
    HelpViewer::showHelpFile(fixturePath(QStringLiteral("fixture.chm")));
    QPointer<HelpViewer> viewer = HelpViewer::current();
    QVERIFY(viewer);
    HelpViewer::closeAll();
    // No events are delivered in between, so closeAll() must delete the window before it returns.
    // A window closed with close() is allowed to go later.
    QVERIFY(viewer.isNull());
    QVERIFY(HelpViewer::current() == nullptr);
    QCOMPARE(helpWindows(), 0);
}

// `base` is the path of the page that holds the link, and relative links start from its folder,
// not from the page itself. The results are paths from the top of the book, without a fragment.
void HelpViewerTest::objectPathForLink_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");  // "-" for a link that leaves the file
    QTest::newRow("sibling") << "b.htm"
                             << "/dir/a.htm"
                             << "/dir/b.htm";
    QTest::newRow("parent") << "../b.htm"
                            << "/dir/a.htm"
                            << "/b.htm";
    // Surplus ".." steps are dropped at the top: from /dir/ the first one reaches /, the other two
    // stay there, and b.htm becomes /b.htm.
    QTest::newRow("above the top") << "../../../b.htm"
                                   << "/dir/a.htm"
                                   << "/b.htm";
    QTest::newRow("absolute") << "/x/b.htm"
                              << "/dir/a.htm"
                              << "/x/b.htm";
    QTest::newRow("dot segments") << "./sub/./c.htm"
                                  << "/a.htm"
                                  << "/sub/c.htm";
    QTest::newRow("fragment dropped") << "b.htm#part"
                                      << "/a.htm"
                                      << "/b.htm";
    // A link that is just a fragment stays on its page, so the base itself comes back.
    QTest::newRow("fragment alone") << "#part"
                                    << "/dir/a.htm"
                                    << "/dir/a.htm";
    QTest::newRow("escaped blank") << "my%20page.htm"
                                   << "/a.htm"
                                   << "/my page.htm";
    QTest::newRow("backslashes") << "sub\\c.htm"
                                 << "/a.htm"
                                 << "/sub/c.htm";
    // Before any page is shown the base is empty, and relative links then count from the top of
    // the book.
    QTest::newRow("no page yet") << "b.htm"
                                 << ""
                                 << "/b.htm";
    QTest::newRow("page url") << "chm:/dir/b.htm#x"
                              << "/a.htm"
                              << "/dir/b.htm";
    QTest::newRow("ms-its") << "ms-its:book.chm::/dir/b.htm"
                            << "/a.htm"
                            << "/dir/b.htm";
    QTest::newRow("ms-its no slash") << "ms-its:book.chm::b.htm"
                                     << "/a.htm"
                                     << "/b.htm";
    QTest::newRow("its") << "its:book.chm::/b.htm"
                         << "/a.htm"
                         << "/b.htm";
    QTest::newRow("MSITStore") << "mk:@MSITStore:C:\\dir\\book.chm::/dir/b.htm#x"
                               << "/a.htm"
                               << "/dir/b.htm";
    // Without "::" the link names a book but no object in it, so there is nothing to show.
    QTest::newRow("ms-its without object") << "ms-its:book.chm"
                                           << "/a.htm"
                                           << "-";
    QTest::newRow("web") << "https://example.org/b.htm"
                         << "/a.htm"
                         << "-";
    QTest::newRow("local file") << "file:///etc/hostname"
                                << "/a.htm"
                                << "-";
    QTest::newRow("script") << "javascript:void(0)"
                            << "/a.htm"
                            << "-";
}

void HelpViewerTest::objectPathForLink() {
    QFETCH(QString, link);
    QFETCH(QString, base);
    QFETCH(QString, expected);
    const auto path = xtal::objectPathForLink(QUrl(link), base);
    // An empty optional is turned into "-" so that it can stand in a table column. Paths in the
    // table begin with a slash, so the two cannot be confused.
    QCOMPARE(path.value_or(QStringLiteral("-")), expected);
}

void HelpViewerTest::parseSystem_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<ChmSystemInfo>("expected");
    // The window name has a default because few rows set it; the order of the values follows the
    // fields of ChmSystemInfo.
    auto info = [](QString contents, QString topic, QString title, QString window = {}) {
        return ChmSystemInfo{contents, topic, title, window};
    };
    ChmArchive archive;
    QVERIFY(archive.open(fixturePath(QStringLiteral("fixture.chm"))));
    // Reads the record block that a real book contains, so the parser is tested on more than the
    // blocks put together below.
    const auto real = archive.read(QStringLiteral("/#SYSTEM"));
    QVERIFY(real);
    const QByteArray title = systemRecord(3, QByteArray("Book\0", 5));

    QTest::newRow("written by chmcmd")
        << *real << info("contents.hhc", "intro.html", "Fixture Help Book");
    QTest::newRow("empty") << QByteArray() << info({}, {}, {});
    QTest::newRow("version only") << kSystemVersion << info({}, {}, {});
    QTest::newRow("all four") << kSystemVersion + systemRecord(0, QByteArray("toc.hhc\0", 8)) +
                                     systemRecord(2, QByteArray("a.htm\0", 6)) + title +
                                     systemRecord(5, QByteArray("main\0", 5))
                              << info("toc.hhc", "a.htm", "Book", "main");
    // The second record claims 600 bytes and has five. It is dropped as a whole, while the title
    // read before it is kept.
    QTest::newRow("length past the end")
        << kSystemVersion + title + systemRecord(2, "a.htm", 600) << info({}, {}, "Book");
    QTest::newRow("first record past the end")
        << kSystemVersion + systemRecord(3, "Book", 0xFFFF) << info({}, {}, {});
    // Three bytes are one short of a record header, so parsing has to end there without reading
    // beyond the data.
    QTest::newRow("half a record header at the end")
        << kSystemVersion + title + QByteArray("\x02\0\x05", 3) << info({}, {}, "Book");
    QTest::newRow("no terminator")
        << kSystemVersion + systemRecord(3, "Book") << info({}, {}, "Book");
    // The length covers all ten bytes, but the text ends at the first zero byte and what follows
    // is ignored.
    QTest::newRow("text after the terminator")
        << kSystemVersion + systemRecord(2, QByteArray("a.htm\0junk", 10)) << info({}, "a.htm", {});
    QTest::newRow("empty record") << kSystemVersion + systemRecord(2, {}) + title
                                  << info({}, {}, "Book");
    // When a code occurs twice the first record counts, so "Other" must not replace "Book".
    QTest::newRow("first of repeated records")
        << kSystemVersion + title + systemRecord(3, "Other") << info({}, {}, "Book");
    // The title comes last on purpose: it is found only if the parser steps over the unknown
    // records by their stated lengths.
    QTest::newRow("unknown codes skipped")
        << kSystemVersion + systemRecord(4, QByteArray(36, '\x7f')) + systemRecord(13, "T#SM") +
               title
        << info({}, {}, "Book");
    // The single byte E9 is not valid UTF-8 in this place; it has to be read as Windows-1252,
    // where it is an e with an acute accent.
    QTest::newRow("Windows-1252 title")
        << kSystemVersion + systemRecord(3, "Caf\xe9 help") << info({}, {}, "Caf\u00e9 help");
}

void HelpViewerTest::parseSystem() {
    QFETCH(QByteArray, data);
    QFETCH(ChmSystemInfo, expected);
    const ChmSystemInfo info = xtal::parseChmSystem(data);
    QCOMPARE(info.contentsFile, expected.contentsFile);
    QCOMPARE(info.defaultTopic, expected.defaultTopic);
    QCOMPARE(info.title, expected.title);
    QCOMPARE(info.defaultWindow, expected.defaultWindow);
}

void HelpViewerTest::parseWindows_data() {
    QTest::addColumn<QByteArray>("windows");
    QTest::addColumn<QByteArray>("strings");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<std::optional<ChmWindowInfo>>("expected");

    ChmArchive archive;
    QVERIFY(archive.open(fixturePath(QStringLiteral("other.chm"))));
    // The two blocks belong together: the window definitions hold offsets, and the text they point
    // to is in the strings.
    const auto realWindows = archive.read(QStringLiteral("/#WINDOWS"));
    const auto realStrings = archive.read(QStringLiteral("/#STRINGS"));
    QVERIFY(realWindows && realStrings);
    QTest::newRow("written by chmcmd")
        << *realWindows << *realStrings << "main"
        << std::optional(ChmWindowInfo{"main", "Other Help Book", "contents.hhc",
                                       "pages/details.html", "intro.html"});

    // Offsets: main 1, Title 6, toc.hhc 12, a.htm 20, home.htm 26, second 35.
    const QByteArray strings("\0main\0Title\0toc.hhc\0a.htm\0home.htm\0second\0", 42);
    const QByteArray one = windowEntry(0xC4, 1, 6, 12, 20, 26);
    // The home offset of 0 points to the zero byte at the start of the strings, so this window has
    // no home file.
    const QByteArray two = windowEntry(0xC4, 35, 6, 12, 26, 0);
    const ChmWindowInfo main{"main", "Title", "toc.hhc", "a.htm", "home.htm"};
    const ChmWindowInfo second{"second", "Title", "toc.hhc", "home.htm", {}};
    // The block starts with the number of entries and the size of one entry, and the entries
    // follow. With no name wanted, the first entry is taken.
    QTest::newRow("first when none wanted")
        << u32(2) + u32(0xC4) + one + two << strings << "" << std::optional(main);
    // The wanted name is in capitals and the stored one is not, so names must match in any case.
    QTest::newRow("the one wanted")
        << u32(2) + u32(0xC4) + one + two << strings << "SECOND" << std::optional(second);
    QTest::newRow("first when the wanted is absent")
        << u32(2) + u32(0xC4) + one + two << strings << "third" << std::optional(main);
    // The count says 1000 but one entry is there. The search has to stop at the end of the data
    // and then fall back to the first entry, since "second" was not found.
    QTest::newRow("count beyond the data")
        << u32(1000) + u32(0xC4) + one << strings << "second" << std::optional(main);
    // Both offsets lie beyond the 42 bytes of strings. Only the title and the contents file stay
    // empty; the other fields are still read.
    QTest::newRow("offsets past the strings")
        << u32(1) + u32(0xC4) + windowEntry(0xC4, 1, 4000, 0xFFFFFFFF, 20, 26) << strings << ""
        << std::optional(ChmWindowInfo{"main", {}, {}, "a.htm", "home.htm"});
    // Thirty bytes end in the middle of the string that starts at offset 26, so bytes 26 to 29
    // give "home" and reading has to stop there.
    QTest::newRow("unterminated last string")
        << u32(1) + u32(0xC4) + one << strings.left(30) << ""
        << std::optional(ChmWindowInfo{"main", "Title", "toc.hhc", "a.htm", "home"});
    QTest::newRow("entry too small to hold the fields")
        << u32(1) + u32(0x20) + QByteArray(0x20, '\0') << strings << ""
        << std::optional<ChmWindowInfo>();
    // The 0x80 bytes would hold the fields that are read, the last of which ends at 0x70. The
    // entry is refused all the same, because it is shorter than the 0xC4 bytes it claims.
    QTest::newRow("entry cut short")
        << u32(1) + u32(0xC4) + one.left(0x80) << strings << "" << std::optional<ChmWindowInfo>();
    QTest::newRow("no header") << QByteArray("\x01\0", 2) << strings << ""
                               << std::optional<ChmWindowInfo>();
}

void HelpViewerTest::parseWindows() {
    QFETCH(QByteArray, windows);
    QFETCH(QByteArray, strings);
    QFETCH(QString, wanted);
    QFETCH(std::optional<ChmWindowInfo>, expected);
    const auto window = xtal::parseChmWindows(windows, strings, wanted);
    QCOMPARE(window.has_value(), expected.has_value());
    // At this point both sides are known to be empty or filled alike, so an expected empty result
    // is complete here and neither optional is read without a value.
    if (!window) return;
    QCOMPARE(window->name, expected->name);
    QCOMPARE(window->title, expected->title);
    QCOMPARE(window->contentsFile, expected->contentsFile);
    QCOMPARE(window->defaultFile, expected->defaultFile);
    QCOMPARE(window->homeFile, expected->homeFile);
}

void HelpViewerTest::parseContents_data() {
    QTest::addColumn<QString>("hhc");
    QTest::addColumn<QList<ChmContentsEntry>>("expected");
    using List = QList<ChmContentsEntry>;
    QTest::newRow("fixture") << QString::fromUtf8(fixtureBytes(QStringLiteral("contents.hhc")))
                             << List{{0, "Getting started", "intro.html"},
                                     {1, "Details & options", "pages/details.html"}};
    // Values may have single quotes, double quotes or none, and closing tags may be missing. &#65;
    // and &#x42; are the decimal and the hexadecimal form of A and B. The second object names no
    // file, so its `local` stays empty.
    QTest::newRow("loose HTML, any case, any quotes")
        << "<ul><li><object TYPE='Text/Sitemap'><PARAM name=Name value=One>"
           "<param NAME=\"local\" VALUE=one.htm></object>"
           "<li><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Two &lt;2&gt; "
           "&#65;&#x42;\">"
           "</OBJECT></ul>"
        << List{{0, "One", "one.htm"}, {0, "Two <2> AB", ""}};
    // The depth is the number of open lists less one: A is in one list and gets 0, C is in three
    // and gets 2. Two lists are closed before D, which brings it back to 0.
    QTest::newRow("three levels and back")
        << "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"A\"></OBJECT>"
           "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"B\"></OBJECT>"
           "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"C\"></OBJECT></UL>"
           "</UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"D\"></OBJECT></UL>"
        << List{{0, "A", ""}, {1, "B", ""}, {2, "C", ""}, {0, "D", ""}};
    // Parameters count only within a sitemap object. The entry that remains has no name, so its
    // file name is shown instead.
    QTest::newRow("properties object and stray params ignored")
        << "<param name=\"Name\" value=\"stray\"><OBJECT type=\"text/site properties\">"
           "<param name=\"Name\" value=\"props\"></OBJECT><UL><LI>"
           "<OBJECT type=\"text/sitemap\"><param name=\"Local\" value=\"only.htm\"></OBJECT></UL>"
        << List{{0, "only.htm", "only.htm"}};
    // The two list ends at the start must not push the depth below zero, or A would come out at
    // the wrong level.
    QTest::newRow("more list ends than starts")
        << "</UL></UL><UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"A\">"
           "</OBJECT></UL></UL>"
        << List{{0, "A", ""}};
    QTest::newRow("comment skipped")
        << "<UL><!-- <OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"hidden\"></OBJECT> "
           "-->"
           "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"shown\"></OBJECT></UL>"
        << List{{0, "shown", ""}};
    // The text stops inside a quoted value with neither quote nor closing tag. What was read of B
    // so far still makes an entry.
    QTest::newRow("cut off inside a tag")
        << "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"A\"></OBJECT>"
           "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"B"
        << List{{0, "A", ""}, {0, "B", ""}};
    // A comment without an end swallows the rest of the text, so no entry comes out.
    QTest::newRow("unterminated comment") << "<UL><!-- <LI>" << List{};
    QTest::newRow("not a sitemap") << "plain text < with > brackets = and 'quotes" << List{};
}

void HelpViewerTest::parseContents() {
    QFETCH(QString, hhc);
    QFETCH(QList<ChmContentsEntry>, expected);
    const QList<ChmContentsEntry> entries = xtal::parseChmContents(hhc);
    // The sizes are compared first; a mismatch ends the test here, so the loop does not index past
    // the end of `expected`.
    QCOMPARE(entries.size(), expected.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].depth, expected[i].depth);
        QCOMPARE(entries[i].name, expected[i].name);
        QCOMPARE(entries[i].local, expected[i].local);
    }
}

void HelpViewerTest::decodeText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("UTF-8") << QByteArray("Caf\xc3\xa9") << QStringLiteral("Caf\u00e9");
    // E9 followed by a blank is not valid UTF-8, so the text is taken as Windows-1252, in which 80
    // is the euro sign.
    QTest::newRow("Windows-1252") << QByteArray("Caf\xe9 \x80")
                                  << QStringLiteral("Caf\u00e9 \u20ac");
    QTest::newRow("declared Windows-1251")
        << QByteArray(
               "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">\xcf")
        << QStringLiteral(
               "<meta http-equiv=\"Content-Type\" content=\"text/html; "
               "charset=windows-1251\">\u041f");
}

void HelpViewerTest::decodeText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(xtal::decodeChmText(bytes), expected);
}

void HelpViewerTest::archiveRefusesWhatItCannotRead() {
    ChmArchive archive;
    // An empty path, a folder and a file that is no book are each refused, and reading from the
    // archive afterwards gives nothing.
    QVERIFY(!archive.open(QString()));
    QVERIFY(!archive.open(QStringLiteral(XTAL_HELP_DATA_DIR)));
    QVERIFY(!archive.open(fixturePath(QStringLiteral("intro.html"))));
    QVERIFY(!archive.isOpen());
    QVERIFY(!archive.read(QStringLiteral("/intro.html")));

    // The fixture is as chmcmd writes it, with 0x10 where the second header GUID has 0x11; it
    // opens, and the file itself is left as it was.
    const QByteArray asWritten = fixtureBytes(QStringLiteral("fixture.chm"));
    QCOMPARE(asWritten.at(0x28), '\x10');
    QVERIFY(archive.open(fixturePath(QStringLiteral("fixture.chm"))));
    // Compares the file on disk after opening, since the differing header byte must not be
    // corrected in the file itself.
    QCOMPARE(fixtureBytes(QStringLiteral("fixture.chm")), asWritten);
    const auto page = archive.read(QStringLiteral("/intro.html"));
    QVERIFY(page);
    QCOMPARE(*page, fixtureBytes(QStringLiteral("intro.html")));
    // Links and records name objects in any case.
    QCOMPARE(archive.read(QStringLiteral("/Pages/DETAILS.html")),
             archive.read(QStringLiteral("/pages/details.html")));
    // Two empty results would also compare equal in the check before, so this one makes sure that
    // the object was found at all.
    QVERIFY(archive.read(QStringLiteral("/Pages/DETAILS.html")));
    // The standard header opens as well.
    QByteArray standard = asWritten;
    standard[0x28] = '\x11';
    QVERIFY(archive.openBytes(standard));
    // The same archive object now holds the book given as bytes, and the page must come out
    // identical to the one read from the file.
    QCOMPARE(archive.read(QStringLiteral("/intro.html")), page);
    QVERIFY(archive.open(fixturePath(QStringLiteral("fixture.chm"))));
    QVERIFY(!archive.read(QStringLiteral("/none.html")));
    // A name of 601 characters has to be looked up and reported as not found like any other.
    QVERIFY(!archive.read(QStringLiteral("/") + QString(600, QLatin1Char('a'))));
    QVERIFY(archive.objectPaths(100).contains(QStringLiteral("/pages/details.html")));
    // The argument limits how many paths are returned, and this book has more than two objects.
    QCOMPARE(archive.objectPaths(2).size(), 2);
    // Objects above the size limit are refused before anything is allocated for them.
    QVERIFY(archive.read(QStringLiteral("/intro.html"), quint64(page->size())));
    // The limit is inclusive: a page of exactly that size is read, and one byte less refuses it.
    QVERIFY(!archive.read(QStringLiteral("/intro.html"), quint64(page->size() - 1)));
}

void HelpViewerTest::programEndsWithHelpWindowOpen() {
    // Closing the last main window ends the program although the help window is still showing,
    // and the help window is closed on the way out.
    QWidget mainWindow;
    mainWindow.show();
    HelpViewer::showHelpFile(fixturePath(QStringLiteral("fixture.chm")));
    QPointer<HelpViewer> viewer = HelpViewer::current();
    QVERIFY(viewer && viewer->isVisible());
    // A timer of 0 ms fires once the event loop is running, so the window is closed from inside
    // exec(). Closed before that, it could not end a loop that had not started.
    QTimer::singleShot(0, &mainWindow, &QWidget::close);
    // If the help window kept the program alive, exec() would not return. After ten seconds this
    // ends it with code 1, which turns a hang into a failed comparison.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
    // The pointer must already be null when exec() returns, so the window goes while the
    // application still exists and not later, during static destruction.
    QVERIFY(viewer.isNull());
    QVERIFY(HelpViewer::current() == nullptr);

    // Ended without closing any window (exit()), the program still takes the help window along.
    HelpViewer::showHelpFile(fixturePath(QStringLiteral("fixture.chm")));
    viewer = HelpViewer::current();
    QVERIFY(viewer && viewer->isVisible());
    // exit() ends the loop without closing any window, so here the help window cannot rely on a
    // main window being closed; the end of the event loop alone has to remove it.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(viewer.isNull());
}

QTEST_MAIN(HelpViewerTest)
#include "help_viewer_test.moc"
