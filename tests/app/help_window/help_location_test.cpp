// Where Menu > Help finds its book: the start folder's Quenta.chm first, then the installed
// one beside the program's bin/, and a cannot-open text naming both when neither is there.
#include "help_location.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include "help_viewer.h"
#include "vesk_crystals.h"

using namespace xtal;

namespace {

// The data directory macro has to expand to a string literal, because it is joined with the file
// name at compile time.
const QString kFixture = QStringLiteral(XTAL_HELP_DATA_DIR "/fixture.chm");

// QFile::copy neither creates folders nor overwrites a file, so the target's folder is made first
// and a second copy to the same place returns false.
bool copyBook(const QString& to) {
    return QDir().mkpath(QFileInfo(to).path()) && QFile::copy(kFixture, to);
}

}  // namespace

class HelpLocationTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { HelpViewer::closeAll(); }

    void placesInOrder_data() {
        QTest::addColumn<bool>("inStartFolder");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("found");  // index into the places, -1 for none
        QTest::newRow("both: the start folder's wins") << true << true << 0;
        QTest::newRow("start folder only") << true << false << 0;
        QTest::newRow("installed only") << false << true << 1;
        QTest::newRow("neither") << false << false << -1;
    }
    void placesInOrder() {
        QFETCH(bool, inStartFolder);
        QFETCH(bool, installed);
        QFETCH(int, found);
        QTemporaryDir start, prefix;
        QVERIFY(start.isValid() && prefix.isValid());
        const QString binDir = prefix.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(binDir));
        // The places are compared before any book is copied, so the list has to come back whether
        // or not the files exist, with the installed path free of "bin/..".
        const QStringList places = helpBookPlaces(start.path(), binDir);
        QCOMPARE(places,
                 QStringList({start.filePath(QStringLiteral("Quenta.chm")),
                              prefix.filePath(QStringLiteral("share/xtalplan/Quenta.chm"))}));
        if (inStartFolder) QVERIFY(copyBook(places[0]));
        if (installed) QVERIFY(copyBook(places[1]));
        // A `found` of -1 stands for the empty string and is tested first, so the list is not
        // indexed with it.
        QCOMPARE(findHelpBook(places), found < 0 ? QString() : places[found]);
        // A folder of the book's name is no book.
        if (!inStartFolder) {
            // In the "installed only" row this folder sits at the first place, and the search
            // still has to go on to the second. With a book in the start folder the name is taken
            // and mkdir would fail, hence the condition.
            QVERIFY(QDir(start.path()).mkdir(QStringLiteral("Quenta.chm")));
            QCOMPARE(findHelpBook(places), found < 0 ? QString() : places[found]);
        }
    }

    void startFolderBookWins() {
        QTemporaryDir start;
        QVERIFY(start.isValid() && copyBook(start.filePath(QStringLiteral("Quenta.chm"))));
        TForm1 form;
        form.CurrentD = start.path();
        form.Help1->trigger();
        HelpViewer* viewer = HelpViewer::current();
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->fileName(), start.filePath(QStringLiteral("Quenta.chm")));
        QVERIFY(viewer->isFileOpen());

        // Esc and Ctrl+W close the help window.
        for (const QKeySequence& key :
             {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            // The first round meets the window opened above; the second needs a new one, since Esc
            // has closed it. The pointer is therefore fetched again after each trigger.
            form.Help1->trigger();
            viewer = HelpViewer::current();
            QVERIFY(viewer && QTest::qWaitForWindowActive(viewer));
            // Closing may delete the window or just hide it. The QPointer turns null on deletion,
            // so both outcomes can be tested without touching a dead object.
            QPointer<HelpViewer> watched = viewer;
            QTest::keySequence(viewer->browser(), key);
            QTRY_VERIFY(watched.isNull() || !watched->isVisible());
        }
    }

    void neitherBookNamesBothPlaces() {
        // This test's program lives in the build tree, with no share/xtalplan beside it.
        QTemporaryDir start;
        QVERIFY(start.isValid());
        const QStringList places = helpBookPlaces(start.path());
        // Checks the precondition: a book at either place would make the rest of the test
        // meaningless.
        QVERIFY(findHelpBook(places).isEmpty());
        TForm1 form;
        form.CurrentD = start.path();
        form.Help1->trigger();
        HelpViewer* viewer = HelpViewer::current();
        QVERIFY(viewer && viewer->isVisible());
        QVERIFY(!viewer->isFileOpen());
        const QString text = viewer->browser()->toPlainText();
        QVERIFY2(text.startsWith(QStringLiteral("Cannot open the help file")), qPrintable(text));
        for (const QString& place : places) QVERIFY2(text.contains(place), qPrintable(text));
    }

    // The installed book, found from a copy of this program moved into a prefix of its own
    // and started in an empty folder: the way a relocated install runs.
    void installedBookShowsFromAnEmptyFolder() {
        // This function runs in two processes. The parent has no XTAL_RELOCATED and starts a copy
        // of the program with it set; the copy does the real checks and returns here, or it would
        // start yet another copy.
        if (qEnvironmentVariableIsSet("XTAL_RELOCATED")) {
            TForm1 form;
            form.CurrentD = QDir::currentPath();
            form.Help1->trigger();
            HelpViewer* viewer = HelpViewer::current();
            QVERIFY(viewer && viewer->isFileOpen());
            QCOMPARE(viewer->fileName(),
                     QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                     QStringLiteral("/../share/xtalplan/Quenta.chm")));
            QVERIFY(!viewer->browser()->toPlainText().isEmpty());
            return;
        }
        QTemporaryDir prefix, empty;
        QVERIFY(prefix.isValid() && empty.isValid());
        const QString copy = prefix.filePath(QStringLiteral("bin/help_location_copy"));
        QVERIFY(QDir().mkpath(prefix.filePath(QStringLiteral("bin"))));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QVERIFY(copyBook(prefix.filePath(QStringLiteral("share/xtalplan/Quenta.chm"))));
        QProcess run;
        // The child inherits the whole environment plus the marker, so display and library
        // settings still apply to it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XTAL_RELOCATED"), QStringLiteral("1"));
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(empty.path());
        run.setProcessChannelMode(QProcess::MergedChannels);
        // The argument is a test function's name, which makes Qt Test run that function alone in
        // the copy.
        run.start(copy, {QStringLiteral("installedBookShowsFromAnEmptyFolder")});
        QVERIFY(run.waitForFinished(30000));
        // A Qt Test program exits with its number of failures, so 0 means the child passed;
        // otherwise its merged output becomes the message here.
        QVERIFY2(run.exitCode() == 0, run.readAll().constData());
    }
};

QTEST_MAIN(HelpLocationTest)
#include "help_location_test.moc"
