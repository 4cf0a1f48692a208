// The finder window's radios and order sheet, on its own with a stub host: the radio choice
// fills and locks the formula fields, the radios editor checks each cell as it is typed and
// writes the file whole with its comments, and a search with a radio, a channel list and a box
// fills the order sheet, saved as the command line's CSV bytes and as a PDF read back with
// pdftotext. The radios file lives in a temporary XDG_CONFIG_HOME.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <memory>

#include "box_answerer.h"
#include "channel_list.h"
#include "crystal_finder.h"
#include "finder_model.h"
#include "finder_search.h"
#include "finder_window.h"
#include "number_text.h"
#include "order_sheet.h"
#include "order_sheet_view.h"
#include "print_test_support.h"
#include "radios_editor.h"
#include "radios_file.h"
#include "text_lines.h"

using namespace xtal;

namespace {

struct StubHost : FinderHost {
    std::vector<std::string> tableCrystals() const override { return {}; }
    QString lastListFile() const override { return {}; }
    QString startFolder() const override { return {}; }
    QString handOver(const QString&, const QString&, const QString&) override { return {}; }
};

const char* const kRadios = R"(# My radios, kept by hand.

# The handheld.
[[radio]]
name = "70 cm portable"
tx = "24x"
rx = "24x + 21.4"
band = [430, 440]
pull_ppm = 30
holder = "HC-25/U"
load = "series"
overtone = "3rd"
calibration = "±10 ppm"

# The mobile, low injection.
[[radio]]
name = "2 m mobile"
tx = "12x"
rx = "9x + 10.7"
band = [144, 146]
holder = "HC-6/U"
load = "32 pF"

[[radio]]
name = "scanner"
rx = "3x - 10.7"
pull_ppm = 80
)";

QString radiosPath() {
    return QString::fromStdString(defaultRadiosPath());
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "cannot read " + path.toUtf8();
    return f.readAll();
}

QStringList comboTexts(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

// The window, shown (which reads the radios file), with a stub host.
std::unique_ptr<QWidget> ownerWithWindow(FinderWindow*& w) {
    auto owner = std::make_unique<QWidget>();
    w = new FinderWindow(owner.get(), std::make_unique<StubHost>());
    w->present();
    return owner;
}

// Chooses combo entry `index` with the keyboard, as a user would: arrows (which choose each
// entry on the way), or End for the last, "Radios...", which opens the editor and leaves the
// choice as it was.
void chooseByKeys(QComboBox* combo, int index) {
    combo->setFocus();
    if (index == combo->count() - 1) {
        QTest::keyClick(combo, Qt::Key_End);
        return;
    }
    const int steps = index - combo->currentIndex();
    for (int i = 0; i < std::abs(steps); ++i)
        QTest::keyClick(combo, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
}

// A table's texts, as lines of tab-separated cells.
QStringList viewLines(const QAbstractItemModel* m) {
    QStringList lines;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines;
}

// The order sheet as the command line makes it, independently of the window: the channel
// list and the box read afresh, the matches of each need limited to as many as there are
// needs, the assignment over them.
struct CliSheet {
    std::optional<CrystalFinder> finder;
    std::vector<CrystalMatch> matches;
    OrderSheet sheet;
    QStringList lines;
    std::string csv;
};
std::unique_ptr<CliSheet> cliSheet(const Radio& radio, double pull, const QString& channels,
                                   const QString& box) {
    const TFormatSettings fs = FormatSettings;
    FinderSettings s;
    s.tolerancePpm = pull;
    if (radio.tx) s.chains.push_back({true, double(radio.tx->multiplier), radio.tx->offset});
    if (radio.rx) s.chains.push_back({false, double(radio.rx->multiplier), radio.rx->offset});
    TextLines list(QFile::encodeName(channels).toStdString());
    s.channels = readChannelList(list, fs);
    s.best = CrystalFinder(s).needs().size();
    auto out = std::make_unique<CliSheet>();
    out->finder.emplace(s);
    TextLines boxLines(QFile::encodeName(box).toStdString());
    std::atomic<bool> cancel{false};
    FinderOutcome found;
    searchCrystalBox(*out->finder, boxLines, fs, cancel, found);
    out->matches = std::move(found.matches);
    out->sheet = assignCrystals(*out->finder, out->matches);
    const OrderSheetRows rows(*out->finder, out->matches, out->sheet);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (const std::string& c : rows.cells(r, fs)) cells << QString::fromStdString(c);
        out->lines << cells.join(QLatin1Char('\t'));
    }
    rows.write(out->csv, RowFormat::Csv, true, fs);
    return out;
}

// The lines of a PDF as pdftotext reads them: the words of the same page and height, left
// to right, with the page each is on, top to bottom.
std::vector<std::pair<int, QString>> pdfLines(const QString& pdf) {
    std::map<std::pair<int, int>, QStringList> byLine;
    for (const test::PdfWord& word : test::readWords(pdf))
        byLine[{word.page, qRound(word.yMax * 4)}] << word.text;
    std::vector<std::pair<int, QString>> lines;
    for (const auto& [at, words] : byLine) lines.emplace_back(at.first, words.join(' '));
    return lines;
}

// What xtalplan-cli writes on its standard output; its exit status and errors when it fails.
QByteArray cliOrderSheet(const QStringList& args) {
    QProcess cli;
    cli.start(QStringLiteral(XTAL_CLI), args);
    if (!cli.waitForFinished(20000)) return QByteArray("xtalplan-cli did not finish");
    QByteArray out = cli.readAllStandardOutput();
    if (cli.exitCode() != 0)
        out += "exit " + QByteArray::number(cli.exitCode()) + cli.readAllStandardError();
    return out;
}

}  // namespace

