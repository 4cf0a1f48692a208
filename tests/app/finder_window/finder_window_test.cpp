// The finder window driven as a user would: inputs typed, "Find", the two tables read and
// compared with xtalplan-cli --find for the same inputs, errors in the error box, the
// hand-over to the main window, Ctrl+C, Ctrl+F and Esc.
#include "finder_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <memory>

#include "app_fonts.h"
#include "completing_combo_box.h"
#include "crystal_finder.h"
#include "finder_model.h"
#include "finder_search.h"
#include "number_text.h"
#include "push_button.h"
#include "string_grid.h"
#include "vesk_crystals.h"
#include "window_test_support.h"

using namespace xtal;

namespace {

// A table's rows as tab-separated lines, the way xtalplan-cli writes them.
QStringList tableLines(const FinderTable* t) {
    QStringList lines;
    const FinderRowsModel* m = t->rows();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (const std::string& s : m->rowTexts(r)) cells << QString::fromStdString(s);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines;
}

QStringList cliLines(const QStringList& args) {
    QProcess cli;
    cli.start(QStringLiteral(XTAL_CLI), args);
    if (!cli.waitForFinished(20000)) return {QStringLiteral("xtalplan-cli did not finish")};
    QStringList lines = QString::fromUtf8(cli.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (cli.exitCode() != 0) lines << QStringLiteral("exit %1").arg(cli.exitCode());
    return lines;
}

}  // namespace

class FinderWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form_;
    QTemporaryDir dir_;
    QString listAnswer_;  // what the list's file dialog returns; empty: Cancel
    QString listDialogDir_;

    TForm1& startForm() { return startActiveForm(form_); }

    FinderWindow& openFinder(TForm1& f) {
        f.FindCrystals1->trigger();
        auto* w = f.findChild<FinderWindow*>();
        [&] { QVERIFY(w && w->isVisible()); }();
        return *w;
    }

    // Fills the inputs; `multipliers` empty keeps them all, `list` empty reads the table.
    void setInputs(FinderWindow& w, const QString& channel, const QString& shift,
                   const QStringList& multipliers, const QString& ifs, const QString& tolerance,
                   const QString& list) {
        w.channelEdit->setText(channel);
        w.shiftEdit->setText(shift);
        for (QCheckBox* b : w.multiplierBoxes)
            b->setChecked(multipliers.isEmpty() || multipliers.contains(b->text()));
        w.ifsEdit->setText(ifs);
        w.toleranceEdit->setText(tolerance);
        if (list.isEmpty()) {
            w.fromTable->setChecked(true);
        } else {
            listAnswer_ = list;
            QTest::mouseClick(w.fromList, Qt::LeftButton);
        }
    }

    // "Find" by Enter in the channel field, then wait for the search to end.
    bool findAndWait(FinderWindow& w) {
        QSignalSpy done(&w, &FinderWindow::searchFinished);
        QTest::keyClick(w.channelEdit, Qt::Key_Return);
        return done.count() > 0 || done.wait(20000);
    }

private slots:
    void initTestCase() {
        registerFonts();
        FormatSettings.setDecimalSeparator(U'.');
        QVERIFY(dir_.isValid());
        QVERIFY(QDir::setCurrent(dir_.path()));
        // The crystals of a box of old FM radios: the x9 crystal for 145.500 among them,
        // the two of a 70 cm repeater pair (TX on 431.05 x24, RX 438.65 - 10.7 x24), and
        // 36.83333, which puts a x12 transmitter on 442.
        writeFile(dir_.filePath("box.txt"),
                  "36.83333\r\n16.1667\r\n17.9604\r\n17.83125\r\n36.1\r\n12.5\r\n");
        writeFile(dir_.filePath("example.txt"), "36.83333\n36.1\n35.9\n37.2\n12.5\n37.5\n");
        writeFile(dir_.filePath("bad.txt"), "36.83333\n16.1667\nabc\n38\n");
        writeFile(dir_.filePath("gap.txt"), "36.83333\n\n16.1667\n17.9604\n");
        FinderWindow::listDialogHook = [this](QFileDialog& d) -> std::optional<QString> {
            listDialogDir_ = d.directory().absolutePath();
            if (listAnswer_.isEmpty()) return std::nullopt;
            return listAnswer_;
        };
    }
    void cleanup() { form_.reset(); }

