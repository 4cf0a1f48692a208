// Tests of the Qt printing adapter on PDF files read back with poppler: where the texts land,
// in which fonts, the job's errors, the printer choice and printing again during a job.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app_fonts.h"
#include "errors.h"
#include "print_test_support.h"
#include "qt_printer.h"

using namespace xtal;
using namespace xtal::test;

namespace {

const QString kInProgress = QStringLiteral("Printing in progress");
const QString kNotValid = QStringLiteral("Printer selected is not valid");
const QString kNotPrinting = QStringLiteral("Printer is not currently printing");

QtPrinterSurface& surface() {
    return QtPrinterSurface::instance();
}

// From now on the printouts go to this PDF file.
void choosePdf(const QString& file, int dpi = 600, QPageSize::PageSizeId size = QPageSize::A4,
               QPageLayout::Orientation orientation = QPageLayout::Portrait) {
    const bool applied = surface().choosePrinter([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(file);
        p.setResolution(dpi);
        p.setPageSize(QPageSize(size));
        p.setPageOrientation(orientation);
        return true;
    });
    if (!applied) throw std::runtime_error("printer choice not applied");
}

// A word's box in the surface's device pixels: pdftotext measures in points from the page's
// corner, the surface draws from the printable area's corner. In text turned by a small
// angle, pdftotext's boxes of the later words on a line grow upwards with their distance from
// the line's start, while their bottoms stay on the turned line: the top-left corner of a
// text is best found from the bottom.
struct DevicePos {
    double x, top, bottom;
    double boxHeight() const { return bottom - top; }
    double topFrom(double textHeight) const { return bottom - textHeight; }
};
DevicePos toDevice(const PdfWord& w, const QPrinter& p) {
    const double k = p.resolution() / 72.0;
    const QPointF origin = p.pageRect(QPrinter::DevicePixel).topLeft();
    return {w.xMin * k - origin.x(), w.yMin * k - origin.y(), w.yMax * k - origin.y()};
}

const PdfWord* findWord(const std::vector<PdfWord>& words, const QString& text, int page = 1) {
    for (const PdfWord& w : words)
        if (w.page == page && w.text == text) return &w;
    return nullptr;
}

int countWords(const std::vector<PdfWord>& words, const QString& text) {
    int n = 0;
    for (const PdfWord& w : words) n += w.text == text;
    return n;
}

RowTexts rowOf(const char* first) {
    return {first, "a", "b", "c", "d", "e"};
}

}  // namespace

class PrintPdfTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