class FinderRadioTest : public QObject {
    Q_OBJECT

    QTemporaryDir config_, files_;

    void resetRadios(const QByteArray& text = kRadios) { writeFile(radiosPath(), text); }

    // A search of `channels` against `box` with `radio` chosen.
    void searchWithRadio(FinderWindow* w, const QString& radio, const QString& channels,
                         const QString& box) {
        chooseByKeys(w->radioCombo, w->radioCombo->findText(radio));
        FinderWindow::channelsDialogHook = [&](QFileDialog&) { return std::optional(channels); };
        FinderWindow::listDialogHook = [&](QFileDialog&) { return std::optional(box); };
        w->channelsFromList->click();
        w->fromList->click();
        FinderWindow::channelsDialogHook = nullptr;
        FinderWindow::listDialogHook = nullptr;
        BoxAnswerer failure;  // a search that fails says so, and fails the test
        QSignalSpy done(w, &FinderWindow::searchFinished);
        w->find();
        QVERIFY(done.count() > 0 || done.wait(20000));
        QVERIFY2(!failure.seen, qPrintable(failure.text));
    }

    // Ctrl+S with the order sheet focused, the save dialog answered with `path`.
    void saveOrderSheet(FinderWindow* w, const QString& path) {
        w->orderSheet->orderTable->setFocus();
        FinderWindow::orderSaveDialogHook = [&](QFileDialog&) { return std::optional(path); };
        QSignalSpy saved(w, &FinderWindow::saveFinished);
        QTest::keyClick(w->orderSheet->orderTable, Qt::Key_S, Qt::ControlModifier);
        FinderWindow::orderSaveDialogHook = nullptr;
        QVERIFY(saved.count() > 0 || saved.wait(30000));
        QVERIFY2(w->statusLabel->text().startsWith(QStringLiteral("Saved ")),
                 qPrintable(w->statusLabel->text()));
    }

