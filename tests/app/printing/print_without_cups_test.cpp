// Tests of printing where libcups cannot be loaded (the test puts a library of that name without
// any of its functions first on the search path): printing and the set-up say there is no
// default printer, as on a machine without CUPS, and a file chosen as the printer still prints.
#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "cups_library.h"
#include "errors.h"
#include "print_test_support.h"
#include "qt_printer.h"

using namespace xtal;
using namespace xtal::test;

class PrintWithoutCupsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    const QString kNoDefault = QStringLiteral("There is no default printer currently selected");

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(QDir::setCurrent(dir_.path()));
        // The premise: a libcups.so.2 is found, but it lacks the functions.
        QVERIFY2(!cupsLibrary(), "this test needs LD_LIBRARY_PATH to name the stand-in libcups");
    }

    void cleanup() { setPrinterSetupDialogHook({}); }

    void printingAndSetupFindNoDefaultPrinter() {
        int dialogs = 0;
        setPrinterSetupDialogHook([&](QPrinter&, QWidget*) {
            ++dialogs;
            return true;
        });
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QCOMPARE(printerError([] { printResults(setUpTable(2), "/lists/uhf.txt"); }),
                     kNoDefault);
            QCOMPARE(printerError([] { printerSetup(nullptr); }), kNoDefault);
            QVERIFY(!QtPrinterSurface::instance().printing());
        }
        QCOMPARE(dialogs, 0);
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());

        // The error box, as the window runs both: the message and its full stop.
        for (const auto& action : {std::function<void()>([] { printResults(setUpTable(2), ""); }),
                                   std::function<void()>([] { printerSetup(nullptr); })}) {
            const ErrorBoxSeen box = errorBoxOf(action);
            QVERIFY(box.seen);
            QCOMPARE(box.text, kNoDefault + '.');
        }
    }

    void fileChosenAsPrinterStillPrints() {
        const QString file = dir_.filePath(QStringLiteral("chosen.pdf"));
        QVERIFY(choosePdfFile(file));
        printResults(setUpTable(3), "");
        QCOMPARE(pdfPageCount(file), 1);
        QCOMPARE(QtPrinterSurface::instance().resolution(), 600);
    }
};

QTEST_MAIN(PrintWithoutCupsTest)
#include "print_without_cups_test.moc"
