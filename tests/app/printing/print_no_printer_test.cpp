// Tests of printing on a system whose print service cannot be reached, so that it has no
// printer either: the errors, and that a file chosen as the printer still works there. Runs in
// its own process: Qt learns the printers once per process.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "errors.h"
#include "print_test_support.h"
#include "qt_printer.h"

using namespace xtal;
using namespace xtal::test;

class PrintNoPrinterTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(QDir::setCurrent(dir_.path()));
        // The premise: there is no print service to ask, so no printer at all.
        QVERIFY2(QPrinterInfo::availablePrinterNames().isEmpty(),
                 "this test needs a system without printers (CUPS_SERVER names no scheduler)");
    }

    void cleanup() { setPrinterSetupDialogHook({}); }

    void printingFailsAndPrintsNothing() {
        const ResultsTable table = setUpTable(3);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            // The second attempt fails the same way: the first left no job open. Not being able
            // to ask for the default printer is not the same as having none.
            const QString error = printerError([&] { printResults(table, "/lists/uhf.txt"); });
            QVERIFY2(isSchedulerUnreachable(error), qPrintable(error));
            QVERIFY(!QtPrinterSurface::instance().printing());
        }
        // Qt's own fallback would have been a PDF file: none was written anywhere near.
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }

    void setupFailsBeforeAnyDialog() {
        int dialogs = 0;
        setPrinterSetupDialogHook([&](QPrinter&, QWidget*) {
            ++dialogs;
            return true;
        });
        QString error = printerError([] { printerSetup(nullptr); });
        QVERIFY2(isSchedulerUnreachable(error), qPrintable(error));
        QCOMPARE(dialogs, 0);

        // Nor does the real dialog open.
        QVERIFY(!modalShownDuring([&] { error = printerError([] { printerSetup(nullptr); }); }));
        QVERIFY2(isSchedulerUnreachable(error), qPrintable(error));
    }

    void fileChosenAsPrinterStillPrints() {
        const QString file = dir_.filePath(QStringLiteral("chosen.pdf"));
        QVERIFY(choosePdfFile(file));
        printResults(setUpTable(1), "");
        QCOMPARE(pdfPageCount(file), 1);
        // With a printer chosen the set-up opens again.
        int dialogs = 0;
        setPrinterSetupDialogHook([&](QPrinter& choice, QWidget*) {
            ++dialogs;
            return choice.outputFileName() == file;
        });
        printerSetup(nullptr);
        QCOMPARE(dialogs, 1);
    }
};

QTEST_MAIN(PrintNoPrinterTest)
#include "print_no_printer_test.moc"
