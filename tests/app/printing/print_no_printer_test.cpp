// Tests of printing on a system whose print service cannot be reached, so that it has no
// printer either: the errors, and that a file chosen as the printer still works there. Runs in
// its own process: Qt learns the printers once per process.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app_title.h"
#include "error_box.h"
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

    // What the error box says for each way printing fails here, "Print results" and "Printer
    // setup" run as the window runs them: the message and the full stop of the rule, and a
    // system error's reason under its code on a line of its own, never as an escape.
    void errorBoxShowsEachFailureAsWritten() {
        const QString systemError =
            QStringLiteral("System Error.  Code: 1282.\n") + schedulerConnectError() + '.';
        const ResultsTable table = setUpTable(3);
        const ResultsTable twoPages = setUpTable(100);
        const auto choose = [this](const char* file) {
            QVERIFY(choosePdfFile(dir_.filePath(QLatin1String(file))));
        };
        // A second request while the first job's pages are being drawn (the window handles
        // its input between pages).
        const auto duringAJob = [&](const std::function<void()>& second) {
            choose("first.pdf");
            bool ran = false;
            QTimer::singleShot(0, [&] {
                ran = true;
                runHandler(nullptr, second);
            });
            printResults(twoPages, "/lists/uhf.txt");
            QVERIFY(ran);
            QCOMPARE(pdfPageCount(dir_.filePath(QStringLiteral("first.pdf"))), 2);
        };
        struct Case {
            const char* name;
            std::function<void()> action;
            QString shown;
        };
        const Case cases[] = {
            {"Print results, no print service", [&] { printResults(table, "/lists/uhf.txt"); },
             systemError},
            {"Printer setup, no print service", [] { printerSetup(nullptr); }, systemError},
            {"Print results into a folder that is not there",
             [&] {
                 choose("no such folder/out.pdf");
                 printResults(table, "");
             },
             QStringLiteral("Printer selected is not valid.")},
            {"Print results while printing", [&] { duringAJob([&] { printResults(table, ""); }); },
             QStringLiteral("Printing in progress.")},
            {"Printer setup confirmed while printing",
             [&] {
                 setPrinterSetupDialogHook([](QPrinter&, QWidget*) { return true; });
                 duringAJob([] { printerSetup(nullptr); });
             },
             QStringLiteral("Printing in progress.")},
        };
        for (const Case& c : cases) {
            const ErrorBoxSeen box = errorBoxOf(c.action);
            const QString what = QLatin1String(c.name) + QStringLiteral(": ") + box.text;
            QVERIFY2(box.seen, qPrintable(what));
            QVERIFY2(box.text == c.shown, qPrintable(what));
            QVERIFY2(!box.text.contains(QStringLiteral("\\n")), qPrintable(what));
            QCOMPARE(box.title, applicationTitle());
            QCOMPARE(box.icon, static_cast<int>(QMessageBox::Critical));
            QVERIFY(!QtPrinterSurface::instance().printing());
        }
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
