// Printing through a real CUPS scheduler into a cups-pdf queue. Run by cups_helper.sh, which
// sets up the scheduler and runs each test function in its own process with the queues it
// needs (Qt learns the printers once per process).
#include <signal.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTransform>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>

#include "app_fonts.h"
#include "errors.h"
#include "print_test_support.h"
#include "qt_printer.h"
#include "results_pdf.h"

using namespace xtal;
using namespace xtal::test;

namespace {

const QString kNoDefault = QStringLiteral("There is no default printer currently selected");
const QString kNotPrinting = QStringLiteral("Printer is not currently printing");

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

    // The queue's PDF once cups-pdf has written it (some time after the job was handed over).
    QString waitForPdf() {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            QTest::qWait(200);
            for (const QString& name : pdfsIn(out_)) {
                const QString full = QDir(out_).filePath(name);
                try {
                    if (pdfPageCount(full) >= 1) return full;
                } catch (const std::exception&) {
                    // still being written
                }
            }
        }
        return {};
    }

    // Prints a short table on the default queue and checks the landed page against the
    // resolution and printable area the queue was set up with (XTAL_CUPS_DPI, _MARGINS).
    void printsAndLandsAtQueueResolution() {
        const int dpi = qEnvironmentVariableIntValue("XTAL_CUPS_DPI");
        const QStringList margins = qEnvironmentVariable("XTAL_CUPS_MARGINS").split(' ');
        QVERIFY(dpi > 0 && margins.size() == 4);
        const auto units = [&](int i) {
            return int(std::lround(margins[i].toDouble() * dpi / 72));
        };

        QtPrinterSurface& s = QtPrinterSurface::instance();
        printResults(setUpTable(3), "/lists/uhf.txt");
        QVERIFY(!s.printing());
        QCOMPARE(s.printer().outputFormat(), QPrinter::NativeFormat);
        QCOMPARE(s.printer().printerName(), queue_);

        // What the queue reported: its resolution, and A4's printable area at it.
        QCOMPARE(s.resolution(), dpi);
        const QRect area = s.printableArea();
        const QSize sheet = QPageSize(QPageSize::A4).sizePixels(dpi);
        QCOMPARE(area.left(), units(0));
        QCOMPARE(area.top(), units(1));
        QVERIFY2(std::abs(sheet.width() - units(2) - area.right() - 1) <= 1,
                 qPrintable(QStringLiteral("right edge %1").arg(area.right())));
        QVERIFY2(std::abs(sheet.height() - units(3) - area.bottom() - 1) <= 1,
                 qPrintable(QStringLiteral("bottom edge %1").arg(area.bottom())));
        QCOMPARE(s.PageWidth(), area.width());
        QCOMPARE(s.PageHeight(), area.height());

        const QString pdf = waitForPdf();
        QVERIFY2(!pdf.isEmpty(), "no PDF from the queue within 20 s");
        QCOMPARE(pdfsIn(out_).size(), 1);
        QCOMPARE(pdfPageCount(pdf), 1);
        // cups-pdf names its file after the job's title.
        QVERIFY2(QFileInfo(pdf).fileName().startsWith(QStringLiteral("VESK_crystal_combinations")),
                 qPrintable(pdf));

        // cups-pdf turns the fonts into pictures: read the positions from the ink. One pixel
        // of the picture is dpi / 150 device units.
        const int render = 150;
        const QImage image = renderPage(pdf, 1, render);
        const double k = double(render) / dpi;
        const auto px = [&](double x) { return int(std::floor((units(0) + x) * k)); };
        const auto py = [&](double y) { return int(std::floor((units(1) + y) * k)); };
        const auto firstInkRow = [&](const QRect& band) {
            for (int y = band.top(); y <= band.bottom(); ++y)
                if (inkIn(image, QRect(band.left(), y, band.width(), 1)) > 0) return y;
            return -1;
        };
        const auto firstInkColumn = [&](const QRect& band) {
            for (int x = band.left(); x <= band.right(); ++x)
                if (inkIn(image, QRect(x, band.top(), 1, band.height())) > 0) return x;
            return -1;
        };
        // Where a text's ink begins below its top: the ascent as the printer measures it
        // (the baseline's place) less the capitals' height.
        const auto capOffset = [&](const char* face, int points, bool bold) {
            QFont f(QString::fromLatin1(face));
            f.setPixelSize(int(std::lround(points * dpi / 72.0)));
            f.setBold(bold);
            return windowsLineMetrics(f).ascent - QFontMetricsF(f).capHeight();
        };
        const double headingOffset = capOffset("Times New Roman", 12, true);
        const double titleOffset = capOffset("Tahoma", 10, false);

        // The heading's capitals, and the last column's title, which nothing stands above.
        const double ratio = (s.PageWidth() - 400) / 505.0;
        const int widths[] = {75, 70, 90, 90, 90, 90};
        double lastX = 200;
        for (int c = 1; c < 6; ++c) lastX += std::lround(widths[c - 1] * ratio);
        const int headingTop = firstInkRow(QRect(px(200), 0, px(300) - px(200), py(250)));
        const int titleTop = firstInkRow(QRect(px(lastX), 0, px(lastX + 100) - px(lastX), py(600)));
        QVERIFY(headingTop > 0 && titleTop > 0);
        const double gap = (titleTop - headingTop) / k;
        const QString where =
            QStringLiteral("heading ink at %1 px, titles at %2 px (%3 units apart)")
                .arg(headingTop)
                .arg(titleTop)
                .arg(gap);
        QVERIFY2(std::abs(headingTop - (units(1) + 100 + headingOffset) * k) <= 2,
                 qPrintable(where));
        QVERIFY2(std::abs(titleTop - (units(1) + 300 + titleOffset) * k) <= 2, qPrintable(where));
        QVERIFY2(std::abs(gap - (200 + titleOffset - headingOffset)) <= 2 / k, qPrintable(where));

        // The heading and the first column begin 200 units right of the printable area's edge.
        // The upper part of the capitals: enough rows for every letter's first dark pixels.
        QFont body(QStringLiteral("Tahoma"));
        body.setPixelSize(int(std::lround(10 * dpi / 72.0)));
        const int capsPx = std::max(3, int(std::lround(0.5 * QFontMetricsF(body).capHeight() * k)));
        const int headingLeft = firstInkColumn(QRect(0, headingTop, px(600), capsPx));
        const int firstTitleTop =
            firstInkRow(QRect(px(150), py(300), px(400) - px(150), py(500) - py(300)));
        const int titleLeft = firstInkColumn(QRect(0, firstTitleTop, px(600), capsPx));
        const QString left = QStringLiteral("heading from %1 px, first column from %2 px, not %3")
                                 .arg(headingLeft)
                                 .arg(titleLeft)
                                 .arg((units(0) + 200) * k);
        QVERIFY2(std::abs(headingLeft - (units(0) + 200) * k) <= 2, qPrintable(left));
        QVERIFY2(std::abs(titleLeft - (units(0) + 200) * k) <= 2, qPrintable(left));

        // Nothing left of the texts' x = 200 or above the heading.
        QCOMPARE(inkIn(image, QRect(0, 0, px(200) - 1, image.height())), 0);
        QCOMPARE(inkIn(image, QRect(0, 0, image.width(), py(100) - 1)), 0);
    }

    // What the set-up's printer properties show: paper, orientation and the resolution list.
    struct PropertiesShown {
        QString paper, resolution;
        bool landscape = false;
    };

    // Runs "Printer setup" with its real dialog. With `properties` the printer's properties
    // are opened, what they show is recorded, `properties` may change them, and they are
    // confirmed; then the dialog is confirmed with OK.
    PropertiesShown runSetupDialog(const std::function<void(QWidget*)>& properties) {
        PropertiesShown shown;
        int stage = 0;  // 1: properties asked for, 2: properties done
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, [&] {
            QWidget* page = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->inherits("QPrintPropertiesDialog")) page = w;
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (page && stage == 1) {
                stage = 2;
                const auto* sizes = page->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
                shown.paper = sizes ? sizes->currentText() : QString();
                const auto* turn = page->findChild<QAbstractButton*>(QStringLiteral("landscape"));
                shown.landscape = turn && turn->isChecked();
                if (QComboBox* dpi = resolutionList(page)) shown.resolution = dpi->currentText();
                properties(page);
                QMetaObject::invokeMethod(page, "accept", Qt::QueuedConnection);
            } else if (dialog && stage == 0) {
                stage = properties ? 1 : 2;
                // Clicked from outside this timer's own slot: the properties run modally.
                if (properties)
                    QTimer::singleShot(0, dialog, [dialog] {
                        dialog->findChild<QPushButton*>(QStringLiteral("properties"))->click();
                    });
            } else if (dialog && stage == 2 && !page) {
                stage = 3;
                poll.stop();
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }
        });
        setPrinterSetupDialogHook({});
        poll.start();
        printerSetup(nullptr);
        return shown;
    }

    // Letter, landscape and 300 dpi picked in the printer's properties.
    static void chooseLetterLandscape300(QWidget* page) {
        auto* sizes = page->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
        QVERIFY(sizes);
        for (int i = 0; i < sizes->count(); ++i)
            if (sizes->itemData(i).value<QPageSize>().key() == QLatin1String("Letter"))
                sizes->setCurrentIndex(i);
        page->findChild<QAbstractButton*>(QStringLiteral("landscape"))->click();
        QComboBox* dpi = resolutionList(page);
        QVERIFY(dpi);
        dpi->setCurrentIndex(dpi->findText(QStringLiteral("300 DPI")));
    }

    // The properties' list of the queue's resolutions (one of the printer's own options).
    static QComboBox* resolutionList(QWidget* page) {
        for (QComboBox* list : page->findChildren<QComboBox*>())
            if (list->property("_q_ppd_option").isValid() &&
                list->findText(QStringLiteral("300 DPI")) >= 0)
                return list;
        return nullptr;
    }