private slots:
    void initTestCase() {
        // Wine's Tahoma is not in fontconfig's folders; the program registers it at start,
        // and so does this test, which has no start-up.
        xtal::registerFonts();
        QVERIFY(dir_.isValid());
        // To look at what was printed: keep the files, and say where they are.
        if (qEnvironmentVariableIsSet("XTAL_KEEP_PRINT_FILES")) {
            dir_.setAutoRemove(false);
            qInfo("printed files kept in %s", qPrintable(dir_.path()));
        }
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(),
                 "poppler-utils (pdftotext, pdfinfo, pdffonts, pdftoppm) are needed");
    }

    void cleanup() {
        setPrinterSetupDialogHook({});
        if (surface().printing()) {
            surface().Abort();
            QFAIL("a job was left open");
        }
    }

    // Must run first: the surface's font is carried from one printout to the next, and only
    // the process's first printout starts from the upright font.
    void headingUprightInFirstPrintoutTurnedAfter() {
        QCOMPARE(surface().Font().Orientation, 0);
        const ResultsTable table = setUpTable(2);
        const std::string list = "/lists/uhf.txt";
        for (int run = 1; run <= 2; ++run) {
            const QString file = path(QStringLiteral("heading%1.pdf").arg(run));
            choosePdf(file);
            printResults(table, list);
            const auto words = readWords(file);
            const PdfWord* first = findWord(words, QStringLiteral("VESK"));
            const PdfWord* last = findWord(words, QStringLiteral("/lists/uhf.txt"));
            QVERIFY(first && last);
            QVERIFY(findWord(words, QStringLiteral("crystal")) &&
                    findWord(words, QStringLiteral("combinations")));
            // The heading's top-left corner stays at (200, 100) however it is turned.
            const DevicePos at = toDevice(*first, surface().printer());
            QVERIFY2(std::abs(at.x - 200) <= 3 && std::abs(at.top - 100) <= 3,
                     qPrintable(QStringLiteral("heading at %1,%2").arg(at.x).arg(at.top)));
            // y grows downwards: text turned counter-clockwise rises to the right.
            const double slope = (last->yMax - first->yMax) / (last->xMin - first->xMin);
            const double expected = run == 1 ? 0.0 : -std::tan(std::numbers::pi / 180.0);
            QVERIFY2(std::abs(slope - expected) < 0.002,
                     qPrintable(QStringLiteral("run %1: slope %2").arg(run).arg(slope)));

            // The first-page heading in a Times face, bold; the rows in Tahoma.
            const QStringList fonts = pdfFontNames(file);
            const auto has = [&](const QString& part) {
                return std::any_of(fonts.begin(), fonts.end(),
                                   [&](const QString& f) { return f.contains(part); });
            };
            QVERIFY2(has(QStringLiteral("Tahoma")), qPrintable(fonts.join(',')));
            QVERIFY2(
                has(QStringLiteral("LiberationSerif-Bold")) || has(QStringLiteral("TimesNewRoman")),
                qPrintable(fonts.join(',')));
        }
    }

    void textsLandWhereTheLayoutPutsThem_data() {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("A4 portrait 600 dpi") << 600 << int(QPageSize::A4) << false;
        QTest::newRow("Letter landscape 600 dpi") << 600 << int(QPageSize::Letter) << true;
        QTest::newRow("A4 portrait 300 dpi") << 300 << int(QPageSize::A4) << false;
    }

    void textsLandWhereTheLayoutPutsThem() {
        QFETCH(int, dpi);
        QFETCH(int, size);
        QFETCH(bool, landscape);
        const QString file = path(QStringLiteral("layout%1.pdf").arg(QTest::currentDataTag()));
        choosePdf(file, dpi, QPageSize::PageSizeId(size),
                  landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        const ResultsTable table = setUpTable(100);
        TapSurface tap(surface());
        PrintTheStringList(table, "/lists/uhf.txt", tap);
        QVERIFY(!surface().printing());

        const QPrinter& p = surface().printer();
        QCOMPARE(pdfPageCount(file), tap.page);
        QVERIFY(tap.page >= 2);

        // The page size the layout works with is the printable part of the PDF's page.
        const QSizeF page = pdfPageSize(file);
        const QMarginsF m = p.pageLayout().margins(QPageLayout::Point);
        const double k = dpi / 72.0;
        QVERIFY(std::abs((page.width() - m.left() - m.right()) * k - surface().PageWidth()) <= k);
        QVERIFY(std::abs((page.height() - m.top() - m.bottom()) * k - surface().PageHeight()) <= k);
        QCOMPARE(surface().PageWidth() > surface().PageHeight(), landscape);

        // Every text the layout drew is found where it was put, at the measured height, and
        // nothing else is on the pages.
        const auto words = readWords(file);
        std::vector<bool> used(words.size(), false);
        std::size_t tokens = 0;
        for (const auto& t : tap.texts) {
            const QString text = QString::fromStdString(t.text);
            const QStringList parts = text.split(' ', Qt::SkipEmptyParts);
            tokens += static_cast<std::size_t>(parts.size());
            if (parts.isEmpty()) continue;
            const QString where =
                QStringLiteral("'%1' at %2,%3 page %4").arg(text).arg(t.x).arg(t.y).arg(t.page);
            int best = -1;
            double bestDistance = std::numeric_limits<double>::max();
            for (std::size_t i = 0; i < words.size(); ++i) {
                if (used[i] || words[i].page != t.page || words[i].text != parts[0]) continue;
                const DevicePos d = toDevice(words[i], p);
                const double distance = std::abs(d.x - t.x) + std::abs(d.topFrom(t.height) - t.y);
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = static_cast<int>(i);
                }
            }
            QVERIFY2(best >= 0, qPrintable(QStringLiteral("missing: ") + where));
            used[static_cast<std::size_t>(best)] = true;
            const DevicePos d = toDevice(words[static_cast<std::size_t>(best)], p);
            if (text.startsWith(' ')) {
                // A leading blank is printed: the letters begin one blank's width right.
                QVERIFY2(d.x > t.x + 3 && d.x < t.x + 0.4 * t.height, qPrintable(where));
            } else {
                QVERIFY2(std::abs(d.x - t.x) <= 3,
                         qPrintable(where + QStringLiteral(" x=%1").arg(d.x)));
            }
            QVERIFY2(std::abs(d.topFrom(t.height) - t.y) <= 3,
                     qPrintable(where + QStringLiteral(" y=%1").arg(d.topFrom(t.height))));
            // The font's size: the box of a text's first word is as high as a line of the face
            // by its typographic figures, which pdftotext reads (the measured height is the
            // Windows line, a fifth taller for Tahoma).
            QFont drawn(QString::fromStdString(t.font.Name));
            drawn.setPixelSize(int(std::lround(t.font.Size * dpi / 72.0)));
            drawn.setBold(t.font.Style.Bold);
            const double typographic = QFontMetricsF(drawn).height();
            QVERIFY2(std::abs(d.boxHeight() - typographic) <= std::max(3.0, 0.04 * typographic),
                     qPrintable(where + QStringLiteral(" height %1 vs %2")
                                            .arg(d.boxHeight())
                                            .arg(typographic)));
        }
        QCOMPARE(words.size(), tokens);

        // A line of 10-pt Tahoma is as high as the printer measures it on Windows: the em is
        // round(10 x dpi / 72), the ascent and descent its usWinAscent and usWinDescent
        // (2049 and 423 per 2048), each rounded: 83 + 17 at 600 dpi, 42 + 9 at 300.
        const int windowsLine = dpi == 600 ? 100 : dpi == 300 ? 51 : 0;
        QVERIFY(windowsLine > 0);
        for (const auto& t : tap.texts) {
            if (t.font.Name != "Tahoma" || t.font.Size != 10) continue;
            QVERIFY2(std::abs(t.height - windowsLine) <= 1,
                     qPrintable(QStringLiteral("10 pt Tahoma at %1 dpi: height %2, not %3")
                                    .arg(dpi)
                                    .arg(t.height)
                                    .arg(windowsLine)));
        }

        // Spot checks straight from the page: heading, header row and its six columns.
        QCOMPARE(tap.texts.front().x, 200);
        QCOMPARE(tap.texts.front().y, 100);
        const double ratio = (surface().PageWidth() - 400) / 505.0;
        const int widths[] = {75, 70, 90, 90, 90, 90};
        const char* titles[] = {"XTAL", "TX", "RX", "RX", "RX", "RX"};
        double x = 200;
        for (int c = 0; c < 6; ++c) {
            if (c > 0) x += std::lround(widths[c - 1] * ratio);
            bool found = false;
            for (const PdfWord& w : words) {
                if (w.page != 1 || w.text != QLatin1String(titles[c])) continue;
                const DevicePos d = toDevice(w, p);
                if (std::abs(d.x - x) <= 3 && std::abs(d.topFrom(tap.texts[1].height) - 300) <= 3)
                    found = true;
            }
            QVERIFY2(found,
                     qPrintable(QStringLiteral("column %1 title not at x=%2").arg(c).arg(x)));
        }
        // The second page begins with the continuation heading and goes on with the rows.
        const PdfWord* again = findWord(words, QStringLiteral("VESK"), 2);
        QVERIFY(again);
        const auto heading2 = std::find_if(tap.texts.begin(), tap.texts.end(),
                                           [](const auto& t) { return t.page == 2; });
        QVERIFY(heading2 != tap.texts.end() && heading2->text.starts_with("VESK"));
        const DevicePos d = toDevice(*again, p);
        QVERIFY(std::abs(d.x - 200) <= 3 && std::abs(d.topFrom(heading2->height) - 100) <= 3);
    }

    void solidBackgroundCoversClearDoesNot() {
        const QString file = path(QStringLiteral("background.pdf"));
        choosePdf(file);
        QtPrinterSurface& s = surface();
        const PrinterFont before = s.Font();
        s.setTitle("background");
        s.BeginDoc();
        s.Font() = PrinterFont{"Tahoma", 40, {}, 0};
        const std::string blanks(30, ' ');
        s.setBrushStyle(BrushStyle::bsClear);
        s.TextOut(300, 300, "WWWW");
        s.TextOut(300, 300, blanks);
        s.TextOut(300, 1500, "WWWW");
        s.setBrushStyle(BrushStyle::bsSolid);
        s.TextOut(300, 1500, blanks);
        const int h = s.TextHeight("W");
        s.EndDoc();
        s.Font() = before;

        const int dpi = 150;
        const QImage image = renderPage(file, 1, dpi);
        const QPointF origin = s.printer().pageRect(QPrinter::DevicePixel).topLeft();
        const auto area = [&](int x, int y) {
            const double k = dpi / 600.0;
            return QRect(QPoint(int((origin.x() + x) * k), int((origin.y() + y) * k)),
                         QPoint(int((origin.x() + x + 4 * h) * k), int((origin.y() + y + h) * k)));
        };
        QVERIFY(inkIn(image, area(300, 300)) > 200);  // blanks without a background
        QCOMPARE(inkIn(image, area(300, 1500)), 0);   // blanks on a white background
    }

    void drawingNeedsAnOpenJob() {
        struct Case {
            const char* name;
            std::function<void()> call;
        };
        const Case cases[] = {
            {"TextOut", [] { surface().TextOut(200, 100, "text"); }},
            {"NewPage", [] { surface().NewPage(); }},
            {"EndDoc", [] { surface().EndDoc(); }},
        };
        QVERIFY(!surface().printing());
        for (const Case& c : cases) {
            QCOMPARE(printerError(c.call), kNotPrinting);
            QVERIFY2(!surface().printing(), c.name);
        }
        surface().Abort();  // nothing open: nothing happens
        QVERIFY(!surface().printing());
    }

    void secondJobRefusedWhileOneIsOpen() {
        const QString file = path(QStringLiteral("refused.pdf"));
        choosePdf(file);
        const ResultsTable table = setUpTable(1);
        QtPrinterSurface& s = surface();
        s.setTitle("open");
        s.BeginDoc();
        QCOMPARE(printerError([&] { s.BeginDoc(); }), kInProgress);
        QCOMPARE(printerError([&] { printResults(table, ""); }), kInProgress);
        QVERIFY(s.printing());
        s.TextOut(200, 200, "goes on");
        s.EndDoc();
        const auto words = readWords(file);
        QCOMPARE(words.size(), std::size_t(2));
        QCOMPARE(words[0].text, QStringLiteral("goes"));
        QCOMPARE(pdfPageCount(file), 1);
    }

    void failureMidJobStillEndsIt() {
        const QString file = path(QStringLiteral("failed.pdf"));
        choosePdf(file);
        const ResultsTable table = setUpTable(3);
        TapSurface tap(surface());
        tap.throwAtText = 10;
        bool threw = false;
        try {
            PrintTheStringList(table, "", tap);
        } catch (const std::runtime_error&) {
            threw = true;
        }
        QVERIFY(threw);
        QVERIFY(!surface().printing());
        // What was drawn before the failure was handed over as a complete document.
        QCOMPARE(pdfPageCount(file), 1);
        QCOMPARE(tap.texts.size(), std::size_t(9));
        const auto words = readWords(file);
        QVERIFY(findWord(words, QStringLiteral("VESK")));
        QVERIFY(findWord(words, QStringLiteral("T1")));  // the 9th text
        QVERIFY(!findWord(words, QStringLiteral("R1")));
        // And the printer is free for the next job.
        const QString next = path(QStringLiteral("after-failure.pdf"));
        choosePdf(next);
        printResults(table, "");
        QVERIFY(findWord(readWords(next), QStringLiteral("T1")));
    }

    void unusableOutputIsNotValid() {
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("a-folder")));
        const QString outputs[] = {
            QStringLiteral("/nonexistent-xtalplan-folder/out.pdf"),
            path(QStringLiteral("a-folder")),
        };
        const ResultsTable table = setUpTable(1);
        for (const QString& out : outputs) {
            choosePdf(out);
            QCOMPARE(printerError([&] { printResults(table, ""); }), kNotValid);
            QVERIFY2(!surface().printing(), qPrintable(out));
        }
        // A PDF printer without a file name would print nowhere.
        surface().choosePrinter([](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString());
            p.setOutputFormat(QPrinter::PdfFormat);
            return true;
        });
        QCOMPARE(surface().printer().outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(printerError([&] { printResults(table, ""); }), kNotValid);
        QVERIFY(!surface().printing());
        const QString good = path(QStringLiteral("good.pdf"));
        choosePdf(good);
        printResults(table, "");
        QCOMPARE(pdfPageCount(good), 1);
    }

    void setupAppliesOnlyConfirmedChoices() {
        const QString a = path(QStringLiteral("setup-a.pdf"));
        const QString b = path(QStringLiteral("setup-b.pdf"));
        choosePdf(a);
        QString seenFile;
        int seenResolution = 0;
        bool confirm = false;
        setPrinterSetupDialogHook([&](QPrinter& choice, QWidget*) {
            seenFile = choice.outputFileName();
            seenResolution = choice.resolution();
            choice.setOutputFileName(b);
            choice.setPageOrientation(QPageLayout::Landscape);
            return confirm;
        });
        printerSetup(nullptr);
        // The dialog opened on the current printer, and cancelling changed nothing.
        QCOMPARE(seenFile, a);
        QCOMPARE(seenResolution, 600);
        QCOMPARE(surface().printer().outputFileName(), a);
        QVERIFY(surface().PageWidth() < surface().PageHeight());

        confirm = true;
        printerSetup(nullptr);
        QCOMPARE(surface().printer().outputFileName(), b);
        QVERIFY(surface().PageWidth() > surface().PageHeight());
        QFile::remove(a);
        printResults(setUpTable(1), "");
        QVERIFY(!QFile::exists(a));
        const QSizeF page = pdfPageSize(b);
        QVERIFY(page.width() > page.height());
    }

    void realSetupDialogOpensOnCurrentPrinter() {
        const QString a = path(QStringLiteral("dialog-a.pdf"));
        const QString b = path(QStringLiteral("dialog-b.pdf"));
        choosePdf(a, 300);
        for (bool accept : {false, true}) {
            QString title;
            QString confirmText;
            QString fileShown;
            bool isPrintDialog = false;
            bool rangeOffered = true, propertiesShown = false, marginsOffered = true,
                 pagesPerSheetOffered = true;
            // A widget that is not there is not "not offered": its name has changed.
            QStringList missing;
            const auto visibleIn = [&missing](QWidget* window, const char* name) {
                if (!window->findChild<QWidget*>(QLatin1String(name))) missing << QLatin1String(name);
                return offeredIn(*window, name);
            };
            QTimer poll;
            poll.setInterval(20);
            connect(&poll, &QTimer::timeout, [&] {
                QWidget* w = QApplication::activeModalWidget();
                if (!w) return;
                poll.stop();
                title = w->windowTitle();
                auto* dialog = qobject_cast<QPrintDialog*>(w);
                isPrintDialog = dialog != nullptr;
                if (!dialog) {
                    w->close();
                    return;
                }
                fileShown = dialog->printer()->outputFileName();
                // Nothing the printout ignores is offered: no page range, and in the
                // properties no margins and no pages per sheet.
                rangeOffered = visibleIn(dialog, "gbPrintRange");
                if (auto* properties = dialog->findChild<QPushButton*>(QStringLiteral("properties"));
                    properties && properties->isEnabled()) {
                    QTimer::singleShot(200, [&, dialog] {
                        QWidget* page = QApplication::activeModalWidget();
                        if (!page || page == dialog) return;
                        propertiesShown = true;
                        marginsOffered = visibleIn(page, "leftMargin");
                        pagesPerSheetOffered = visibleIn(page, "pagesPerSheetCombo");
                        page->close();
                    });
                    properties->click();
                }
                if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
                    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                        confirmText = ok->text();
                if (accept) {
                    // Type another file name into the dialog's file field, then confirm.
                    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
                    if (field) field->setText(b);
                    dialog->accept();
                } else {
                    dialog->reject();
                }
            });
            poll.start();
            printerSetup(nullptr);
            poll.stop();
            QCOMPARE(title, QStringLiteral("Printer setup"));
            QVERIFY(isPrintDialog);
            // It chooses; it does not print.
            QCOMPARE(confirmText, QStringLiteral("OK"));
            QCOMPARE(fileShown, a);
            QVERIFY(!rangeOffered);
            QVERIFY(propertiesShown);
            QVERIFY(!marginsOffered);
            QVERIFY(!pagesPerSheetOffered);
            QVERIFY2(missing.isEmpty(), qPrintable(missing.join(' ')));
            if (!accept) QCOMPARE(surface().printer().outputFileName(), a);
        }
        // Print to file chosen in the dialog: "Print results" writes that file, laid out at
        // 600 dpi whatever the printer chosen before had.
        QCOMPARE(surface().printer().outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(surface().printer().outputFileName(), b);
        QCOMPARE(surface().resolution(), 600);
        printResults(setUpTable(1), "");
        QVERIFY(!QFile::exists(a));
        QVERIFY(findWord(readWords(b), QStringLiteral("VESK")));
    }

    // Every name the dialog seam relies on is in the real dialog and its properties: a Qt
    // that renamed one fails here, with the name, rather than showing what it should hide.
    void seamFindsWhatItReliesOn() {
        choosePdf(path(QStringLiteral("seam.pdf")));
        const SetupSeen seen = seamCheckOfRealSetup(false);
        QVERIFY2(seen.gaps.isEmpty(), qPrintable(seen.gaps.join(QLatin1Char('\n'))));
        // And what it hides with them stays hidden.
        QVERIFY2(seen.offered.isEmpty(), qPrintable(seen.offered.join(QLatin1Char(' '))));
    }

    void printingAgainDuringAJob() {
        const QString file = path(QStringLiteral("reentrant.pdf"));
        const QString other = path(QStringLiteral("reentrant-other.pdf"));
        choosePdf(file);
        ResultsTable table = setUpTable(200);
        struct {
            bool ran = false;
            bool duringJob = false;
            bool dialogOpened = false;
            QString print, setup;
        } seen;
        setPrinterSetupDialogHook([&](QPrinter& choice, QWidget*) {
            seen.dialogOpened = true;
            choice.setOutputFileName(other);
            return true;
        });
        // Input waiting while the job runs: handled between its pages.
        QTimer::singleShot(0, [&] {
            seen.ran = true;
            seen.duringJob = surface().printing();
            seen.print = printerError([&] { printResults(table, "/lists/other.txt"); });
            seen.setup = printerError([&] { printerSetup(nullptr); });
            table.setCell(1, 150, "CHANGED");
            // Rows 201 to 204 were the empty rows at the table's end; 205 is a new one.
            for (const char* text :
                 {"APPENDED1", "APPENDED2", "APPENDED3", "APPENDED4", "APPENDED5"})
                AddRowToStringGrid(table, rowOf(text));
        });
        printResults(table, "/lists/uhf.txt");
        QVERIFY(!surface().printing());
        QVERIFY(seen.ran);
        QVERIFY(seen.duringJob);
        QCOMPARE(seen.print, kInProgress);
        QCOMPARE(seen.setup, kInProgress);
        QVERIFY(seen.dialogOpened);
        QCOMPARE(surface().printer().outputFileName(), file);
        QVERIFY(!QFile::exists(other));

        // The first job went on to its end, drawing the rows as they then stood, up to the
        // row count it took when it began.
        const auto words = readWords(file);
        const int pages = pdfPageCount(file);
        QVERIFY(pages >= 3);
        QCOMPARE(countWords(words, QStringLiteral("/lists/uhf.txt")), pages);
        QCOMPARE(countWords(words, QStringLiteral("/lists/other.txt")), 0);
        QCOMPARE(countWords(words, QStringLiteral("CHANGED")), 1);
        QCOMPARE(countWords(words, QStringLiteral("T150")), 0);
        QCOMPARE(countWords(words, QStringLiteral("T149")), 1);
        QCOMPARE(countWords(words, QStringLiteral("Z200")), 1);
        QCOMPARE(table.rowCount(), 210);
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(countWords(words, QStringLiteral("APPENDED%1").arg(i)), i <= 4 ? 1 : 0);
    }
};

QTEST_MAIN(PrintPdfTest)
#include "print_pdf_test.moc"
