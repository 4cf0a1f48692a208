// Printing through a real CUPS scheduler into a cups-pdf queue. Run by cups_helper.sh, which
// sets up the scheduler and runs each test function in its own process with the queues it
// needs (Qt learns the printers once per process).
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTest>
#include <cmath>

#include "errors.h"
#include "print_test_support.h"
#include "qt_printer.h"

using namespace xtal;
using namespace xtal::test;

namespace {

const QString kNoDefault = QStringLiteral("There is no default printer currently selected");

QStringList pdfsIn(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("*.pdf")}, QDir::Files);
}

}  // namespace

class PrintCupsTest : public QObject {
    Q_OBJECT

    QString out_;    // the cups-pdf queue's output folder
    QString queue_;  // the cups-pdf queue's name

    // Nothing may reach the queue: waits a while to be sure no job is on its way.
    void expectNothingPrinted() {
        QTest::qWait(3000);
        QCOMPARE(pdfsIn(out_), QStringList());
    }

private slots:
    void initTestCase() {
        out_ = qEnvironmentVariable("XTAL_CUPS_OUT");
        queue_ = qEnvironmentVariable("XTAL_CUPS_QUEUE");
        if (out_.isEmpty() || queue_.isEmpty())
            QSKIP("needs the scheduler that cups_helper.sh starts");
    }

    void noDefaultAmongQueues() {
        QVERIFY(QPrinterInfo::availablePrinterNames().contains(queue_));
        QVERIFY(QPrinterInfo::defaultPrinterName().isEmpty());
        // A printer exists, but the system names none as its default: nothing is printed on
        // the first one that comes to hand.
        QCOMPARE(printerError([] { printResults(setUpTable(2), ""); }), kNoDefault);
        QCOMPARE(printerError([] { printerSetup(nullptr); }), kNoDefault);
        QVERIFY(!QtPrinterSurface::instance().printing());
        expectNothingPrinted();
    }

    void printsThroughDefaultQueue() {
        QCOMPARE(QPrinterInfo::defaultPrinterName(), queue_);
        QCOMPARE(pdfsIn(out_), QStringList());
        QtPrinterSurface& s = QtPrinterSurface::instance();
        printResults(setUpTable(3), "/lists/uhf.txt");
        QCOMPARE(s.printer().outputFormat(), QPrinter::NativeFormat);
        QCOMPARE(s.printer().printerName(), queue_);

        // cups-pdf writes the file some time after the job was handed over.
        QString pdf;
        QElapsedTimer clock;
        clock.start();
        while (pdf.isEmpty() && clock.elapsed() < 20000) {
            QTest::qWait(200);
            for (const QString& name : pdfsIn(out_)) {
                const QString full = QDir(out_).filePath(name);
                try {
                    if (pdfPageCount(full) >= 1) pdf = full;
                } catch (const std::exception&) {
                    // still being written
                }
            }
        }
        QVERIFY2(!pdf.isEmpty(), "no PDF from the queue within 20 s");
        QCOMPARE(pdfsIn(out_).size(), 1);
        QCOMPARE(pdfPageCount(pdf), 1);
        // cups-pdf names its file after the job's title.
        QVERIFY2(QFileInfo(pdf).fileName().startsWith(QStringLiteral("VESK_crystal_combinations")),
                 qPrintable(pdf));

        // cups-pdf turns the fonts into pictures: look for ink where the texts belong.
        const int dpi = 72;
        const QImage image = renderPage(pdf, 1, dpi);
        const double k = double(dpi) / s.printer().resolution();
        const QPointF origin = s.printer().pageRect(QPrinter::DevicePixel).topLeft();
        const auto px = [&](double x) { return int(std::floor((origin.x() + x) * k)); };
        const auto py = [&](double y) { return int(std::floor((origin.y() + y) * k)); };
        const int h = s.TextHeight("X");  // the body font, as the printout left it
        const int rowPx = std::max(2, py(300 + h) - py(300));

        QVERIFY(inkIn(image, QRect(px(200), py(100), 120, py(200) - py(100))) > 40);  // heading
        const double ratio = (s.PageWidth() - 400) / 505.0;
        const int widths[] = {75, 70, 90, 90, 90, 90};
        double x = 200;
        for (int c = 0; c < 6; ++c) {
            if (c > 0) x += std::lround(widths[c - 1] * ratio);
            // The header row and the first data row, each column where the layout puts it.
            QVERIFY2(inkIn(image, QRect(px(x), py(300), 8, rowPx)) > 3,
                     qPrintable(QStringLiteral("column %1 header").arg(c)));
            if (c == 0 || c == 1 || c == 3 || c == 5)
                QVERIFY2(inkIn(image, QRect(px(x), py(300 + h), 8, rowPx)) > 3,
                         qPrintable(QStringLiteral("column %1 row 1").arg(c)));
        }
        // Nothing left of the texts' x = 200, above the heading, or below the last row with
        // texts (rows 4 and later are empty).
        QCOMPARE(inkIn(image, QRect(0, 0, px(200) - 1, image.height())), 0);
        QCOMPARE(inkIn(image, QRect(0, 0, image.width(), py(100) - 1)), 0);
        QCOMPARE(inkIn(image, QRect(0, py(300 + 4 * h) + 2, image.width(), image.height())), 0);
    }

    void failsWithoutAnyQueue() {
        QVERIFY(QPrinterInfo::availablePrinterNames().isEmpty());
        QCOMPARE(printerError([] { printResults(setUpTable(2), ""); }), kNoDefault);
        QVERIFY(!QtPrinterSurface::instance().printing());
        expectNothingPrinted();
    }
};

QTEST_MAIN(PrintCupsTest)
#include "print_cups_test.moc"