private slots:
    void initTestCase() {
        out_ = qEnvironmentVariable("XTAL_CUPS_OUT");
        queue_ = qEnvironmentVariable("XTAL_CUPS_QUEUE");
        if (out_.isEmpty()) QSKIP("needs the scheduler that cups_helper.sh starts");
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

    void printsAtQueueResolution() {
        QCOMPARE(QPrinterInfo::defaultPrinterName(), queue_);
        QCOMPARE(pdfsIn(out_), QStringList());
        printsAndLandsAtQueueResolution();

        // A resolution chosen in the set-up's dialog (Qt keeps the queue's options under a
        // private key of its print engine) wins over the queue's default.
        QtPrinterSurface& s = QtPrinterSurface::instance();
        const int queueDpi = s.resolution();
        const int chosenDpi = queueDpi == 600 ? 1200 : 600;
        QVERIFY(s.choosePrinter([&](QPrinter& p) {
            p.printEngine()->setProperty(
                QPrintEngine::PrintEnginePropertyKey(0xfe00),
                QStringList{QStringLiteral("Resolution"), QStringLiteral("%1dpi").arg(chosenDpi)});
            return true;
        }));
        QCOMPARE(s.printer().printerName(), queue_);
        QCOMPARE(s.resolution(), chosenDpi);
        const double leftPoints =
            qEnvironmentVariable("XTAL_CUPS_MARGINS").section(' ', 0, 0).toDouble();
        QCOMPARE(s.printableArea().left(), int(std::lround(leftPoints * chosenDpi / 72)));
    }

    // On a queue the seam also relies on Qt's CUPS engine keeping the job options, on the job
    // options tab and on the lists of the queue's own options.
    void seamFindsWhatItReliesOn() {
        const SetupSeen seen = seamCheckOfRealSetup(true);
        QVERIFY2(seen.gaps.isEmpty(), qPrintable(seen.gaps.join(QLatin1Char('\n'))));
        // And what it hides with them stays hidden.
        QVERIFY2(seen.offered.isEmpty(), qPrintable(seen.offered.join(QLatin1Char(' '))));
    }

    void refusedJobIsReported() {
        QtPrinterSurface& s = QtPrinterSurface::instance();
        // The queue does not accept jobs: said so, and nothing printed.
        QCOMPARE(printerError([] { printResults(setUpTable(3), "/lists/uhf.txt"); }), kNotPrinting);
        QVERIFY(!s.printing());
        expectNothingPrinted();
        const ErrorBoxSeen box = errorBoxOf([] { printResults(setUpTable(3), "/lists/uhf.txt"); });
        QVERIFY(box.seen);
        QCOMPARE(box.text, kNotPrinting + '.');
        QVERIFY(!s.printing());
        expectNothingPrinted();
        // Once it accepts them again, the next request prints.
        runTool(QStringLiteral("cupsaccept"), {queue_});
        printsAndLandsAtQueueResolution();
    }

    void failsWithoutAnyQueue() {
        QVERIFY(QPrinterInfo::availablePrinterNames().isEmpty());
        QCOMPARE(printerError([] { printResults(setUpTable(2), ""); }), kNoDefault);
        QVERIFY(!QtPrinterSurface::instance().printing());
        expectNothingPrinted();
    }

    // A range chosen in the set-up (Qt writes it into the queue's options and the printer's
    // range; odd pages only likewise) never drops pages: the whole table lands, every row at
    // the height the printer measures a line of 10-pt Tahoma on Windows.
    void wholeTableLandsWhateverRangeWasChosen() {
        const int dpi = qEnvironmentVariableIntValue("XTAL_CUPS_DPI");
        const int line = dpi == 600 ? 100 : dpi == 300 ? 51 : 0;
        QVERIFY(line > 0);
        QtPrinterSurface& s = QtPrinterSurface::instance();
        const auto key = QPrintEngine::PrintEnginePropertyKey(0xfe00);
        QVERIFY(s.choosePrinter([&](QPrinter& p) {
            p.printEngine()->setProperty(
                key, QStringList{QStringLiteral("page-ranges"), QStringLiteral("1-1"),
                                 QStringLiteral("page-set"), QStringLiteral("odd")});
            p.setPrintRange(QPrinter::PageRange);
            p.setFromTo(1, 1);
            return true;
        }));
        // A re-opened dialog shows what is in force: all pages.
        QCOMPARE(s.printer().printRange(), QPrinter::AllPages);
        const QStringList kept = s.printer().printEngine()->property(key).toStringList();
        QVERIFY2(!kept.contains(QStringLiteral("page-ranges")) &&
                     !kept.contains(QStringLiteral("page-set")),
                 qPrintable(kept.join(' ')));

        const int rows = 120;
        const ResultsTable table = setUpTable(rows);
        TapSurface tap(s);
        PrintTheStringList(table, "/lists/uhf.txt", tap);
        QVERIFY(!s.printing());

        // Rows per page by the layout's rules from that height and the queue's page height.
        std::vector<int> expected{0};
        int y = kFirstRowY;
        for (int r = 0; r < table.rowCount(); ++r) {
            if (r > 0) y += line;
            ++expected.back();
            if (y > s.PageHeight() - kPageMargin) {
                expected.push_back(0);
                y = kContinuationBaseY;
            }
        }
        std::vector<int> drawn(static_cast<std::size_t>(tap.page), 0);
        QStringList crystals;
        for (const auto& t : tap.texts) {
            if (t.font.Size == 10)  // the cells' 10-pt Tahoma; headings are not measured
                QVERIFY2(std::abs(t.height - line) <= 1,
                     qPrintable(QStringLiteral("'%1' measured %2 high at %3 dpi, not %4")
                                    .arg(QString::fromStdString(t.text))
                                    .arg(t.height)
                                    .arg(dpi)
                                    .arg(line)));
            if (t.x == kFirstColumnX && t.y != kHeadingY) {
                ++drawn[static_cast<std::size_t>(t.page - 1)];
                crystals << QString::fromStdString(t.text);
            }
        }
        QCOMPARE(drawn, expected);
        QVERIFY(tap.page >= 2);
        for (int r = 1; r <= rows; ++r)
            QVERIFY2(crystals.contains(QStringLiteral("%1.25").arg(r)), qPrintable(QString::number(r)));
        qInfo("%d dpi: row pitch %d, %d rows on page 1, %d pages for %d rows", dpi, line,
              expected.front(), int(expected.size()), table.rowCount());

        const QString pdf = waitForPdf();
        QVERIFY2(!pdf.isEmpty(), "no PDF from the queue within 20 s");
        QCOMPARE(pdfPageCount(pdf), tap.page);
        // The last page carries ink where its last row stands.
        const int render = 75;
        const QImage last = renderPage(pdf, tap.page, render);
        QVERIFY(inkIn(last, QRect(0, 0, last.width(), last.height())) > 0);
    }

    // "Printer setup" on a queue asks the scheduler before any dialog: gone, it says so as
    // "Print results" does, and no file stands in for the queue.
    void setupRefusedWithSchedulerGone() {
        QtPrinterSurface& s = QtPrinterSurface::instance();
        int dialogs = 0;
        const QString file = QDir(out_).filePath(QStringLiteral("fallback.pdf"));
        const auto stopScheduler = [] {
            const qint64 pid = qEnvironmentVariableIntValue("XTAL_CUPSD_PID");
            QVERIFY(pid > 0);
            QVERIFY(::kill(static_cast<pid_t>(pid), SIGTERM) == 0);
            QElapsedTimer clock;
            clock.start();
            // Gone means the process has ended, not only that it stopped answering: on its way
            // out it still removes its socket file, which turns "Connection refused" into "No
            // such file or directory" between two presses of a button.
            const auto ended = [pid] {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
                if (!stat.open(QIODevice::ReadOnly)) return true;
                const QByteArray line = stat.readAll();
                const qsizetype close = line.lastIndexOf(')');
                return close >= 0 && line.mid(close + 2, 1) == "Z";  // a zombie not yet reaped
            };
            for (;;) {
                try {
                    if (ended() && !schedulerConnectError().isEmpty()) return;
                } catch (const std::exception&) {
                    // still answering
                }
                QVERIFY2(clock.elapsed() < 10000, "the scheduler did not stop");
                QTest::qWait(100);
            }
        };
        // The dialog came back with a file because the queues went away while it was open.
        setPrinterSetupDialogHook([&](QPrinter& choice, QWidget*) {
            ++dialogs;
            stopScheduler();
            choice.setOutputFormat(QPrinter::PdfFormat);
            choice.setOutputFileName(file);
            return true;
        });
        QString error = printerError([] { printerSetup(nullptr); });
        QVERIFY2(isSchedulerUnreachable(error), qPrintable(error));
        QCOMPARE(dialogs, 1);
        QCOMPARE(s.printer().outputFormat(), QPrinter::NativeFormat);
        QCOMPARE(s.printer().printerName(), queue_);

        // Pressed again: the same box as "Print results", and no dialog at all.
        const QString printError = printerError([] { printResults(setUpTable(2), ""); });
        QVERIFY2(isSchedulerUnreachable(printError), qPrintable(printError));
        error = printerError([] { printerSetup(nullptr); });
        QCOMPARE(error, printError);
        QCOMPARE(dialogs, 1);
        QVERIFY(!modalShownDuring(
            [&] { QCOMPARE(printerError([] { printerSetup(nullptr); }), printError); }));
        QVERIFY(!QFile::exists(file));
    }

    // The set-up dialog opens on what was chosen in it before, and OK without a change keeps
    // it: Letter, landscape and 300 dpi chosen on a queue whose defaults are A4 and 600 dpi,
    // the dialog opened again and confirmed (once after a look at the properties, once without
    // opening them), and the job that lands is Letter, landscape and laid out at 300 dpi.
    void setupDialogRemembers() {
        QtPrinterSurface& s = QtPrinterSurface::instance();
        QCOMPARE(s.resolution(), 600);
        QCOMPARE(s.printer().pageLayout().pageSize().id(), QPageSize::A4);

        const PropertiesShown first = runSetupDialog(chooseLetterLandscape300);
        QCOMPARE(first.paper, QStringLiteral("A4"));
        QCOMPARE(first.resolution, QStringLiteral("600 DPI"));
        const auto chosen = [&] {
            const QPageLayout page = s.printer().pageLayout();
            return QStringLiteral("%1 %2 %3 dpi")
                .arg(page.pageSize().key())
                .arg(page.orientation() == QPageLayout::Landscape ? "landscape" : "portrait")
                .arg(s.resolution());
        };
        const QString letter = QStringLiteral("Letter landscape 300 dpi");
        QCOMPARE(chosen(), letter);

        // Opened again: the properties show the choice; OK keeps it.
        const PropertiesShown again = runSetupDialog([](QWidget*) {});
        QCOMPARE(again.paper, QStringLiteral("US Letter"));
        QVERIFY(again.landscape);
        QCOMPARE(again.resolution, QStringLiteral("300 DPI"));
        QCOMPARE(chosen(), letter);
        // And OK without opening them.
        runSetupDialog({});
        QCOMPARE(chosen(), letter);

        // "Reverse" takes no effect in the printout, so it is not offered.
        bool reverseOffered = true, reverseFound = false;
        QTimer::singleShot(300, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            reverseFound = dialog->findChild<QWidget*>(QStringLiteral("reverse")) != nullptr;
            reverseOffered = offeredIn(*dialog, "reverse");
            dialog->reject();
        });
        printerSetup(nullptr);
        QVERIFY2(reverseFound, "print dialog has no widget 'reverse'");
        QVERIFY(!reverseOffered);

        printResults(setUpTable(3), "/lists/uhf.txt");
        const QString pdf = waitForPdf();
        QVERIFY2(!pdf.isEmpty(), "no PDF from the queue within 20 s");
        // Letter, its landscape pages turned onto the sheet as CUPS turns them: the ink runs
        // along the sheet's long side.
        const QSizeF sheet = pdfPageSize(pdf);
        QVERIFY2(std::abs(sheet.width() - 612) < 2 && std::abs(sheet.height() - 792) < 2,
                 qPrintable(QStringLiteral("%1 x %2 pt").arg(sheet.width()).arg(sheet.height())));
        const int render = 150;
        const QImage image = renderPage(pdf, 1, render);
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(ink.height() > 2 * ink.width(),
                 qPrintable(QStringLiteral("ink %1 x %2 px").arg(ink.width()).arg(ink.height())));
        // Laid out at 300 dpi: the heading and the first column begin 200 of its dots (2/3 inch)
        // from the edge of the printable area, on Letter the whole sheet (at 600 dpi: 1/3 inch).
        const int start = std::min(ink.top(), image.height() - 1 - ink.bottom());
        QVERIFY2(std::abs(start - 200.0 / 300 * render) <= 2,
                 qPrintable(QStringLiteral("the texts begin %1 px from the sheet's edge, not %2")
                                .arg(start)
                                .arg(200.0 / 300 * render)));
    }

    // "Save results" as PDF lays the pages out as "Print results" prints them on the current
    // queue: 120 rows, printed and saved, give the same rows on each page, and every line of
    // ink (heading, titles, rows, in each column) begins at the same place on the paper.
    // XTAL_CUPS_CHOOSE=letter-landscape-300 first picks Letter, landscape and 300 dpi in the
    // set-up dialog. Saved first, so that both are the run's first printout.
    void savedPdfIsThePrintout() {
        QtPrinterSurface& s = QtPrinterSurface::instance();
        if (qEnvironmentVariable("XTAL_CUPS_CHOOSE") == QLatin1String("letter-landscape-300"))
            runSetupDialog(chooseLetterLandscape300);
        const bool landscape = s.printer().pageLayout().orientation() == QPageLayout::Landscape;
        const ResultsTable table = setUpTable(120);
        const std::string list = "/lists/uhf.txt";
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (qEnvironmentVariableIsSet("XTAL_KEEP_PRINT_FILES")) {
            dir.setAutoRemove(false);
            qInfo("saved file kept in %s", qPrintable(dir.path()));
        }
        const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
        {
            QFile file(saved);
            QVERIFY(file.open(QIODevice::WriteOnly));
            writeResultsPdf(table, list, file);
        }
        TapSurface tap(s);  // "Print results", watched
        PrintTheStringList(table, list, tap);
        const QString printed = waitForPdf();
        QVERIFY2(!printed.isEmpty(), "no PDF from the queue within 20 s");

        const int dpi = s.resolution();
        const QRect area = s.printableArea();
        const int pages = pdfPageCount(printed);
        QCOMPARE(pages, tap.page);
        QCOMPARE(pdfPageCount(saved), pages);
        // The same sheet; the queue's landscape pages are turned onto it upright.
        QSizeF sheet = pdfPageSize(printed);
        if (landscape) sheet.transpose();
        const QSizeF savedSheet = pdfPageSize(saved);
        QVERIFY2(std::abs(sheet.width() - savedSheet.width()) < 1 &&
                     std::abs(sheet.height() - savedSheet.height()) < 1,
                 qPrintable(QStringLiteral("printed on %1 x %2 pt, saved on %3 x %4 pt")
                                .arg(sheet.width())
                                .arg(sheet.height())
                                .arg(savedSheet.width())
                                .arg(savedSheet.height())));

        // Strips of the sheet, one for each column, from a little left of where it begins.
        const double ratio = (area.width() - 400) / 505.0;
        const int widths[] = {75, 70, 90, 90, 90, 90};
        std::vector<int> starts{area.left() + kFirstColumnX - 50};
        for (int c = 1; c < 6; ++c)
            starts.push_back(starts.back() + int(std::lround(widths[c - 1] * ratio)));

        QStringList rowsPerPage;
        int worstTop = 0, worstLeft = 0, lines = 0;
        double sumTop = 0, sumLeft = 0;
        for (int page = 1; page <= pages; ++page) {
            QImage paper = renderGrayPage(printed, page, dpi);
            if (landscape) paper = paper.transformed(QTransform().rotate(90));
            const QImage file = renderGrayPage(saved, page, dpi);
            QCOMPARE(paper.size(), file.size());
            for (int c = 0; c < 6; ++c) {
                const int x1 = c < 5 ? starts[c + 1] : paper.width();
                const std::vector<InkLine> p = inkLines(paper, starts[c], x1);
                const std::vector<InkLine> f = inkLines(file, starts[c], x1);
                const QString where =
                    QStringLiteral("page %1, column %2: %3 lines printed, %4 saved")
                        .arg(page)
                        .arg(c)
                        .arg(p.size())
                        .arg(f.size());
                QVERIFY2(p.size() == f.size() && p.size() > 0, qPrintable(where));
                for (std::size_t i = 0; i < p.size(); ++i) {
                    const QString line =
                        where + QStringLiteral("; line %1 printed from %2,%3, saved from %4,%5")
                                    .arg(i)
                                    .arg(p[i].left)
                                    .arg(p[i].top)
                                    .arg(f[i].left)
                                    .arg(f[i].top);
                    QVERIFY2(
                        std::abs(p[i].top - f[i].top) <= 2 && std::abs(p[i].left - f[i].left) <= 2,
                        qPrintable(line));
                    worstTop = std::max(worstTop, std::abs(p[i].top - f[i].top));
                    worstLeft = std::max(worstLeft, std::abs(p[i].left - f[i].left));
                    sumTop += f[i].top - p[i].top;
                    sumLeft += f[i].left - p[i].left;
                    ++lines;
                }
                if (c == 0) {
                    // The heading, then one line for each crystal the printer drew on the page.
                    int crystals = 0;
                    for (const auto& t : tap.texts)
                        crystals += t.page == page && t.x == kFirstColumnX && t.y != kHeadingY &&
                                    !t.text.empty();
                    QCOMPARE(int(p.size()), 1 + crystals);
                    rowsPerPage << QString::number(crystals);
                }
            }
        }
        qInfo(
            "%s %d dpi, printable %d,%d %dx%d: rows per page (titles counted) %s in both; "
            "%d lines apart at most %d dots down (mean %.2f), %d across (mean %.2f)",
            qPrintable(s.printer().pageLayout().pageSize().key()), dpi, area.left(), area.top(),
            area.width(), area.height(), qPrintable(rowsPerPage.join(QStringLiteral(" + "))), lines,
            worstTop, sumTop / lines, worstLeft, sumLeft / lines);
    }

    void failsWithSchedulerStopped() {
        // Not being able to ask is reported as such, with CUPS's code and the reason the
        // connection failed: libcups itself would say "Bad file descriptor" here, the errno of
        // closing a connection that never opened.
        const QString reason = schedulerConnectError();
        QVERIFY(!reason.isEmpty());
        QVERIFY(reason != QString::fromLocal8Bit(std::strerror(EBADF)));
        QString error = printerError([] { printResults(setUpTable(2), ""); });
        QCOMPARE(error, QStringLiteral("System Error.  Code: 1282.\n") + reason);
        error = printerError([] { printerSetup(nullptr); });
        QCOMPARE(error, QStringLiteral("System Error.  Code: 1282.\n") + reason);
        QVERIFY(!QtPrinterSurface::instance().printing());
        // The error box shows the reason on a line of its own.
        for (const auto& action : {std::function<void()>([] { printResults(setUpTable(2), ""); }),
                                   std::function<void()>([] { printerSetup(nullptr); })}) {
            const ErrorBoxSeen box = errorBoxOf(action);
            QVERIFY(box.seen);
            QCOMPARE(box.text, QStringLiteral("System Error.  Code: 1282.\n") + reason + '.');
        }
    }
};

QTEST_MAIN(PrintCupsTest)
#include "print_cups_test.moc"