    // `channels` channels of 2 m, every 25 kHz, and 145.025 again, and a box with some of
    // their crystals: two of one (the x2 count serves both 145.025 transmitters), one out of
    // reach, the others missing.
    void writeSearchFiles(int channels) {
        QByteArray list = "# 2 m channels\n";
        for (int i = 0; i < channels; ++i)
            list +=
                QByteArray::number(145.0 + 0.025 * i, 'f', 3) + " S" + QByteArray::number(i) + "\n";
        list += "145.025 again\n";  // a second need of drawer B's crystal
        writeFile(files_.filePath("channels.txt"), list);
        writeFile(files_.filePath("box.txt"),
                  "12.0833 MHz drawer A\n"          // TX 145.000: -2.5 ppm pull
                  "12.0854 MHz x2 drawer B, two\n"  // TX 145.025
                  "12.0875 MHz drawer C\n"          // TX 145.050
                  "15.1225 MHz can\n"
                  "14.9222 MHz tin\n"     // RX 145.000: (145 - 10.7) / 9
                  "14.92500 MHz tin 2\n"  // RX 145.025
                  "12.1 MHz x2 too far\n");
    }

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid() && files_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        FormatSettings.setDecimalSeparator(U'.');
        QCOMPARE(radiosPath(), config_.filePath("xtalplan/radios.toml"));
    }
    void init() { resetRadios(); }

    // Each radio fills the formulas and the tolerance and locks them; "Any multiplier" frees
    // them again, empty, and the multipliers with them.
    void choosingARadioFillsAndLocksItsFields() {
        FinderWindow* w;
        auto owner = ownerWithWindow(w);
        QCOMPARE(comboTexts(w->radioCombo), QStringList({"Any multiplier", "70 cm portable",
                                                         "2 m mobile", "scanner", "Radios..."}));
        const QColor editable = w->txFormulaEdit->palette().color(QPalette::Base);
        struct Case {
            int index;
            QString tx, rx, tolerance;
        };
        const Case cases[] = {
            {3, "", "3x - 10.7", "80"},
            {2, "12x", "9x + 10.7", "50"},
            {1, "24x", "24x + 21.4", "30"},
        };
        for (const Case& c : cases) {
            chooseByKeys(w->radioCombo, c.index);
            QCOMPARE(w->txFormulaEdit->text(), c.tx);
            QCOMPARE(w->rxFormulaEdit->text(), c.rx);
            QCOMPARE(w->toleranceEdit->text(), c.tolerance);
            for (QLineEdit* e : {w->txFormulaEdit, w->rxFormulaEdit, w->toleranceEdit}) {
                QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
                QVERIFY(e->palette().color(QPalette::Base) != editable);  // visibly locked
            }
            // Typing into a locked field changes nothing.
            w->txFormulaEdit->setFocus();
            QTest::keyClicks(w->txFormulaEdit, "7");
            QCOMPARE(w->txFormulaEdit->text(), c.tx);
            QVERIFY(!w->multiplierBoxes.front()->isEnabled());
            QVERIFY(!w->ifsEdit->isEnabled());
        }
        chooseByKeys(w->radioCombo, 0);
        for (QLineEdit* e : {w->txFormulaEdit, w->rxFormulaEdit, w->toleranceEdit}) {
            QVERIFY(!e->isReadOnly());
            QCOMPARE(e->palette().color(QPalette::Base), editable);
        }
        QCOMPARE(w->txFormulaEdit->text(), QString());
        QCOMPARE(w->rxFormulaEdit->text(), QString());
        QCOMPARE(w->toleranceEdit->text(), QStringLiteral("30"));  // kept, now editable
        QVERIFY(w->multiplierBoxes.front()->isEnabled());
        QVERIFY(w->ifsEdit->isEnabled());
        // In the tab order where they stand: tolerance, radio, TX, RX, the first multiplier.
        QCOMPARE(w->toleranceEdit->nextInFocusChain(), static_cast<QWidget*>(w->radioCombo));
        QCOMPARE(w->radioCombo->nextInFocusChain(), static_cast<QWidget*>(w->txFormulaEdit));
        QCOMPARE(w->txFormulaEdit->nextInFocusChain(), static_cast<QWidget*>(w->rxFormulaEdit));
        QCOMPARE(w->rxFormulaEdit->nextInFocusChain(),
                 static_cast<QWidget*>(w->multiplierBoxes.front()));
    }

    // Formulas typed with "Any multiplier" are the search's chains; both empty, the
    // multipliers as before; a formula that cannot be read goes to the error box.
    void typedFormulasAreTheChains() {
        FinderWindow* w;
        auto owner = ownerWithWindow(w);
        w->channelEdit->setText(QStringLiteral("145.5"));
        struct Case {
            QString tx, rx;
            QStringList needs;  // the needs table, or the error box's text
        };
        const Case cases[] = {
            {"12x", "9x + 10.7", {"12\tTX\t12.125000", "9\tRX\t14.977778"}},
            {"", "x*3 - 10,7", {"RX formula: 'x*3 - 10,7' is not a crystal formula"}},
            {"12x +", "", {"TX formula: '12x +' is not a crystal formula"}},
        };
        for (const Case& c : cases) {
            w->txFormulaEdit->setText(c.tx);
            w->rxFormulaEdit->setText(c.rx);
            BoxAnswerer box;
            QSignalSpy done(w, &FinderWindow::searchFinished);
            w->find();
            if (!box.seen) QVERIFY(done.count() > 0 || done.wait(20000));
            if (box.seen) {
                QVERIFY2(box.text.startsWith(c.needs.front()), qPrintable(box.text));
            } else {
                QCOMPARE(viewLines(w->needsTable->model()), c.needs);
            }
        }
        // Both empty: every multiplier and IF, as without radios.
        w->txFormulaEdit->clear();
        w->rxFormulaEdit->clear();
        for (QCheckBox* b : w->multiplierBoxes) b->setChecked(b->text() == QLatin1String("12"));
        QSignalSpy done(w, &FinderWindow::searchFinished);
        w->find();
        QVERIFY(done.count() > 0 || done.wait(20000));
        QCOMPARE(w->needsTable->model()->rowCount(), 5);  // TX and four receivers at x12
    }

    // A radios file that cannot be read: the error box names it, the choice holds no radio,
    // and the editor does not open, so the file stays as it was.
    void aBadFileIsShownAndNeverOverwritten() {
        const QByteArray bad = "[[radio]]\nname = \"x\"\ntx = \"12x +\"\n";
        resetRadios(bad);
        FinderWindow* w;
        BoxAnswerer box;
        auto owner = ownerWithWindow(w);
        QTRY_VERIFY(box.seen);
        QVERIFY2(box.text.startsWith(radiosPath() + QStringLiteral(":3:")), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("tx")), qPrintable(box.text));
        QCOMPARE(comboTexts(w->radioCombo), QStringList({"Any multiplier", "Radios..."}));

        bool opened = false;
        FinderWindow::radiosEditorHook = [&](RadiosEditor& e) {
            opened = true;
            e.accept();
        };
        BoxAnswerer refused;
        chooseByKeys(w->radioCombo, 1);  // "Radios..."
        FinderWindow::radiosEditorHook = nullptr;
        QVERIFY(refused.seen);
        QVERIFY(!opened);
        QVERIFY2(refused.text.contains(QStringLiteral("never overwrites")),
                 qPrintable(refused.text));
        QCOMPARE(fileBytes(radiosPath()), bad);
        QCOMPARE(w->radioCombo->currentIndex(), 0);
    }

    // Each cell is checked against its rules; a bad one is marked, its reason named under
    // the table, and OK refused (the file unchanged).
    void theEditorChecksEachCell() {
        const RadiosFile file = readRadiosFile(defaultRadiosPath());
        struct Case {
            int row, column;
            QString text;
            QString reason;  // the label under the table; empty: the cell is fine
        };
        const Case cases[] = {
            {0, RadiosEditor::Name, "", "Row 1, Name: a radio needs a name"},
            {0, RadiosEditor::Name, "2 m mobile", "Row 1, Name: row 2 has this name too"},
            {1, RadiosEditor::Tx, "12x +", "Row 2, TX formula: '12x +' is not a crystal formula"},
            {1, RadiosEditor::Rx, "9 + x", "Row 2, RX formula: '9 + x' is not a crystal formula"},
            {2, RadiosEditor::Rx, "",
             "Row 3, TX formula: a radio needs a transmitter or a receiver formula"},
            {0, RadiosEditor::Band, "440-430",
             "Row 1, Band: the band's lower edge must lie below its upper edge"},
            {0, RadiosEditor::Band, "430", "Row 1, Band: write the band as its lower and upper"},
            {0, RadiosEditor::Band, "430-4x0", "Row 1, Band: "},
            {0, RadiosEditor::Pull, "0",
             "Row 1, Pull ppm: the pull must be a positive number of ppm up to 100000"},
            {0, RadiosEditor::Pull, "100001", "Row 1, Pull ppm: the pull must be a positive"},
            {0, RadiosEditor::Pull, "thirty", "Row 1, Pull ppm: "},
            {0, RadiosEditor::Band, "430.5 - 440", ""},
            {0, RadiosEditor::Pull, "", ""},  // the usual 50
            {1, RadiosEditor::Tx, " 12 * x + 0 ", ""},
            {0, RadiosEditor::Holder, "anything at all", ""},
        };
        for (const Case& c : cases) {
            RadiosEditor editor(file, radiosPath());
            editor.table->item(c.row, c.column)->setText(c.text);
            const QString label = editor.faultLabel->text();
            QVERIFY2(c.reason.isEmpty() ? label.isEmpty() : label.startsWith(c.reason),
                     qPrintable(c.text + QStringLiteral(" -> ") + label));
            const bool bad = !c.reason.isEmpty();
            QCOMPARE(editor.buttons->button(QDialogButtonBox::Ok)->isEnabled(), !bad);
            if (bad) {
                const int markedColumn =
                    c.column == RadiosEditor::Rx && c.text.isEmpty() ? RadiosEditor::Tx : c.column;
                const std::optional<QString> why = editor.mark(c.row, markedColumn);
                QVERIFY(why && editor.faultLabel->text().endsWith(*why));
                editor.accept();  // refused
                QCOMPARE(editor.result(), int(QDialog::Rejected));
                QCOMPARE(fileBytes(radiosPath()), QByteArray(kRadios));
            }
        }
    }

    // As typed, before the cell is left: the reason shows with the keys, and goes with them.
    void theEditorChecksAsTyped() {
        RadiosEditor editor(readRadiosFile(defaultRadiosPath()), radiosPath());
        editor.show();
        QTableWidgetItem* item = editor.table->item(1, RadiosEditor::Tx);
        editor.table->setCurrentItem(item);
        editor.table->editItem(item);
        auto* field = editor.table->viewport()->findChild<QLineEdit*>();
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("12x"));
        field->selectAll();
        QTest::keyClicks(field, "9xq");
        QCOMPARE(field->text(), QStringLiteral("9xq"));
        QVERIFY2(editor.faultLabel->text().startsWith(
                     "Row 2, TX formula: '9xq' is not a crystal formula"),
                 qPrintable(editor.faultLabel->text()));
        QVERIFY(!editor.buttons->button(QDialogButtonBox::Ok)->isEnabled());
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("9x"));
        QCOMPARE(editor.faultLabel->text(), QString());
        QVERIFY(editor.buttons->button(QDialogButtonBox::Ok)->isEnabled());
        QCOMPARE(item->text(), QStringLiteral("12x"));  // not yet committed
    }

    // Through the editor unchanged: every field and every comment as they were.
    void theRoundTripKeepsEverything() {
        const RadiosFile before = readRadiosFile(defaultRadiosPath());
        RadiosEditor editor(before, radiosPath());
        editor.accept();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        const RadiosFile after = readRadiosFile(defaultRadiosPath());
        QVERIFY(after.radios == before.radios);
        QCOMPARE(after.headComments, before.headComments);
        QVERIFY(after.commentsAbove == before.commentsAbove);
        QVERIFY(QString::fromStdString(after.headComments).contains("# My radios, kept by hand."));
        QVERIFY(QString::fromStdString(after.commentsAbove[1]).contains("# The mobile"));
        // With a comma for a separator the cells read and write it, and the file does not.
        FormatSettings.setDecimalSeparator(U',');
        {
            RadiosEditor comma(before, radiosPath());
            QCOMPARE(comma.table->item(0, RadiosEditor::Rx)->text(), QStringLiteral("24x + 21,4"));
            comma.accept();
        }
        FormatSettings.setDecimalSeparator(U'.');
        QVERIFY(readRadiosFile(defaultRadiosPath()).radios == before.radios);
        QVERIFY(fileBytes(radiosPath()).contains("rx = \"24x + 21.4\""));
    }

    // Add a radio, remove another: the file has them so, each radio with its own comments.
    void addAndRemove() {
        FinderWindow* w;
        auto owner = ownerWithWindow(w);
        FinderWindow::radiosEditorHook = [](RadiosEditor& e) {
            e.addButton->click();
            QCOMPARE(e.table->rowCount(), 4);
            QVERIFY(!e.faultLabel->text().isEmpty());  // a new row has no name yet
            e.table->item(3, RadiosEditor::Name)->setText(QStringLiteral("10 m rig"));
            e.table->item(3, RadiosEditor::Tx)->setText(QStringLiteral("3x + 11.6"));
            e.table->item(3, RadiosEditor::Overtone)->setText(QStringLiteral("fundamental"));
            e.table->selectRow(0);
            e.removeButton->click();
            QCOMPARE(e.faultLabel->text(), QString());
            e.buttons->button(QDialogButtonBox::Ok)->click();
        };
        chooseByKeys(w->radioCombo, 4);  // "Radios..."
        FinderWindow::radiosEditorHook = nullptr;
        const RadiosFile after = readRadiosFile(defaultRadiosPath());
        QStringList names;
        for (const Radio& r : after.radios) names << QString::fromStdString(r.name);
        QCOMPARE(names, QStringList({"2 m mobile", "scanner", "10 m rig"}));
        QCOMPARE(after.radios[2].tx, std::optional(CrystalFormula{3, 11.6}));
        QCOMPARE(after.radios[2].overtone, std::string("fundamental"));
        QCOMPARE(after.radios[2].pullPpm, 50.0);
        QVERIFY(QString::fromStdString(after.commentsAbove[0]).contains("# The mobile"));
        QVERIFY(after.commentsAbove[2].empty());
        QVERIFY(!fileBytes(radiosPath()).contains("The handheld"));
        // The choice was read again after OK.
        QCOMPARE(comboTexts(w->radioCombo),
                 QStringList({"Any multiplier", "2 m mobile", "scanner", "10 m rig", "Radios..."}));
        // Cancel writes nothing.
        const QByteArray kept = fileBytes(radiosPath());
        FinderWindow::radiosEditorHook = [](RadiosEditor& e) {
            e.removeButton->click();
            e.reject();
        };
        chooseByKeys(w->radioCombo, 4);
        FinderWindow::radiosEditorHook = nullptr;
        QCOMPARE(fileBytes(radiosPath()), kept);
    }

    // The order sheet's cells are OrderSheetRows', as the command line makes them, its summary
    // under it; Save with it focused writes the command line's CSV bytes.
    void theOrderSheetIsTheCommandLines() {
        writeSearchFiles(6);
        FinderWindow* w;
        auto owner = ownerWithWindow(w);
        QVERIFY(!w->orderSheet->isVisible());
        searchWithRadio(w, QStringLiteral("2 m mobile"), files_.filePath("channels.txt"),
                        files_.filePath("box.txt"));
        QVERIFY(w->orderSheet->isVisible());
        const Radio mobile = *findRadio(readRadiosFile(defaultRadiosPath()), "2 m mobile");
        const auto cli =
            cliSheet(mobile, 50, files_.filePath("channels.txt"), files_.filePath("box.txt"));
        const QStringList lines = viewLines(w->orderSheet->orderTable->model());
        QCOMPARE(lines, cli->lines);
        QCOMPARE(lines.size(), 14);
        // Both kinds of row are there, and the box's two of drawer B serve two channels.
        QVERIFY(lines.filter(QStringLiteral("\torder\t")).size() > 0);
        QCOMPARE(lines.filter(QStringLiteral("drawer B")).size(), 2);
        QStringList titles;
        for (int c = 0; c < w->orderSheet->orderTable->model()->columnCount(); ++c)
            titles << w->orderSheet->orderTable->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({"Name", "Channel", "Role", "Crystal needed", "Box crystal",
                                      "Label", "Pull ppm"}));
        const OrderSheetRows rows(*cli->finder, cli->matches, cli->sheet);
        QCOMPARE(w->orderSheet->orderSummary->text(), QString::fromStdString(rows.summaryText()));

        const QString saved = files_.filePath("sheet.csv");
        saveOrderSheet(w, saved);
        QCOMPARE(fileBytes(saved), QByteArray::fromStdString(cli->csv));
        // The command line itself, where it writes order sheets.
        const QByteArray bytes = cliOrderSheet(
            {"--radio", "2 m mobile", "--channels", files_.filePath("channels.txt"), "--file",
             files_.filePath("box.txt"), "--order-sheet", "--format", "csv"});
        QCOMPARE(fileBytes(saved), bytes);
    }

    // No order sheet without a box or with the multipliers: the pane stays hidden.
    void noOrderSheetWithoutRadioOrBox() {
        writeSearchFiles(3);
        FinderWindow* w;
        auto owner = ownerWithWindow(w);
        searchWithRadio(w, QStringLiteral("2 m mobile"), files_.filePath("channels.txt"),
                        files_.filePath("box.txt"));
        QVERIFY(w->orderSheet->isVisible());
        chooseByKeys(w->radioCombo, 0);
        QSignalSpy done(w, &FinderWindow::searchFinished);
        w->find();
        QVERIFY(done.count() > 0 || done.wait(20000));
        QVERIFY(!w->orderSheet->isVisible());
        QCOMPARE(w->orderSheet->orderTable->model()->rowCount(), 0);
    }

    // The PDF: the radio, its formulas and notes as the heading, then every row's texts in
    // order, the titles again on each page, the summary last.
    void thePdfOrderSheetReadsBack() {
        writeSearchFiles(100);
        FinderWindow* w;
        auto owner = ownerWithWindow(w);
        searchWithRadio(w, QStringLiteral("2 m mobile"), files_.filePath("channels.txt"),
                        files_.filePath("box.txt"));
        const QString pdf = files_.filePath("sheet.pdf");
        saveOrderSheet(w, pdf);
        QVERIFY(fileBytes(pdf).startsWith("%PDF"));

        const std::vector<std::pair<int, QString>> lines = pdfLines(pdf);

        QCOMPARE(lines[0].second, QStringLiteral("2 m mobile"));
        QCOMPARE(lines[1].second,
                 QStringLiteral("TX f = 12x, RX f = 9x + 10.7; pull within 50 ppm"));
        const QString titles =
            QStringLiteral("Name Channel Role Crystal needed Box crystal Label Pull ppm");
        QCOMPARE(lines[2].second, QStringLiteral("Band 144-146 MHz, holder HC-6/U, load 32 pF"));
        QCOMPARE(lines[3].second, titles);

        QStringList expected;
        for (const QString& row : viewLines(w->orderSheet->orderTable->model())) {
            QStringList cells = row.split('\t');
            cells.removeAll(QString());
            expected << cells.join(' ');
        }
        QCOMPARE(expected.size(), 202);
        QStringList rows;
        int pages = 0, lastPage = 0;
        for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
            if (lines[i].first != lastPage) {
                // A page's table begins with the titles.
                QCOMPARE(lines[i].second, titles);
                lastPage = lines[i].first;
                ++pages;
                continue;
            }
            rows << lines[i].second;
        }
        QCOMPARE(rows, expected);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        QCOMPARE(pages, test::pdfPageCount(pdf));
        // The summary last, as the line under the table says it.
        QCOMPARE(lines.back().second, w->orderSheet->orderSummary->text());
        QVERIFY(lines.back().second.startsWith(QStringLiteral("101 channels, 202 needs: ")));

        // Formulas typed: "Formulas" is the heading, with no order notes.
        chooseByKeys(w->radioCombo, 0);  // by way of "70 cm portable": its 30 ppm stay
        w->txFormulaEdit->setText(QStringLiteral("12x"));
        w->rxFormulaEdit->setText(QStringLiteral("9x + 10.7"));
        w->toleranceEdit->setText(QStringLiteral("50"));
        QSignalSpy done(w, &FinderWindow::searchFinished);
        w->find();
        QVERIFY(done.count() > 0 || done.wait(20000));
        const QString typed = files_.filePath("typed.pdf");
        saveOrderSheet(w, typed);
        QStringList first;
        for (const auto& [page, text] : pdfLines(typed)) first << text;
        QCOMPARE(
            first.mid(0, 3),
            QStringList({"Formulas", "TX f = 12x, RX f = 9x + 10.7; pull within 50 ppm", titles}));
    }
};

QTEST_MAIN(FinderRadioTest)
#include "finder_radio_test.moc"
