// The main window's Band menu and "Save results...": each band's texts in the user's
// separator, the table saved as xtalplan-cli writes it (CSV, tab-separated) and as the
// printout (PDF, page for page what "Print results" prints), a failed save that keeps the
// old file, an empty table; and the file dialogs opening with their preset name selected.
// Runs under the locale CTest gives it (a full stop, and a comma).
#include <signal.h>
#include <sys/resource.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

#include "app_fonts.h"
#include "band_presets.h"
#include "completing_combo_box.h"
#include "decimal_separator.h"
#include "finder_window.h"
#include "number_text.h"
#include "print_test_support.h"
#include "push_button.h"
#include "qt_printer.h"
#include "results_pdf.h"
#include "vesk_crystals.h"
#include "window_test_support.h"

using namespace xtal;
using namespace xtal::test;

namespace {

// A number text of the test written with the user's separator.
QString local(QString text) {
    return text.replace(QLatin1Char('.'),
                        QString::fromStdString(std::string(FormatSettings.separator())));
}

QByteArray cli(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(XTAL_CLI), args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return "xtalplan-cli failed: " + p.readAllStandardError();
    return p.readAllStandardOutput();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
}

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}

// A file size limit for this process: writing past it fails with EFBIG ("File too large"),
// for root too, as a full disk would. Restored when the guard goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

}  // namespace

class BandSaveTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form_;
    QTemporaryDir dir_;
    QString listAnswer_;
    QString saveAnswer_, saveFilter_;   // what the save dialog returns and chooses
    QString saveDirectory_, saveName_;  // where it opened, with which name
    int saveDialogs_ = 0;

    TForm1& startForm() { return startActiveForm(form_); }

    void runList(TForm1& f, const QString& path) {
        listAnswer_ = path;
        QTest::mouseClick(f.Button4, Qt::LeftButton);
    }

    void save(TForm1& f, const QString& path, const QString& filter) {
        saveAnswer_ = path;
        saveFilter_ = filter;
        f.SaveResults1->trigger();
    }

    // A list of the test's crystals in the user's separator: some give a row with 430-450,
    // one (12.5) none in "Show useful", and " 37.5 " keeps its blanks in the table.
    QString writeList(const QString& name, int copies = 1) {
        QByteArray text;
        for (int i = 0; i < copies; ++i)
            text +=
                local(QStringLiteral("36.83333\n12.5\n 37.5 \n36.1\n17.9604\n12.0125\n")).toUtf8();
        const QString path = dir_.filePath(name);
        writeFile(path, text);
        return path;
    }

