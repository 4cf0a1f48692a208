// The finder window driven as a user would: inputs typed, "Find", the two tables read and
// compared with xtalplan-cli --find and --channels for the same inputs, Save against the
// command line's CSV, errors in the error box, the hand-over to the main window, Ctrl+C,
// Ctrl+F and Esc.
#include "finder_window.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

// What xtalplan-cli writes on its standard output, byte for byte.
QByteArray cliBytes(const QStringList& args) {
    QProcess cli;
    cli.start(QStringLiteral(XTAL_CLI), args);
    if (!cli.waitForFinished(20000)) return "xtalplan-cli did not finish";
    QByteArray out = cli.readAllStandardOutput();
    if (cli.exitCode() != 0) out += "exit " + QByteArray::number(cli.exitCode());
    return out;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "cannot read " + path.toUtf8();
    return f.readAll();
}

QStringList headerTitles(const FinderTable* t) {
    QStringList titles;
    for (int c = 0; c < t->rows()->columnCount(); ++c)
        titles << t->rows()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// The example files installed beside the example crystal list.
QString helpFile(const char* name) {
    return QStringLiteral(XTAL_HELP_DIR "/") + QLatin1String(name);
}

// Files may grow to `bytes` only while it lives (the file size limit, which holds for root
// too), as on a disk that is full: a longer write fails with EFBIG instead of a signal.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

}  // namespace

class FinderWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form_;
    QTemporaryDir dir_;
    QString listAnswer_;  // what the list's file dialog returns; empty: Cancel
    QString listDialogDir_;
    QString channelsAnswer_;  // the same for the channel list's dialog
    QString saveAnswer_;      // and for the save dialog
    QString saveDialogTitle_, saveDialogName_;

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

    // The channels: `list` empty answers the channel typed in.
    void setChannels(FinderWindow& w, const QString& list) {
        if (list.isEmpty()) {
            w.channelTyped->setChecked(true);
        } else {
            channelsAnswer_ = list;
            QTest::mouseClick(w.channelsFromList, Qt::LeftButton);
        }
    }

    // "Find" by Enter in the channel field, then wait for the search to end.
    bool findAndWait(FinderWindow& w) {
        QSignalSpy done(&w, &FinderWindow::searchFinished);
        // With a channel list the channel field is off: Enter in the tolerance field.
        QWidget* field = w.channelEdit->isEnabled() ? w.channelEdit : w.toleranceEdit;
        QTest::keyClick(field, Qt::Key_Return);
        return done.count() > 0 || done.wait(20000);
    }

    // "Save..." to `path` with the focus on `focus`, by Ctrl+S or a click on the button;
    // waits for the save to end.
    bool saveAndWait(FinderWindow& w, QWidget* focus, bool byKey, const QString& path) {
        saveAnswer_ = path;
        w.activateWindow();  // again after an error box
        if (!QTest::qWaitForWindowActive(&w)) return false;
        focus->setFocus();
        QSignalSpy done(&w, &FinderWindow::saveFinished);
        if (byKey) {
            QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
        } else {
            QTest::mouseClick(w.saveButton, Qt::LeftButton);
        }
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
        FinderWindow::channelsDialogHook = [this](QFileDialog&) -> std::optional<QString> {
            if (channelsAnswer_.isEmpty()) return std::nullopt;
            return channelsAnswer_;
        };
        FinderWindow::saveDialogHook = [this](QFileDialog& d) -> std::optional<QString> {
            saveDialogTitle_ = d.windowTitle();
            saveDialogName_ = QFileInfo(d.selectedFiles().value(0)).fileName();
            if (saveAnswer_.isEmpty()) return std::nullopt;
            return saveAnswer_;
        };
        // A radio's channels as a plain list: a repeater pair to the 12.5 kHz raster, a
        // simplex channel.
        writeFile(dir_.filePath("radio.txt"), "438.6125 -7.6 Town RPT\n# simplex\n145.500 S20\n");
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
        // A channel of the 12.5 kHz raster and its repeater input, to the hertz.
        QTest::newRow("12.5 kHz channel") << "438.6125"
                                          << "-7.6" << QStringList{"24"} << "10.7"
                                          << "50"
                                          << "24\tTX Freq\t17.958854\t431.0125"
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
        QCOMPARE(w.windowTitle(), QStringLiteral("Find crystals: %1 MHz")
                                      .arg(QString::number(channel.toDouble(), 'g', 12)));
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

    // A bad line: the file, its number and its text, and no partial table.
    void listErrorsLeaveTheTables() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        setInputs(w, "145.5", "0", {}, "10.7, 21.4", "50", dir_.filePath("box.txt"));
        QVERIFY(findAndWait(w));
        const QStringList needs = tableLines(w.needsTable);
        const QStringList matches = tableLines(w.matchesTable);
        QCOMPARE(matches.size(), 1);
        writeFile(dir_.filePath("unit.txt"), "7125 kc\n7125 k\n");
        QCOMPARE(::mkfifo(QFile::encodeName(dir_.filePath("fifo")).constData(), 0600), 0);

        struct Case {
            const char* file;
            QString message;
        } cases[] = {
            {"bad.txt", "bad.txt:3: 'abc' is not a crystal frequency."},
            {"missing.txt", "The specified file was not found."},
            {"unit.txt",
             "unit.txt:2: '7125 k': unknown unit 'k'; the units are MHz, kHz, Hz, GHz, Mc and "
             "kc, and a label starting with a word goes after one."},
            {"fifo", "fifo: not a regular file but a FIFO."},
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

    // A box reads on after an empty line: it separates groups and ends nothing.
    void boxReadsOnAfterAnEmptyLine() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        setInputs(w, "145.5", "0", {}, "10.7, 21.4", "50", dir_.filePath("gap.txt"));
        QVERIFY(findAndWait(w));
        QCOMPARE(tableLines(w.matchesTable),
                 QStringList({"16.1667\t9\tTX Freq\t145.5\t+0.300\t-2.06\t"}));
        QCOMPARE(w.statusLabel->text(),
                 QStringLiteral("3 crystals read from gap.txt, 1 within 50 ppm."));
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
        const QString wanted =
            QStringLiteral("37.5\t12\tRX 10.7 High\t439.3\t+800.000\t-1777.78\t");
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
        // x9 gives 145.5, outside the band 430 to 450: the band becomes 2 m's first (the
        // narrowest preset that holds it), so the hand-over adds its row.
        QCOMPARE(f.RowCount(), 3);
        QCOMPARE(f.Edit2->text(), QStringLiteral("145.5"));
        QCOMPARE(w.statusLabel->text(), QStringLiteral("Band set to 144-146 MHz for 145.5 MHz."));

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
            << "146" << -1 << QStringList{"16.1667", "145.5", " N/A ", " N/A ", " N/A ", " N/A "}
            << "Band set to 144-146 MHz for 145.5 MHz.";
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
        // A preset's edge is outside its band, which leaves out its bounds: the note says so.
        QTest::newRow("2 m upper edge")
            << "148"
            << "4" << true << "37.000000"
            << "430"
            << "450" << 1 << QStringList{"37.000000", "148", "158.7", "137.3", "169.4", "126.6"}
            << "Display set to \"Show all\" for 148 MHz, the upper bound of 2 m (144-148 MHz): "
               "the band test leaves out its bounds.";
        QTest::newRow("6 m lower edge")
            << "50"
            << "2" << true << "25.000000"
            << "430"
            << "450" << 1 << QStringList{"25.000000", "50", "60.7", "39.3", "71.4", "28.6"}
            << "Display set to \"Show all\" for 50 MHz, the lower bound of 6 m (50-54 MHz): the "
               "band test leaves out its bounds.";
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

    // One crystal: the words agree with the count. (A box is read to its end, so there is
    // no count of lines left unread any more.)
    void statusCountsInTheSingular() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        writeFile(dir_.filePath("one.txt"), "# one crystal\n\n36.83333\n");
        setInputs(w, "442", "0", {"12"}, "10.7", "50", dir_.filePath("one.txt"));
        QVERIFY(findAndWait(w));
        QCOMPARE(w.statusLabel->text(),
                 QStringLiteral("1 crystal read from one.txt, 1 within 50 ppm."));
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

    // A radio's channel list against a labelled box: both tables start with the channel's
    // name and channel, the matches end with the crystal's label, and every row is the
    // command line's, byte for byte.
    void channelListsAgreeWithTheCommandLine_data() {
        QTest::addColumn<QString>("channels");
        QTest::addColumn<QStringList>("multipliers");
        QTest::addColumn<QString>("ifs");
        QTest::addColumn<QString>("status");
        QTest::newRow("CHIRP's CSV, x36, IF 21.4")
            << helpFile("example-radio.csv") << QStringList{"36"} << "21.4"
            << "6 channels from example-radio.csv; 8 crystals read from example-box.txt, "
               "4 within 50 ppm.";
        QTest::newRow("a plain list, every multiplier")
            << dir_.filePath("radio.txt") << QStringList{} << "10.7, 21.4"
            << "2 channels from radio.txt; 8 crystals read from example-box.txt, "
               "4 within 50 ppm.";
    }
    void channelListsAgreeWithTheCommandLine() {
        QFETCH(QString, channels);
        QFETCH(QStringList, multipliers);
        QFETCH(QString, ifs);
        QFETCH(QString, status);
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        const QString box = helpFile("example-box.txt");
        setInputs(w, "", "", multipliers, ifs, "50", box);
        setChannels(w, channels);
        QVERIFY(!w.channelEdit->isEnabled() && !w.shiftEdit->isEnabled());
        QVERIFY(findAndWait(w));

        QStringList args = {"--channels", channels, "--if", QString(ifs).remove(QLatin1Char(' '))};
        if (!multipliers.isEmpty()) args << "-m" << multipliers.join(QLatin1Char(','));
        const QStringList needs = tableLines(w.needsTable);
        QCOMPARE(needs, cliLines(args));
        const QStringList matches = tableLines(w.matchesTable);
        QCOMPARE(matches, cliLines(args + QStringList{"--file", box, "-t", "50"}));
        QVERIFY(matches.size() >= 4);
        QCOMPARE(matches.value(0),
                 QStringLiteral("Town RPT\t438.6125\t12778.1 kc\t36\tRX 21.4 High\t438.612\t"
                                "-0.900\t+1.96\tFT-243, green label"));
        QCOMPARE(headerTitles(w.needsTable).mid(0, 2), QStringList({"Name", "Channel"}));
        QCOMPARE(headerTitles(w.matchesTable).mid(0, 2), QStringList({"Name", "Channel"}));
        QCOMPARE(headerTitles(w.matchesTable).last(), QStringLiteral("Label"));
        QCOMPARE(w.statusLabel->text(), status);
        QCOMPARE(w.windowTitle(),
                 QStringLiteral("Find crystals: %1").arg(QFileInfo(channels).fileName()));
        QCOMPARE(w.needsTitle->text(), QStringLiteral("Crystals the channels &need"));

        // Back to the channel typed in: its fields again, and its own tables.
        setChannels(w, QString());
        QVERIFY(w.channelEdit->isEnabled() && w.shiftEdit->isEnabled());
        setInputs(w, "145.5", "0", {"9"}, "10.7", "50", box);
        QVERIFY(findAndWait(w));
        QCOMPARE(tableLines(w.matchesTable),
                 QStringList({"16.1667 MHz\t9\tTX Freq\t145.5\t+0.300\t-2.06\tx9, for 145.500"}));
        QCOMPARE(w.needsTitle->text(), QStringLiteral("Crystals the channel &needs"));
    }

    // Save: the table with the focus, else both, in the bytes of xtalplan-cli --format csv;
    // both are the run without the box and the run with it, one after the other.
    void saveWritesTheCommandLinesCsv() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        QVERIFY(!w.saveButton->isEnabled());  // nothing to save before a search
        const QString box = helpFile("example-box.txt");
        const QString radio = helpFile("example-radio.csv");
        setInputs(w, "", "", {"36"}, "21.4", "50", box);
        setChannels(w, radio);
        QVERIFY(findAndWait(w));
        QVERIFY(w.saveButton->isEnabled());

        const QStringList args = {"--channels", radio,  "-m",       "36",
                                  "--if",       "21.4", "--format", "csv"};
        const QByteArray needs = cliBytes(args);
        const QByteArray matches = cliBytes(args + QStringList{"--file", box, "-t", "50"});
        QVERIFY(needs.startsWith("Name,Channel,Multiplier,Role,XTAL Freq\r\n"));
        QVERIFY(matches.contains("FT-243, green label"));
        struct Case {
            QWidget* focus;
            bool byKey;
            QByteArray bytes;
            QString title, name;
        } cases[] = {
            {w.toleranceEdit, true, needs + matches, "Save both tables",
             "example-radio crystals.csv"},
            {w.needsTable, true, needs, "Save the crystals the channels need",
             "example-radio needs.csv"},
            {w.matchesTable, false, matches, "Save your crystals within the tolerance",
             "example-radio matches.csv"},
        };
        for (const Case& c : cases) {
            const QString path = dir_.filePath(c.name);
            QVERIFY(saveAndWait(w, c.focus, c.byKey, path));
            QCOMPARE(saveDialogTitle_, c.title);
            QCOMPARE(saveDialogName_, c.name);
            QCOMPARE(fileBytes(path), c.bytes);
            QVERIFY(w.statusLabel->text().endsWith(QStringLiteral(" to %1.").arg(c.name)));
        }
        // Cancel in the dialog writes nothing.
        saveAnswer_.clear();
        QTest::keyClick(w.needsTable, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!w.saving());
    }

    // A save that fails leaves the earlier file as it was, and the error box names the file
    // and the reason. Tests may run as root, whom a read-only folder does not stop; a size
    // limit on files and a folder that is a file stop everyone.
    void failedSaveKeepsTheOldFile() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        setInputs(w, "", "", {}, "10.7, 21.4", "50", helpFile("example-box.txt"));
        setChannels(w, helpFile("example-radio.csv"));
        QVERIFY(findAndWait(w));
        QVERIFY(w.needsTable->rows()->rowCount() > 300);  // more than the limit below holds

        QTemporaryDir folder;
        const QByteArray old = "Name,Channel\nthe earlier file\n";
        writeFile(folder.filePath("full.csv"), old);
        writeFile(folder.filePath("plain"), old);
        struct Case {
            const char* name;
            QString path;  // what is saved to
            QString kept;  // the earlier file that must stay whole
            QString reason;
            bool fullDisk;
        } cases[] = {
            {"full disk", folder.filePath("full.csv"), folder.filePath("full.csv"),
             "File too large", true},
            {"folder is a file", folder.filePath("plain/out.csv"), folder.filePath("plain"),
             "Not a directory", false},
        };
        std::vector<Case> all(std::begin(cases), std::end(cases));
        // A folder without write permission stops everyone but root.
        QTemporaryDir readOnly;
        if (::geteuid() != 0) {
            writeFile(readOnly.filePath("kept.csv"), old);
            QFile::setPermissions(readOnly.path(), QFile::ReadOwner | QFile::ExeOwner);
            all.push_back({"read-only folder", readOnly.filePath("kept.csv"),
                           readOnly.filePath("kept.csv"), "Permission denied", false});
        }
        for (const Case& c : all) {
            BoxAnswerer box;
            {
                std::optional<FileSizeLimit> limit;
                if (c.fullDisk) limit.emplace(4096);
                QVERIFY(saveAndWait(w, w.needsTable, true, c.path));
            }
            QTRY_VERIFY(box.seen);
            QVERIFY2(box.text.startsWith(QStringLiteral("Cannot save %1: ").arg(c.path)),
                     qPrintable(box.text));
            QVERIFY2(box.text.contains(c.reason), qPrintable(box.text));
            QCOMPARE(fileBytes(c.kept), old);
            // No temporary file is left beside it.
            const QDir kept = QFileInfo(c.kept).dir();
            QCOMPARE(kept.entryList(QDir::Files | QDir::NoDotAndDotDot),
                     kept == QDir(folder.path()) ? QStringList({"full.csv", "plain"})
                                                 : QStringList({"kept.csv"}));
            QCOMPARE(w.statusLabel->text(),
                     QStringLiteral("Not saved: %1.").arg(QFileInfo(c.path).fileName()));
        }
        QFile::setPermissions(readOnly.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Files that cannot be read: the error box with the file, the line and its text, and
    // the tables as they were.
    void fileErrorsLeaveTheTables() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        const QString box = helpFile("example-box.txt");
        setInputs(w, "145.5", "0", {}, "10.7, 21.4", "50", box);
        QVERIFY(findAndWait(w));
        const QStringList needs = tableLines(w.needsTable);
        const QStringList matches = tableLines(w.matchesTable);
        const QString title = w.windowTitle();
        writeFile(dir_.filePath("bad-radio.txt"), "145.5 S20\n438.6125 -7,6 Town RPT\n");
        writeFile(dir_.filePath("no-channel.txt"), "# nothing yet\n\n");
        writeFile(dir_.filePath("bad-box.txt"), "16.1667\n# 2 m\n12,x5\n");
        if (!QFileInfo::exists(dir_.filePath("fifo")))
            QCOMPARE(::mkfifo(QFile::encodeName(dir_.filePath("fifo")).constData(), 0600), 0);
        struct Case {
            const char* channels;
            const char* box;
            QString message;
        } cases[] = {
            {"bad-radio.txt", "", "bad-radio.txt:2: '438.6125 -7,6 Town RPT' is not a channel."},
            {"no-channel.txt", "", "no-channel.txt: the list holds no channel."},
            {"missing.csv", "", "missing.csv: The specified file was not found."},
            {"fifo", "", "fifo: not a regular file but a FIFO."},
            {"radio.txt", "bad-box.txt", "bad-box.txt:3: '12,x5' is not a crystal frequency."},
        };
        for (const Case& c : cases) {
            setInputs(w, "", "", {}, "10.7, 21.4", "50",
                      *c.box ? dir_.filePath(QLatin1String(c.box)) : box);
            setChannels(w, dir_.filePath(QLatin1String(c.channels)));
            BoxAnswerer answerer;
            QVERIFY(findAndWait(w));
            QTRY_VERIFY(answerer.seen);
            QCOMPARE(answerer.text, c.message);
            QCOMPARE(tableLines(w.needsTable), needs);
            QCOMPARE(tableLines(w.matchesTable), matches);
            QCOMPARE(w.windowTitle(), title);
        }
    }

    // What the finder refuses goes to the error box before anything changes; rows left out
    // because a shift puts the transmitter at or below 0 MHz are named in the status line.
    void refusedInputsAndRowsLeftOut() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        setInputs(w, "442", "0", {"12"}, "10.7", "50", QString());
        QVERIFY(findAndWait(w));
        const QStringList needs = tableLines(w.needsTable);
        struct Case {
            const char *channel, *ifs, *tolerance;
            QString message;
        } cases[] = {
            {"442", "10.7", "100001", "The tolerance must be at most 100000 ppm."},
            {"0", "10.7", "50", "The channel must be above 0 MHz."},
            {"-145.5", "10.7", "50", "The channel must be above 0 MHz."},
            {"1e308", "1e308", "50", "Floating point overflow."},
        };
        for (const Case& c : cases) {
            setInputs(w, QLatin1String(c.channel), "0", {"1"}, QLatin1String(c.ifs),
                      QLatin1String(c.tolerance), QString());
            BoxAnswerer box;
            QTest::keyClick(w.channelEdit, Qt::Key_Return);
            QVERIFY(box.seen);
            QCOMPARE(box.text, c.message);
            QVERIFY(!w.searching());
            QCOMPARE(tableLines(w.needsTable), needs);
        }
        // The ceiling itself is allowed.
        setInputs(w, "442", "0", {"12"}, "10.7", "100000", QString());
        QVERIFY(findAndWait(w));

        setInputs(w, "5", "-10", {"1"}, "10.7", "50", QString());
        QVERIFY(findAndWait(w));
        QCOMPARE(tableLines(w.needsTable),
                 cliLines({"--find", "5", "--shift", "-10", "-m", "1", "--if", "10.7"}));
        QVERIFY2(w.statusLabel->text().endsWith(QStringLiteral(
                     " 5 MHz: the transmitter would be on -5 MHz, at or below 0; its rows are "
                     "left out. 5 MHz: RX 10.7 low would need a crystal at or below 0; its rows "
                     "are left out.")),
                 qPrintable(w.statusLabel->text()));
    }

    // A crystal written in kc or kHz goes to the main window in MHz, as its field takes it.
    void handOverInMegahertz() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        writeFile(dir_.filePath("kc.txt"), "7125 kc  FT-243 from the junk box\n");
        setInputs(w, "85.5", "0", {"12"}, "", "50", dir_.filePath("kc.txt"));
        QVERIFY(findAndWait(w));
        QCOMPARE(
            tableLines(w.matchesTable),
            QStringList({"7125 kc\t12\tTX Freq\t85.5\t0.000\t0.00\tFT-243 from the junk box"}));
        w.matchesTable->setFocus();
        w.matchesTable->setCurrentIndex(w.matchesTable->rows()->index(0, 0));
        QTest::keyClick(w.matchesTable, Qt::Key_Return);
        QCOMPARE(f.Edit1->text(), QStringLiteral("7.125"));
        QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("12"));
    }

    // A table of more rows than a view takes in one turn gets the rest in the turns after;
    // the search has ended when every row is there.
    void largeTablesFillToTheLastRow() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        const int lines = FinderRowsModel::kRowsAStep + 5;
        QByteArray text;
        text.reserve(lines * 10);
        for (int i = 0; i < lines; ++i) text += "16.1667\n";
        writeFile(dir_.filePath("many.txt"), text);
        setInputs(w, "145.5", "0", {"9"}, "", "50", dir_.filePath("many.txt"));
        QVERIFY(findAndWait(w));
        QCOMPARE(w.matchesTable->rows()->rowCount(), lines);
        QCOMPARE(w.statusLabel->text(),
                 QStringLiteral("%1 crystals read from many.txt, %1 within 50 ppm.").arg(lines));
        QCOMPARE(tableLines(w.matchesTable).constLast(),
                 QStringLiteral("16.1667\t9\tTX Freq\t145.5\t+0.300\t-2.06\t"));
    }

    // Columns are as wide as the widest text of all rows, also one far below the rows in
    // view; a label of a megabyte shows its start, and Ctrl+C still copies it whole.
    void columnsFitRowsOutOfView() {
        TForm1& f = startForm();
        FinderWindow& w = openFinder(f);
        QByteArray text;
        for (int i = 0; i < 2000; ++i) text += "16.1667 x9\n";
        text += "16.1667 MHz the one crystal far down the box with a long label\n";
        text += "16.1667 MHz " + QByteArray(1 << 20, 'w') + "\n";
        writeFile(dir_.filePath("long.txt"), text);
        setInputs(w, "145.5", "0", {"9"}, "", "50", dir_.filePath("long.txt"));
        QVERIFY(findAndWait(w));
        const FinderRowsModel* m = w.matchesTable->rows();
        QCOMPARE(m->rowCount(), 2002);
        const int label = m->columnCount() - 1;
        const QFontMetrics fm(w.matchesTable->font());
        // The widest label by characters is the megabyte, shown cut.
        const QString shown = m->data(m->index(2001, label)).toString();
        QCOMPARE(shown.size(), FinderRowsModel::kMaxShownChars + 1);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QCOMPARE(m->rowTexts(2001)[static_cast<std::size_t>(label)].size(), std::size_t{1} << 20);
        const int width = w.matchesTable->columnWidth(label);
        QVERIFY2(width >= fm.horizontalAdvance(shown), qPrintable(QString::number(width)));
        QVERIFY(width <= fm.horizontalAdvance(shown) + 40);
        // The last row is far out of view.
        QVERIFY(w.matchesTable->rowAt(w.matchesTable->viewport()->height()) < 100);
    }
};

QTEST_MAIN(FinderWindowTest)
#include "finder_window_test.moc"