    // The worked examples: every row of both tables is the command line's, byte for byte.
    void tablesAgreeWithTheCommandLine_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QStringList>("multipliers");
        QTest::addColumn<QString>("ifs");
        QTest::addColumn<QString>("tolerance");
        QTest::addColumn<QString>("neededRow");   // a row the needs table must hold
        QTest::addColumn<QString>("firstMatch");  // the least-pull match, "" for none
        QTest::newRow("442 MHz x12") << "442"
                                     << "0" << QStringList{"12"} << "10.7, 21.4"
                                     << "50"
                                     << "12\tTX Freq\t36.833333"
                                     << "36.83333\t12\tTX Freq\t442\t-0.040\t+0.09\t";
        QTest::newRow("x9 crystal for 145.500") << "145.500"
                                                << "0" << QStringList{} << "10.7, 21.4"
                                                << "50"
                                                << "9\tTX Freq\t16.166667"
                                                << "16.1667\t9\tTX Freq\t145.5\t+0.300\t-2.06\t";
        QTest::newRow("70 cm repeater pair")
            << "438.650"
            << "-7.6" << QStringList{"24", "36"} << "10.7, 21.4"
            << "50"
            << "24\tTX Freq\t17.960417\t431.05"
            << "17.83125\t24\tRX 10.7 low\t438.65\t0.000\t0.00\t438.65\t";
        QTest::newRow("other IFs, nothing near") << "145.5"
                                                 << "0" << QStringList{"4"} << "45, 16.9"
                                                 << "5"
                                                 << "4\tRX 45 High\t47.625000"
                                                 << "";
    }
    void tablesAgreeWithTheCommandLine() {
        QFETCH(QString, channel);
        QFETCH(QString, shift);
        QFETCH(QStringList, multipliers);
        QFETCH(QString, ifs);
        QFETCH(QString, tolerance);
        QFETCH(QString, neededRow);
        QFETCH(QString, firstMatch);
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        const QString list = dir_.filePath("box.txt");
        setInputs(w, channel, shift, multipliers, ifs, tolerance, list);
        QVERIFY(findAndWait(w));

        QStringList args = {"--find", channel, "--shift",
                            shift,    "--if",  QString(ifs).remove(QLatin1Char(' '))};
        if (!multipliers.isEmpty()) args << "-m" << multipliers.join(QLatin1Char(','));
        const QStringList needs = tableLines(w.needsTable);
        QCOMPARE(needs, cliLines(args));
        QVERIFY2(needs.contains(neededRow), qPrintable(needs.join(QLatin1Char('\n'))));

        const QStringList matches = tableLines(w.matchesTable);
        QCOMPARE(matches, cliLines(args + QStringList{"--file", list, "-t", tolerance}));
        if (firstMatch.isEmpty()) {
            QVERIFY(matches.isEmpty());
            QVERIFY(w.matchesNote->isVisible());
            QCOMPARE(w.matchesNote->text(), QStringLiteral("none within %1 ppm").arg(tolerance));
        } else {
            QCOMPARE(matches.value(0), firstMatch);
            QVERIFY(!w.matchesNote->isVisible());
        }
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("Find crystals: %1 MHz").arg(QString::number(channel.toDouble())));
    }

    // A text that is no number: the main window's error box, and nothing changes.
    void badInputsChangeNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("channel") << "channelEdit"
                                 << "145,5"
                                 << "'145,5' is not a valid floating point value.";
        QTest::newRow("shift") << "shiftEdit"
                               << "-7.6 MHz"
                               << "'-7.6 MHz' is not a valid floating point value.";
        QTest::newRow("IF") << "ifsEdit"
                            << "10.7,,21.4"
                            << "'' is not a valid floating point value.";
        QTest::newRow("IF zero") << "ifsEdit"
                                 << "0"
                                 << "An IF must be a positive number of MHz.";
        QTest::newRow("tolerance") << "toleranceEdit"
                                   << "-5"
                                   << "The tolerance must be a positive number of ppm.";
    }
    void badInputsChangeNothing() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        setInputs(w, "442", "0", {"12"}, "10.7, 21.4", "50", dir_.filePath("box.txt"));
        QVERIFY(findAndWait(w));
        const QStringList needs = tableLines(w.needsTable);
        const QStringList matches = tableLines(w.matchesTable);
        const QString status = w.statusLabel->text();

        w.findChild<QLineEdit*>(field)->setText(text);
        BoxAnswerer box;
        QTest::keyClick(w.channelEdit, Qt::Key_Return);
        QVERIFY(box.seen);
        QCOMPARE(box.text, message);
        QVERIFY(!w.searching());
        QCOMPARE(tableLines(w.needsTable), needs);
        QCOMPARE(tableLines(w.matchesTable), matches);
        QCOMPARE(w.statusLabel->text(), status);
    }

    void noMultiplierIsAnError() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        setInputs(w, "442", "0", {"none"}, "10.7", "50", QString());
        BoxAnswerer box;
        QTest::keyClick(w.channelEdit, Qt::Key_Return);
        QCOMPARE(box.text, QStringLiteral("Choose at least one multiplier."));
        QCOMPARE(w.needsTable->rows()->rowCount(), 0);
    }

    // The crystal column of the main window's rows, as typed there.
    void crystalsFromTheResultsTable() {
        TForm1& f = startForm();
        for (const char* crystal : {"36.83333", " 37.5 ", "36.83333"}) {
            f.Edit1->setText(QLatin1String(crystal));
            QTest::mouseClick(f.Button1, Qt::LeftButton);
        }
        QCOMPARE(f.RowCount(), 4);
        FinderWindow& w = openFinder(f);
        setInputs(w, "442", "0", {"12"}, "10.7, 21.4", "50", QString());
        QVERIFY(findAndWait(w));
        QCOMPARE(tableLines(w.matchesTable),
                 QStringList({"36.83333\t12\tTX Freq\t442\t-0.040\t+0.09\t",
                              "36.83333\t12\tTX Freq\t442\t-0.040\t+0.09\t"}));
        QCOMPARE(w.statusLabel->text(),
                 QStringLiteral("3 crystals read from the results table, 2 within 50 ppm."));

        setInputs(w, "438.5", "0", {}, "10.7, 21.4", "2000", QString());
        QVERIFY(findAndWait(w));
        QVERIFY2(tableLines(w.matchesTable)
                     .contains(" 37.5 \t12\tRX 10.7 High\t439.3\t+800.000\t-1777.78\t"),
                 qPrintable(tableLines(w.matchesTable).join(QLatin1Char('\n'))));
    }

    // A bad line: the list run's own error text, and no partial table.
    void listErrorsLeaveTheTables() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        setInputs(w, "145.5", "0", {}, "10.7, 21.4", "50", dir_.filePath("box.txt"));
        QVERIFY(findAndWait(w));
        const QStringList needs = tableLines(w.needsTable);
        const QStringList matches = tableLines(w.matchesTable);
        QCOMPARE(matches.size(), 1);

        struct Case {
            const char* file;
            QString message;
        } cases[] = {
            {"bad.txt", "'abc' is not a valid floating point value."},
            {"missing.txt", "The specified file was not found."},
            {"no/such/folder.txt",
             "Invalid file name - " + dir_.filePath("no/such/folder.txt") + "."},
        };
        for (const Case& c : cases) {
            setInputs(w, "442", "0", {"12"}, "10.7, 21.4", "50", dir_.filePath(c.file));
            BoxAnswerer box;
            QVERIFY(findAndWait(w));
            QTRY_VERIFY(box.seen);
            QCOMPARE(box.text, c.message);
            QCOMPARE(tableLines(w.needsTable), needs);
            QCOMPARE(tableLines(w.matchesTable), matches);
        }
    }

    // The list's empty-line end, as the list run has it, and said in words.
    void listEndsAtAnEmptyLine() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        setInputs(w, "145.5", "0", {}, "10.7, 21.4", "50", dir_.filePath("gap.txt"));
        QVERIFY(findAndWait(w));
        QCOMPARE(w.matchesTable->rows()->rowCount(), 0);  // 16.1667 lies after the gap
        QVERIFY(w.statusLabel->text().contains(
            QStringLiteral("The list ends at the empty line 2; 2 lines after it were not read.")));
    }

    // The list's dialog opens in the folder of the list read last; Cancel keeps the table.
    void listDialog() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        listAnswer_.clear();
        QTest::mouseClick(w.fromList, Qt::LeftButton);
        QVERIFY(w.fromTable->isChecked());
        QCOMPARE(listDialogDir_, QDir(f.CurrentD).absolutePath());
        QTemporaryDir other;
        writeFile(other.filePath("list.txt"), "36.83333\n");
        listAnswer_ = other.filePath("list.txt");
        QTest::mouseClick(w.fromList, Qt::LeftButton);
        QVERIFY(w.fromList->isChecked());
        QCOMPARE(w.listPath(), other.filePath("list.txt"));
        listAnswer_.clear();
        QTest::mouseClick(w.fromList, Qt::LeftButton);
        QCOMPARE(listDialogDir_, QDir(other.path()).absolutePath());
        QVERIFY(w.fromList->isChecked());  // Cancel keeps the list chosen before
    }

    // Double-click or Enter on a row: its crystal and multiplier into the main window and
    // "Calculate single" there, the row in the results table.
    void handOverToTheMainWindow() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        setInputs(w, "438.5", "0", {}, "10.7, 21.4", "2000", dir_.filePath("example.txt"));
        QVERIFY(findAndWait(w));
        const QStringList matches = tableLines(w.matchesTable);
        const QString wanted = QStringLiteral("37.5\t12\tRX 10.7 High\t439.3\t+800.000\t-1777.78\t");
        const int row = static_cast<int>(matches.indexOf(wanted));
        QVERIFY2(row >= 0, qPrintable(matches.join(QLatin1Char('\n'))));
        const QModelIndex cell = w.matchesTable->rows()->index(row, 2);
        w.matchesTable->scrollTo(cell);
        // A person's double-click: a click, then the second press that makes it double.
        const QPoint at = w.matchesTable->visualRect(cell).center();
        QTest::mouseClick(w.matchesTable->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w.matchesTable->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(f.Edit1->text(), QStringLiteral("37.5"));
        QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("12"));
        QCOMPARE(f.RowCount(), 2);
        QCOMPARE(tableRow(f, 1),
                 QStringList({"37.5", " N/A ", " N/A ", "439.3", " N/A ", " N/A "}));
        QCOMPARE(f.StringGrid1->model()->rowCount(),
                 f.table().rowCount() - 1);  // the grid shows it

        // Enter on a needed crystal: the needed crystal's text, the x9 multiplier.
        setInputs(w, "145.5", "0", {"9"}, "10.7, 21.4", "50", QString());
        QVERIFY(findAndWait(w));
        w.needsTable->setFocus();
        w.needsTable->setCurrentIndex(w.needsTable->rows()->index(0, 0));
        QTest::keyClick(w.needsTable, Qt::Key_Return);
        QCOMPARE(f.Edit1->text(), QStringLiteral("16.166667"));
        QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("9"));
        // x9 gives 145.5, outside the band 430 to 450: the band becomes 2 m's first, so the
        // hand-over adds its row.
        QCOMPARE(f.RowCount(), 3);
        QCOMPARE(f.Edit2->text(), QStringLiteral("145.5"));
        QCOMPARE(w.statusLabel->text(), QStringLiteral("Band set to 144-148 MHz for 145.5 MHz."));

        // An error of the main window's own inputs shows in its error box.
        f.Edit3->setText(QStringLiteral("low"));
        BoxAnswerer box;
        QTest::keyClick(w.needsTable, Qt::Key_Return);
        QCOMPARE(box.text, QStringLiteral("'low' is not a valid floating point value."));
    }

    // A row outside the main window's band: the band becomes the preset that holds the
    // row's frequency, or "Show all" where none does, so that the row shows; the finder says
    // what changed, and the main window comes to the front with the new row in view.
    void handOverShowsItsRow_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("multiplier");
        QTest::addColumn<bool>("needs");       // from the needs table, else box.txt's matches
        QTest::addColumn<QString>("crystal");  // the row's crystal
        QTest::addColumn<QString>("lower");    // the band afterwards
        QTest::addColumn<QString>("upper");
        QTest::addColumn<int>("display");      // ComboBox2's item afterwards
        QTest::addColumn<QStringList>("row");  // the row added
        QTest::addColumn<QString>("status");   // the finder's status line; "" for unchanged
        QTest::newRow("2 m match")
            << "145.5"
            << "9" << false << "16.1667"
            << "144"
            << "148" << -1 << QStringList{"16.1667", "145.5", " N/A ", " N/A ", " N/A ", " N/A "}
            << "Band set to 144-148 MHz for 145.5 MHz.";
        QTest::newRow("6 m need") << "51"
                                  << "3" << true << "17.000000"
                                  << "50"
                                  << "54" << -1 << QStringList{"17.000000", "51",    " N/A ",
                                                               " N/A ",     " N/A ", " N/A "}
                                  << "Band set to 50-54 MHz for 51 MHz.";
        QTest::newRow("outside every preset")
            << "100"
            << "8" << false << "12.5"
            << "430"
            << "450" << 1 << QStringList{"12.5", "100", "110.7", "89.3", "121.4", "78.6"}
            << "Display set to \"Show all\" for 100 MHz, which lies in no band of the Band menu.";
        QTest::newRow("inside the band")
            << "442"
            << "12" << false << "36.83333"
            << "430"
            << "450" << -1 << QStringList{"36.83333", "442", " N/A ", "431.3", " N/A ", " N/A "}
            << "";
    }
    void handOverShowsItsRow() {
        QFETCH(QString, channel);
        QFETCH(QString, multiplier);
        QFETCH(bool, needs);
        QFETCH(QString, crystal);
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QFETCH(int, display);
        QFETCH(QStringList, row);
        QFETCH(QString, status);
        TForm1& f = startForm();
        // Enough rows that the grid has to scroll to show a new one.
        for (int i = 0; i < 30; ++i) QTest::mouseClick(f.Button1, Qt::LeftButton);
        const int32_t before = f.RowCount();
        FinderWindow& w = openFinder(f);
        setInputs(w, channel, "0", {multiplier}, "10.7, 21.4", "50",
                  needs ? QString() : dir_.filePath("box.txt"));
        QVERIFY(findAndWait(w));
        const QString searched = w.statusLabel->text();
        FinderTable* table = needs ? w.needsTable : w.matchesTable;
        int chosen = -1;
        for (int r = 0; r < table->rows()->rowCount() && chosen < 0; ++r)
            if (QString::fromStdString(table->rows()->crystalText(r)) == crystal &&
                table->rows()->rowTexts(r).at(needs ? 1 : 2) == "TX Freq")
                chosen = r;
        QVERIFY(chosen >= 0);
        table->setFocus();
        table->setCurrentIndex(table->rows()->index(chosen, 0));
        QTest::keyClick(table, Qt::Key_Return);

        QCOMPARE(f.Edit3->text(), lower);
        QCOMPARE(f.Edit4->text(), upper);
        QCOMPARE(f.ComboBox2->currentIndex(), display);
        QCOMPARE(f.RowCount(), before + 1);
        QCOMPARE(tableRow(f, before), row);
        QCOMPARE(w.statusLabel->text(), status.isEmpty() ? searched : status);
        QTRY_COMPARE(QApplication::activeWindow(), &f);
        QVERIFY(w.isVisible());  // behind the main window, for the next row
        const QRect cell = f.StringGrid1->visualRect(f.StringGrid1->model()->index(before - 1, 0));
        QVERIFY(f.StringGrid1->viewport()->rect().contains(cell));
    }

    // After a search that failed or was cancelled the tables keep the rows of the last one
    // that ended; the status line says whose they are.
    void statusSaysWhatTheTablesShow() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        writeFile(dir_.filePath("other.txt"), "36.83333\nabc\n");
        struct Step {
            QString channel, list;
            bool fails;
            QString status;
        };
        const Step steps[] = {
            {"438.5", dir_.filePath("missing.txt"), true,
             "The search with missing.txt failed; the tables are empty."},
            {"438.5", dir_.filePath("box.txt"), false,
             "6 crystals read from box.txt, 2 within 2000 ppm."},
            {"145.5", dir_.filePath("other.txt"), true,
             "The tables show 438.5 MHz from box.txt; the search with other.txt failed."},
        };
        for (const Step& step : steps) {
            setInputs(w, step.channel, "0", {}, "10.7, 21.4", "2000", step.list);
            BoxAnswerer box;
            QVERIFY(findAndWait(w));
            if (step.fails) QTRY_VERIFY(box.seen);
            QCOMPARE(w.statusLabel->text(), step.status);
        }
        QCOMPARE(w.windowTitle(), QStringLiteral("Find crystals: 438.5 MHz"));
    }

    // One crystal, one line: the words agree with the count.
    void statusCountsInTheSingular() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        writeFile(dir_.filePath("one.txt"), "36.83333\n\n16.1667\n");
        setInputs(w, "442", "0", {"12"}, "10.7", "50", dir_.filePath("one.txt"));
        QVERIFY(findAndWait(w));
        QCOMPARE(w.statusLabel->text(),
                 QStringLiteral("1 crystal read from one.txt, 1 within 50 ppm. The list ends at "
                                "the empty line 2; 1 line after it was not read."));
    }

    // A list path longer than its place: cut in the middle, the whole path in the tooltip.
    void longListPathIsElided() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        QString folder = dir_.path();
        for (int i = 0; i < 8; ++i)
            folder += QStringLiteral("/a-folder-with-a-long-name-%1").arg(i);
        QVERIFY(QDir().mkpath(folder));
        const QString list = folder + QStringLiteral("/shoebox.txt");
        writeFile(list, "36.83333\n");
        setInputs(w, "442", "0", {"12"}, "10.7", "50", list);
        const QString shown = w.listLabel->text();
        QCOMPARE(w.listLabel->toolTip(), QDir::toNativeSeparators(list));
        QVERIFY2(shown.size() < list.size() && shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.startsWith(list.left(4)) && shown.endsWith(QStringLiteral("shoebox.txt")),
                 qPrintable(shown));
        QVERIFY(w.listLabel->fontMetrics().horizontalAdvance(shown) <=
                w.listLabel->contentsRect().width());
        // Room for it all: the whole path.
        w.resize(4000, w.height());
        QTRY_COMPARE(w.listLabel->text(), QDir::toNativeSeparators(list));
    }

    // Ctrl+C: the titles and the selected rows, as xtalplan-cli --find --header writes them.
    void copySelectedRows() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        const QString list = dir_.filePath("box.txt");
        setInputs(w, "438.650", "-7.6", {"24", "36"}, "10.7, 21.4", "3000", list);
        QVERIFY(findAndWait(w));
        QVERIFY(w.matchesTable->rows()->rowCount() >= 3);
        w.matchesTable->setFocus();
        w.matchesTable->selectionModel()->clear();
        w.matchesTable->selectRow(0);
        QTest::mouseClick(w.matchesTable->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          w.matchesTable->visualRect(w.matchesTable->rows()->index(2, 1)).center());
        QTest::keyClick(w.matchesTable, Qt::Key_C, Qt::ControlModifier);
        const QStringList cli = cliLines({"--find", "438.650", "--shift", "-7.6", "-m", "24,36",
                                          "--file", list, "-t", "3000", "--header"});
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringList({cli.value(0), cli.value(1), cli.value(3)}).join(QLatin1Char('\n')) +
                     QLatin1Char('\n'));
        QVERIFY(cli.value(0).startsWith(QStringLiteral("XTAL Freq\tMultiplier\tRole\tFreq\t")));
    }

    // Ctrl+F opens the one finder window and raises it again; Esc and Ctrl+W close it.
    void openAndClose() {
        TForm1& f = startForm();
        QCOMPARE(f.FindCrystals1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QTest::keyClick(&f, Qt::Key_F, Qt::ControlModifier);
        auto* w = f.findChild<FinderWindow*>();
        QVERIFY(w);
        QTRY_COMPARE(QApplication::activeWindow(), w);
        QCOMPARE(QApplication::focusWidget(), w->channelEdit);
        QVERIFY(!w->isModal());
        w->channelEdit->setText(QStringLiteral("442"));
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(&f, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(f.findChildren<FinderWindow*>().size(), 1);
        QVERIFY(w->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), w);
        QCOMPARE(w->channelEdit->text(), QStringLiteral("442"));  // the inputs are kept
        QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!w->isVisible());
        // The main window was not set up again by the activations.
        QCOMPARE(f.RowCount(), 1);
    }

    // Closing the window during a long search stops it; the tables stay as they were.
    void closingStopsASearch() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        QByteArray big;
        for (int i = 0; i < 400000; ++i) big += "36.83333\n";
        writeFile(dir_.filePath("big.txt"), big);
        setInputs(w, "442", "0", {"12"}, "10.7", "50", dir_.filePath("box.txt"));
        QVERIFY(findAndWait(w));
        const QStringList matches = tableLines(w.matchesTable);
        setInputs(w, "442", "0", {}, "10.7", "50", dir_.filePath("big.txt"));
        QTest::keyClick(w.channelEdit, Qt::Key_Return);
        QVERIFY(w.searching());
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(!w.searching());
        QCOMPARE(tableLines(w.matchesTable), matches);
        QCOMPARE(w.statusLabel->text(),
                 QStringLiteral("The tables show 442 MHz from box.txt; the search with big.txt "
                                "was cancelled."));
        QTest::qWait(50);  // a late report of the stopped search changes nothing
        QCOMPARE(tableLines(w.matchesTable), matches);
    }
};

QTEST_MAIN(FinderWindowTest)
#include "finder_window_test.moc"