private slots:
    void initTestCase() {
        registerFonts();
        applySystemDecimalSeparator();  // the locale's, as xtalplan-cli reads it
        const QByteArray expected = qgetenv("XTAL_EXPECTED_SEPARATOR");
        if (!expected.isEmpty())
            QCOMPARE(QString::fromStdString(std::string(FormatSettings.separator())),
                     QString::fromUtf8(expected));
        QVERIFY(dir_.isValid());
        QVERIFY(QDir::setCurrent(dir_.path()));
        TForm1::openDialogHook = [this](QFileDialog&) -> std::optional<QString> {
            if (listAnswer_.isEmpty()) return std::nullopt;
            return listAnswer_;
        };
        TForm1::saveDialogHook = [this](QFileDialog& d) -> std::optional<QString> {
            ++saveDialogs_;
            saveDirectory_ = d.directory().absolutePath();
            saveName_ = QFileInfo(d.selectedFiles().value(0)).fileName();
            if (!saveFilter_.isEmpty()) d.selectNameFilter(saveFilter_);
            if (saveAnswer_.isEmpty()) return std::nullopt;
            return saveAnswer_;
        };
    }
    void cleanup() { form_.reset(); }

    // Each band into the two fields, in the user's separator, and nothing else changed; a
    // crystal of the band then shows its transmitter.
    void bandPresets_data() {
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("item");  // the menu item's text, access key marked
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("crystal");
        QTest::addColumn<QString>("multiplier");
        QTest::addColumn<QString>("tx");
        QTest::newRow("6 m") << 0 << "&6 m (50-54 MHz)"
                             << "50"
                             << "54"
                             << "17"
                             << "3"
                             << "51";
        QTest::newRow("4 m") << 1 << "&4 m (70-70.5 MHz)"
                             << "70"
                             << "70.5"
                             << "7.8"
                             << "9"
                             << "70.2";
        QTest::newRow("2 m") << 2 << "&2 m (144-148 MHz)"
                             << "144"
                             << "148"
                             << "16.1667"
                             << "9"
                             << "145.5";
        QTest::newRow("1.25 m") << 3 << "&1.25 m (222-225 MHz)"
                                << "222"
                                << "225"
                                << "18.6"
                                << "12"
                                << "223.2";
        QTest::newRow("70 cm") << 4 << "&70 cm (430-450 MHz)"
                               << "430"
                               << "450"
                               << "36.83333"
                               << "12"
                               << "442";
        QTest::newRow("23 cm") << 5 << "2&3 cm (1240-1300 MHz)"
                               << "1240"
                               << "1300"
                               << "107.5"
                               << "12"
                               << "1290";
        // The presets that share a band with one above say which they are, and take the first
        // access key their text has free.
        QTest::newRow("10 m FM") << 6 << "1&0 m FM (29.5-29.7 MHz)"
                                 << "29.5"
                                 << "29.7"
                                 << "14.8"
                                 << "2"
                                 << "29.6";
        QTest::newRow("2 m Region 1") << 7 << "2 &m Region 1 (144-146 MHz)"
                                      << "144"
                                      << "146"
                                      << "16.1667"
                                      << "9"
                                      << "145.5";
        QTest::newRow("70 cm Region 1") << 8 << "70 &cm Region 1 (430-440 MHz)"
                                        << "430"
                                        << "440"
                                        << "36.1"
                                        << "12"
                                        << "433.2";
    }
    void bandPresets() {
        QFETCH(int, band);
        QFETCH(QString, item);
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QFETCH(QString, crystal);
        QFETCH(QString, multiplier);
        QFETCH(QString, tx);
        TForm1& f = startForm();
        QCOMPARE(f.Edit3->text(), QStringLiteral("430"));  // the start-up band
        QCOMPARE(f.Edit4->text(), QStringLiteral("450"));
        QCOMPARE(f.Band1->actions().size(), 9);
        QCOMPARE(f.BandItems.size(), 9);
        QCOMPARE(f.BandItems[band]->text(), local(item));

        f.Edit1->setText(QStringLiteral("1"));
        f.ComboBox1->setTextWithoutItem(QStringLiteral("5"));
        f.ComboBox2->setCurrentIndex(1);
        const QStringList fields = {f.Edit2->text(), f.Edit5->text()};
        f.BandItems[band]->trigger();
        QCOMPARE(f.Edit3->text(), local(lower));
        QCOMPARE(f.Edit4->text(), local(upper));
        QCOMPARE(f.Edit1->text(), QStringLiteral("1"));
        QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("5"));
        QCOMPARE(f.ComboBox2->currentIndex(), 1);
        QCOMPARE(QStringList({f.Edit2->text(), f.Edit5->text()}), fields);
        QCOMPARE(f.RowCount(), 1);
        QVERIFY(f.Edit3->isEnabled() && !f.Edit3->isReadOnly());

        f.ComboBox2->setCurrentIndex(0);
        f.Edit1->setText(local(crystal));
        f.ComboBox1->setTextWithoutItem(multiplier);
        QTest::mouseClick(f.Button1, Qt::LeftButton);
        QCOMPARE(f.Edit2->text(), local(tx));
        QCOMPARE(f.RowCount(), 2);
    }

    // A crystal handed over for a frequency outside the band: the band becomes the narrowest
    // preset that holds the frequency, whichever comes first in the menu; a frequency on a
    // preset's bound and in no other preset, or in none at all, gets "Show all" and a note.
    void handOverTakesTheNarrowestPreset_data() {
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<QString>("lower");  // the band afterwards
        QTest::addColumn<QString>("upper");
        QTest::addColumn<int>("display");  // ComboBox2's item afterwards (-1: as it starts)
        QTest::addColumn<QString>("note");  // what takeCrystal says, numbers with a full stop
        const QString set = QStringLiteral("Band set to %1-%2 MHz for %3 MHz.");
        const auto band = [&](const char* name, const char* f, const char* lower,
                              const char* upper) {
            QTest::newRow(name) << f << lower << upper << -1
                                << set.arg(QLatin1String(lower), QLatin1String(upper),
                                           QLatin1String(f));
        };
        band("2 m, in both regions", "145.5", "144", "146");
        band("2 m, Region 2 only", "147", "144", "148");
        band("Region 1's upper bound, inside Region 2's", "146", "144", "148");
        band("10 m FM", "29.6", "29.5", "29.7");
        band("70 cm, in both regions", "435", "430", "440");
        band("70 cm, Region 2 only", "445", "430", "450");
        band("Region 1's 70 cm upper bound", "440", "430", "450");
        band("6 m, one preset", "51", "50", "54");
        QTest::newRow("lower bound of both 2 m presets")
            << "144"
            << "1"
            << "2" << 1
            << "Display set to \"Show all\" for 144 MHz, the lower bound of 2 m (144-148 MHz): "
               "the band test leaves out its bounds.";
        QTest::newRow("10 m FM's upper bound")
            << "29.7"
            << "1"
            << "2" << 1
            << "Display set to \"Show all\" for 29.7 MHz, the upper bound of 10 m FM "
               "(29.5-29.7 MHz): the band test leaves out its bounds.";
        QTest::newRow("10 m below its FM segment")
            << "28.5"
            << "1"
            << "2" << 1
            << "Display set to \"Show all\" for 28.5 MHz, which lies in no band of the Band "
               "menu.";
    }
    void handOverTakesTheNarrowestPreset() {
        QFETCH(QString, frequency);
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QFETCH(int, display);
        QFETCH(QString, note);
        TForm1& f = startForm();
        f.Edit3->setText(QStringLiteral("1"));  // a band that holds none of the frequencies
        f.Edit4->setText(QStringLiteral("2"));
        // Only the number texts take the user's separator, not the sentence's full stop.
        note.replace(QRegularExpression(QStringLiteral("(\\d)\\.(\\d)")),
                     QStringLiteral("\\1") + local(QStringLiteral(".")) + QStringLiteral("\\2"));
        QCOMPARE(f.takeCrystal(QStringLiteral("12"), QStringLiteral("3"), local(frequency)), note);
        QCOMPARE(f.Edit3->text(), local(lower));
        QCOMPARE(f.Edit4->text(), local(upper));
        QCOMPARE(f.ComboBox2->currentIndex(), display);
    }

    // The rows of two runs (one in "Show useful" on 430-450, one in "Show all" on 2 m), saved
    // as CSV and tab-separated text: the bytes xtalplan-cli writes for the same list and
    // settings, the column titles once.
    void savedTextIsTheCommandLines_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::newRow("CSV") << "CSV files (*.csv)"
                             << "rows.csv"
                             << "csv";
        QTest::newRow("tab-separated") << "Tab-separated text (*.tsv *.txt)"
                                       << "rows.tsv"
                                       << "tsv";
    }
    void savedTextIsTheCommandLines() {
        QFETCH(QString, filter);
        QFETCH(QString, name);
        QFETCH(QString, format);
        TForm1& f = startForm();
        const QString list = writeList(QStringLiteral("shoebox.txt"));
        runList(f, list);
        f.BandItems[2]->trigger();
        f.ComboBox2->setCurrentIndex(1);
        runList(f, list);
        QVERIFY(f.RowCount() > 8);

        const QString path = dir_.filePath(name);
        save(f, path, filter);
        const QStringList common = {"--file", list, "--format", format};
        const QByteArray first = cli(common + QStringList{"--header"});
        QByteArray second = cli(common + QStringList{"--header", "-a", "-l", "144", "-u", "148"});
        QVERIFY2(second.startsWith("XTAL Freq"), second.constData());
        second.remove(0, second.indexOf('\n') + 1);  // its titles, already written once
        QCOMPARE(readAll(path), first + second);
        QVERIFY(first.count('\n') > 3);
    }

    // PDF: the printout itself. Saved, then printed to a file on the same paper: with no
    // scheduler and no printer chosen (A4 and the margins a new printer starts with, which
    // "Print to File" then keeps), and on Letter, landscape: the same words at the same places
    // on the same pages, within 2 dots. Then the pages, the rows' pitch and the columns as the
    // layout has them.
    void savedPdfIsThePrintout() {
        TForm1& f = startForm();
        runList(f, writeList(QStringLiteral("long.txt"), 25));  // 75 rows: two pages
        const QString saved = dir_.filePath(QStringLiteral("saved.pdf"));
        struct Case {
            const char* name;
            bool chosenFirst;  // printing to a file on this paper chosen before saving
            QPageSize::PageSizeId paper;
            QPageLayout::Orientation turn;
            int dpi;
        };
        const Case cases[] = {
            {"no printer", false, QPageSize::A4, QPageLayout::Portrait, kSavedPrintoutDpi},
            {"A5 at 300 dpi", true, QPageSize::A5, QPageLayout::Portrait, 300},
            // Last: the layout's checks below are made on it.
            {"Letter landscape", true, QPageSize::Letter, QPageLayout::Landscape,
             kSavedPrintoutDpi},
        };
        int pages = 0;
        for (const Case& c : cases) {
            const QString printed =
                dir_.filePath(QStringLiteral("printed-%1.pdf").arg(QLatin1String(c.name)));
            if (c.chosenFirst)
                QVERIFY(QtPrinterSurface::instance().choosePrinter([&](QPrinter& p) {
                    p.setOutputFormat(QPrinter::PdfFormat);
                    p.setOutputFileName(printed);
                    p.setResolution(c.dpi);
                    p.setPageSize(QPageSize(c.paper));
                    p.setPageOrientation(c.turn);
                    return true;
                }));
            save(f, saved, QStringLiteral("PDF files (*.pdf)"));
            if (!c.chosenFirst) {
                // The paper a new printer starts with.
                const QSizeF page = pdfPageSize(saved);
                const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
                QVERIFY(std::abs(page.width() - a4.width()) < 1 &&
                        std::abs(page.height() - a4.height()) < 1);
                QVERIFY(choosePdfFile(printed));
            }
            QTest::mouseClick(f.Button2, Qt::LeftButton);  // "Print results" into the file
            const std::vector<PdfWord> s = readWords(saved), p = readWords(printed);
            pages = pdfPageCount(saved);
            QCOMPARE(pages, pdfPageCount(printed));
            QVERIFY(pages >= 2);
            QCOMPARE(pdfPageSize(saved), pdfPageSize(printed));
            QCOMPARE(s.size(), p.size());
            // Each saved word is paired with the nearest printed word of the same text on the
            // same page: pdftotext's reading order of a turned heading depends on its length,
            // so the two lists need not come in the same order.
            const double dots = 2 * 72.0 / c.dpi;  // in points
            std::vector<bool> taken(p.size(), false);
            for (std::size_t i = 0; i < s.size(); ++i) {
                std::size_t best = p.size();
                double bestDistance = 0;
                for (std::size_t j = 0; j < p.size(); ++j) {
                    if (taken[j] || p[j].text != s[i].text || p[j].page != s[i].page) continue;
                    const double d = std::max(std::abs(s[i].xMin - p[j].xMin),
                                              std::abs(s[i].yMax - p[j].yMax));
                    if (best == p.size() || d < bestDistance) {
                        best = j;
                        bestDistance = d;
                    }
                }
                const QString where = QStringLiteral("%1: word %2 '%3' page %4 at %5,%6")
                                          .arg(QLatin1String(c.name))
                                          .arg(i)
                                          .arg(s[i].text)
                                          .arg(s[i].page)
                                          .arg(s[i].xMin)
                                          .arg(s[i].yMax);
                QVERIFY2(best < p.size(), qPrintable(where + QStringLiteral(", not printed")));
                taken[best] = true;
                QVERIFY2(bestDistance <= dots,
                         qPrintable(where + QStringLiteral(", printed at %1,%2")
                                                .arg(p[best].xMin)
                                                .arg(p[best].yMax)));
            }
        }
        const std::vector<PdfWord> s = readWords(saved);

        // The layout in device units of 600 dpi from the paper's printable corner.
        const SavedPrintoutPage sheet = savedPrintoutPage();
        QCOMPARE(sheet.dpi, kSavedPrintoutDpi);
        const QRect area = sheet.printable;
        const double k = sheet.dpi / 72.0;
        const auto x = [&](const PdfWord& w) { return w.xMin * k - area.left(); };
        const auto bottom = [&](const PdfWord& w) { return w.yMax * k - area.top(); };
        // A crystal's text: in the first column (" 37.5 " one blank right of it), below the
        // heading line.
        const auto crystalText = [&](const PdfWord& w) {
            return x(w) > kFirstColumnX - 3 && x(w) < kFirstColumnX + 40 && bottom(w) > 250;
        };
        // Rows per page by the layout's rules, every row a line of 10-pt Tahoma: 100 units.
        const int pitch = 100;
        std::vector<int> perPage{0};
        int y = kFirstRowY;
        for (int r = 0; r < f.table().rowCount(); ++r) {
            if (r > 0) y += pitch;
            ++perPage.back();
            if (y > area.height() - kPageMargin) {
                perPage.push_back(0);
                y = kContinuationBaseY;
            }
        }
        QCOMPARE(pages, static_cast<int>(perPage.size()));
        // The crystal column, page by page: its texts one pitch apart.
        std::vector<std::vector<double>> crystals(static_cast<std::size_t>(pages));
        for (const PdfWord& w : s)
            if (crystalText(w)) crystals[static_cast<std::size_t>(w.page - 1)].push_back(bottom(w));
        QVERIFY(crystals[0].size() > 10);
        for (const auto& column : crystals)
            for (std::size_t i = 1; i < column.size(); ++i)
                QVERIFY2(std::abs(column[i] - column[i - 1] - pitch) <= 2,
                         qPrintable(QStringLiteral("row pitch %1").arg(column[i] - column[i - 1])));
        // The header's six columns, spread across the page's width.
        const double ratio = (area.width() - 400) / 505.0;
        const int widths[] = {75, 70, 90, 90, 90, 90};
        const char* titles[] = {"XTAL", "TX", "RX", "RX", "RX", "RX"};
        double column = kFirstColumnX;
        for (int c = 0; c < 6; ++c) {
            if (c > 0) column += std::lround(widths[c - 1] * ratio);
            const bool found = std::any_of(s.begin(), s.end(), [&](const PdfWord& w) {
                return w.page == 1 && w.text == QLatin1String(titles[c]) &&
                       std::abs(x(w) - column) <= 3;
            });
            QVERIFY2(found, qPrintable(QStringLiteral("column %1 not at %2").arg(c).arg(column)));
        }
    }

    // The type by the filter and the name: a name without an extension takes the filter's,
    // a name with one of the three says the type, and a new filter renames the preset name.
    // The dialog opens in the folder of the list, then of the last save.
    void typeByFilterAndName_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");  // "" keeps the preset name
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("start");  // how the file begins
        QTest::newRow("PDF filter, preset name") << "PDF files (*.pdf)"
                                                 << ""
                                                 << "results.pdf" << QByteArray("%PDF-");
        QTest::newRow("tab filter, no extension") << "Tab-separated text (*.tsv *.txt)"
                                                  << "plain"
                                                  << "plain.tsv" << QByteArray("XTAL Freq\tTX");
        QTest::newRow("CSV filter, .pdf typed") << "CSV files (*.csv)"
                                                << "explicit.pdf"
                                                << "explicit.pdf" << QByteArray("%PDF-");
        QTest::newRow("PDF filter, .csv typed") << "PDF files (*.pdf)"
                                                << "table.csv"
                                                << "table.csv" << QByteArray("XTAL Freq,TX");
    }
    void typeByFilterAndName() {
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, file);
        QFETCH(QByteArray, start);
        TForm1& f = startForm();
        QTemporaryDir lists, saves;
        const QString list = lists.filePath(QStringLiteral("box.txt"));
        writeFile(list, local(QStringLiteral("36.83333\n")).toUtf8());
        runList(f, list);
        QString opened;
        const auto realDialog = TForm1::saveDialogHook;
        TForm1::saveDialogHook = nullptr;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            opened = d->directory().absolutePath();
            d->setDirectory(saves.path());
            auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(types && name);
            QCOMPARE(name->text(), QStringLiteral("results.csv"));
            // Chosen as a user does, by keys: each step is the dialog's choice of a filter.
            const int wanted = types->findText(filter);
            QVERIFY(wanted >= 0);
            types->setFocus();
            while (types->currentIndex() < wanted) QTest::keyClick(types, Qt::Key_Down);
            while (types->currentIndex() > wanted) QTest::keyClick(types, Qt::Key_Up);
            if (!typed.isEmpty()) name->setText(typed);
            QMetaObject::invokeMethod(d, "accept");
        });
        f.SaveResults1->trigger();
        TForm1::saveDialogHook = realDialog;
        QCOMPARE(opened, QDir(lists.path()).absolutePath());
        QCOMPARE(filesIn(saves.path()), QStringList{file});
        QVERIFY2(readAll(saves.filePath(file)).startsWith(start),
                 readAll(saves.filePath(file)).left(40).constData());

        // The next save opens where this one went, with its name.
        save(f, QString(), QString());
        QCOMPARE(saveDirectory_, QDir(saves.path()).absolutePath());
        QCOMPARE(saveName_, file);
    }

    // A save that fails leaves the earlier file whole, leaves nothing beside it, and says
    // which file and why.
    void failedSaveKeepsTheOldFile_data() {
        QTest::addColumn<QString>("filter");
        QTest::newRow("CSV") << "CSV files (*.csv)";
        QTest::newRow("PDF") << "PDF files (*.pdf)";
    }
    void failedSaveKeepsTheOldFile() {
        QFETCH(QString, filter);
        TForm1& f = startForm();
        runList(f, writeList(QStringLiteral("many.txt"), 40));
        QTemporaryDir saves;
        const QString old = saves.filePath(QStringLiteral("results.old"));
        writeFile(old, "the earlier save\n");
        {
            FileSizeLimit limit(2000);  // the new file outgrows what the disk takes
            BoxAnswerer box;
            save(f, old, filter);
            QVERIFY(box.seen);
            // The system's own words for EFBIG, in the user's language.
            QCOMPARE(box.text, QStringLiteral("Cannot save %1: %2.")
                                   .arg(QDir::toNativeSeparators(old), qt_error_string(EFBIG)));
        }
        QCOMPARE(readAll(old), QByteArray("the earlier save\n"));
        QCOMPARE(filesIn(saves.path()), QStringList{QStringLiteral("results.old")});

        const QString nowhere = saves.filePath(QStringLiteral("no-such-folder/results.csv"));
        BoxAnswerer box;
        save(f, nowhere, filter);
        QVERIFY(box.seen);
        QVERIFY2(box.text.startsWith(
                     QStringLiteral("Cannot save %1: ").arg(QDir::toNativeSeparators(nowhere))),
                 qPrintable(box.text));
        QVERIFY(!QFile::exists(nowhere));

        // The window goes on: the same save works without the limit.
        save(f, old, filter);
        QVERIFY(readAll(old).size() > 2000);
    }

    // Nothing in the table: a word, and no file.
    void emptyTableSavesNothing() {
        TForm1& f = startForm();
        QTemporaryDir saves;
        const int dialogs = saveDialogs_;
        for (int round = 0; round < 2; ++round) {
            BoxAnswerer box;
            save(f, saves.filePath(QStringLiteral("empty.csv")), QString());
            QVERIFY(box.seen);
            QCOMPARE(box.text,
                     QStringLiteral("The results table is empty: there is nothing to save."));
            QCOMPARE(saveDialogs_, dialogs);
            QCOMPARE(filesIn(saves.path()), QStringList());
            // After "Clear grid" as at start-up.
            QTest::mouseClick(f.Button1, Qt::LeftButton);
            QTest::mouseClick(f.Button5, Qt::LeftButton);
        }
    }

    // The file dialogs open on their preset names (the list's, the last save's), selected and
    // with the focus, so that a typed name replaces them. (Where Qt leaves the name unselected,
    // without a window manager, file_dialogs_xvfb_test.sh shows the difference.)
    void dialogsOpenWithTheNameSelected() {
        TForm1& f = startForm();
        const QString list = writeList(QStringLiteral("shoebox.txt"));
        runList(f, list);
        save(f, dir_.filePath(QStringLiteral("kept.csv")), QStringLiteral("CSV files (*.csv)"));
        const auto openHook = TForm1::openDialogHook;
        const auto saveHook = TForm1::saveDialogHook;
        const auto listHook = FinderWindow::listDialogHook;
        TForm1::openDialogHook = nullptr;
        TForm1::saveDialogHook = nullptr;
        FinderWindow::listDialogHook = nullptr;
        struct Case {
            const char* name;
            std::function<void()> open;
            QString preset;
        };
        f.FindCrystals1->trigger();
        auto* finder = f.findChild<FinderWindow*>();
        QVERIFY(finder);
        const Case cases[] = {
            {"Calculate from file", [&] { f.Button4->click(); }, "shoebox.txt"},
            {"Save results", [&] { f.SaveResults1->trigger(); }, "kept.csv"},
            {"the finder's list", [&] { finder->fromList->click(); }, "shoebox.txt"},
        };
        for (const Case& c : cases) {
            QString selected, typedText;
            bool focused = false;
            QTimer::singleShot(0, [&] {
                auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!d) return;
                auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QTRY_VERIFY_WITH_TIMEOUT(name && name->hasFocus() && name->hasSelectedText(), 2000);
                selected = name->selectedText();
                focused = name->hasFocus();
                QTest::keyClicks(name, QStringLiteral("other"));
                typedText = name->text();
                d->reject();
            });
            c.open();
            QVERIFY2(!QApplication::activeModalWidget(), c.name);
            QCOMPARE(selected, c.preset);
            QVERIFY2(focused, c.name);
            QCOMPARE(typedText, QStringLiteral("other"));
        }
        TForm1::openDialogHook = openHook;
        TForm1::saveDialogHook = saveHook;
        FinderWindow::listDialogHook = listHook;
    }
};

QTEST_MAIN(BandSaveTest)
#include "band_save_test.moc"
