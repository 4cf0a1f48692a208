// The main window driven as a user drives it: start-up, "Calculate single", "Clear grid",
// the drop-down boxes, the error and About boxes, the layout and the tab order.
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "box_answerer.h"
#include "completing_combo_box.h"
#include "number_text.h"
#include "push_button.h"
#include "results_model.h"
#include "startup.h"
#include "string_grid.h"
#include "vesk_crystals.h"

using namespace xtal;

namespace {

// The caption every message box must carry: this test program's file is app_window_test.
const QString kTitle = QStringLiteral("app_window_test");

// Column order of the grid: crystal, transmitter, then the receiver for each intermediate
// frequency, low before high. kFirstRow and the results taken from resultFields follow the same
// order, so a column added here must be added there too, and in the loops that run to 6.
const QStringList kTitles = {"XTAL Freq",    "TX Freq",     "RX 10.7 low",
                             "RX 10.7 High", "RX 21.4 Low", "RX 21.4 High"};
// Worked from the start values: 36.83333 x 12 = 441.99996, shown as 442. The receiver values are
// 442 + 10.7 = 452.7, 442 - 10.7 = 431.3, 442 + 21.4 = 463.4 and 442 - 21.4 = 420.6. The band is
// 430 to 450, so 431.3 stays and the other three become " N/A ", spaces included.
const QStringList kFirstResults = {"442", " N/A ", "431.3", " N/A ", " N/A "};
const QStringList kFirstRow = {"36.83333", "442", " N/A ", "431.3", " N/A ", " N/A "};
const QStringList kEmptyRow = {"", "", "", "", "", ""};

// Read in the order of the grid columns after the crystal, so one list can be compared with both
// the fields and a grid row.
QStringList resultFields(const TForm1& f) {
    return {f.Edit2->text(), f.Edit5->text(), f.Edit6->text(), f.Edit7->text(), f.Edit8->text()};
}

// A row as the grid shows it (model row r is table row r + 1).
QStringList gridRow(const TForm1& f, int r) {
    // Goes through the view's model, not the table behind it, so it sees what the view is given.
    // An invalid index also yields an empty text, which is why the tests check rowCount() besides
    // comparing with kEmptyRow.
    QStringList texts;
    for (int c = 0; c < 6; ++c) texts << f.StringGrid1->model()->index(r, c).data().toString();
    return texts;
}

// Asks the model for the header texts. A title that is not set yet comes back as an empty string,
// so before set-up the list equals kEmptyRow.
QStringList gridTitles(const TForm1& f) {
    QStringList texts;
    for (int c = 0; c < 6; ++c)
        texts << f.StringGrid1->model()->headerData(c, Qt::Horizontal).toString();
    return texts;
}

// The cells' own widths: each column's grid line lies outside its cell.
QList<int> columnWidths(const TForm1& f) {
    QList<int> widths;
    for (int c = 0; c < 6; ++c) widths << f.StringGrid1->columnWidth(c) - 1;
    return widths;
}

// Sends a real mouse click, so the button's own event handling is tested too. The click is handled
// before this returns, and results can be compared on the next line.
void calculate(TForm1& f) {
    QTest::mouseClick(f.Button1, Qt::LeftButton);
}

// Types into a drop-down box as a user does, replacing its whole text.
void retype(CompletingComboBox* box, const QString& text) {
    // The selection makes the first typed character replace the old text. The characters then
    // arrive one by one, so completion runs after each of them just as for a user. An empty text
    // sends no key and would leave the old text in place.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, text);
}

}  // namespace

// Each private slot is one test, apart from initTestCase, cleanup and the _data slot, which QtTest
// calls itself. The tests share form_ and the global FormatSettings; cleanup drops the first and
// resets the second, so a test can rely on a new window and a full stop as separator.
class WindowTest : public QObject {
    Q_OBJECT

private:
    // Owns the window under test. The references handed out by newForm() are valid until cleanup()
    // or the next newForm().
    std::unique_ptr<TForm1> form_;

    // Creates the window and brings it up the way start-up does.
    TForm1& newForm() {
        form_ = std::make_unique<TForm1>();
        return *form_;
    }
    // Waits until the window is really active, because the set-up of titles, widths and start
    // folder hangs on the first activation and not on show(). The result is returned rather than
    // checked here: a QVERIFY inside a helper would leave the helper but let the test run on.
    [[nodiscard]] bool start(TForm1& f) {
        f.show();
        f.activateWindow();
        return QTest::qWaitForWindowActive(&f);
    }
    // Activates another window, then the main window again.
    [[nodiscard]] bool reactivate(TForm1& f) {
        // A local window, so it is gone again when the function returns, after the wait for the
        // main window has ended.
        QWidget other;
        other.setWindowTitle(QStringLiteral("another window"));
        other.show();
        other.activateWindow();
        // The main window must be seen to lose activation first; otherwise activating it again
        // would cause no event and the caller would test nothing.
        if (!QTest::qWaitForWindowActive(&other) || f.isActiveWindow()) return false;
        f.activateWindow();
        return QTest::qWaitForWindowActive(&f);
    }

private slots:
    void initTestCase() {
        // Runs once, before the first window exists, so that the fonts are there when the controls
        // are created and labels measure their text.
        registerFonts();
        FormatSettings.setDecimalSeparator(U'.');
    }
    // Called after each test and each data row, also when a check failed half-way. Thus a comma
    // set by one test cannot reach the next one.
    void cleanup() {
        form_.reset();
        FormatSettings.setDecimalSeparator(U'.');
    }

    void setUpRunsAtTheFirstActivationOnly() {
        const QString startDir = QDir::currentPath();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir::setCurrent(dir.path()));
        // Read back from QDir instead of taken from dir.path(): a temporary folder may be reached
        // through a link, and the current path can then be spelled differently from the path that
        // was set.
        const QString expectedD = QDir::toNativeSeparators(QDir::currentPath());

        TForm1& f = newForm();
        // Created, not yet activated: default table, no titles, cursor 0, no start folder.
        QCOMPARE(f.RowCount(), 0);
        QVERIFY(f.CurrentD.isEmpty());
        QCOMPARE(gridTitles(f), kEmptyRow);
        QCOMPARE(columnWidths(f), QList<int>({85, 85, 85, 85, 85, 85}));
        // The four empty rows are there from construction; activation adds titles and widths and
        // moves RowCount from 0 to 1, but does not add rows.
        QCOMPARE(f.StringGrid1->model()->rowCount(), 4);

        QVERIFY(start(f));
        QCOMPARE(gridTitles(f), kTitles);
        QCOMPARE(columnWidths(f), QList<int>({75, 70, 90, 90, 90, 90}));
        QCOMPARE(f.StringGrid1->model()->rowCount(), 4);  // table: header + 4 empty rows
        QCOMPARE(f.StringGrid1->verticalHeader()->count(), 4);
        for (int r = 0; r < 4; ++r) QCOMPARE(gridRow(f, r), kEmptyRow);
        // RowCount is the table row the next result goes to. Row 0 holds the titles, so the first
        // result goes to row 1.
        QCOMPARE(f.RowCount(), 1);
        QCOMPARE(f.CurrentD, expectedD);
        QCOMPARE(QApplication::focusWidget(), f.StringGrid1);

        // Later activations change nothing, even with another working folder.
        QVERIFY(QDir::setCurrent(startDir));
        // Puts a row in the grid before the second activation. If set-up ran again, RowCount would
        // fall back to 1 and CurrentD would change to startDir, so both comparisons below would
        // fail.
        calculate(f);
        QVERIFY(reactivate(f));
        QCOMPARE(f.CurrentD, expectedD);
        QCOMPARE(f.RowCount(), 2);
        QCOMPARE(gridRow(f, 0), kFirstRow);
    }

    void calculateSingleWithTheInitialInputs() {
        TForm1& f = newForm();
        QVERIFY(start(f));
        calculate(f);
        QCOMPARE(resultFields(f), kFirstResults);
        QCOMPARE(gridRow(f, 0), kFirstRow);
        for (int r = 1; r < 5; ++r) QCOMPARE(gridRow(f, r), kEmptyRow);
        // Title row + 1 result + 4 empty rows = 6. The model leaves out the title row and
        // therefore has 5. Each calculation adds one table row, so the four empty rows stay below
        // the results.
        QCOMPARE(f.table().rowCount(), 6);
        QCOMPARE(f.StringGrid1->verticalHeader()->count(), 5);  // the view got the new row
        QCOMPARE(f.RowCount(), 2);
        QVERIFY(f.OKtoPrint);
        // No item of ComboBox2 is chosen at start, although it shows "Show useful". ComboNo takes
        // the index used by the calculation, here -1, which filters by the band like item 0.
        QCOMPARE(f.ComboNo, -1);
    }

    // RowCount serves as the click counter: it goes from 1 to 2 with Space and to 3 with Return,
    // then must stay at 3 while keys go to the edit field.
    void buttonsClickOnSpaceAndEnterButFieldsRunNothing() {
        TForm1& f = newForm();
        QVERIFY(start(f));
        f.Button1->setFocus();
        QTest::keyClick(f.Button1, Qt::Key_Space);
        QCOMPARE(f.RowCount(), 2);
        QTest::keyClick(f.Button1, Qt::Key_Return);
        QCOMPARE(f.RowCount(), 3);
        f.Edit1->setFocus();
        QTest::keyClick(f.Edit1, Qt::Key_Return);
        QTest::keyClick(f.Edit1, Qt::Key_Escape);
        QCOMPARE(f.RowCount(), 3);
        // With neither flag set, Return pressed in a field has no button to trigger. This covers
        // the buttons found in the whole window, so a new button has to follow the rule as well.
        for (QPushButton* b : f.findChildren<QPushButton*>()) {
            QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName()));
        }
    }

    void rowsGoBelowAfterBoxesAndReactivation() {
        TForm1& f = newForm();
        QVERIFY(start(f));
        calculate(f);
        {
            // The answerer must exist before the action that opens the box, and its scope ends
            // before the next one is made, so each "seen" belongs to a single box.
            BoxAnswerer about;
            f.About1->trigger();
            QVERIFY(about.seen);
        }
        calculate(f);
        {
            BoxAnswerer error;
            f.Edit1->setText(QStringLiteral("not a number"));
            calculate(f);
            QVERIFY(error.seen);
            f.Edit1->setText(QStringLiteral("36.83333"));
        }
        calculate(f);
        QVERIFY(reactivate(f));
        calculate(f);

        // Five clicks but four results: the failed one adds no row. RowCount is 1 + 4 = 5, and the
        // table has 5 + 4 empty rows = 9, so model rows 0 to 3 are filled and 4 to 7 are empty.
        QCOMPARE(f.RowCount(), 5);
        QCOMPARE(f.table().rowCount(), 9);
        for (int r = 0; r < 4; ++r) QCOMPARE(gridRow(f, r), kFirstRow);
        for (int r = 4; r < 8; ++r) QCOMPARE(gridRow(f, r), kEmptyRow);
        QCOMPARE(gridTitles(f), kTitles);
    }

    // Clear is tried twice, on an untouched grid and on one with two results. Inputs are first
    // moved away from their start values, since otherwise "kept" and "reset" would look the same.
    void clearGridResetsTableAndCrystalOnly() {
        TForm1& f = newForm();
        QVERIFY(start(f));
        // Clear before any calculation: the four empty rows go, the table keeps two.
        QTest::mouseClick(f.Button5, Qt::LeftButton);
        QCOMPARE(f.table().rowCount(), 2);
        QCOMPARE(f.StringGrid1->model()->rowCount(), 1);
        QCOMPARE(f.RowCount(), 1);

        f.Edit3->setText(QStringLiteral("100"));
        f.Edit4->setText(QStringLiteral("500"));
        retype(f.ComboBox1, QStringLiteral("8"));
        retype(f.ComboBox2, QStringLiteral("Show all"));
        calculate(f);
        // A second crystal makes row 2 differ from row 1 and moves Edit1 off its start value, so
        // the reset of the field can be seen afterwards.
        f.Edit1->setText(QStringLiteral("12.5"));
        calculate(f);
        QCOMPARE(f.RowCount(), 3);
        QCOMPARE(gridRow(f, 1).first(), QStringLiteral("12.5"));

        QTest::mouseClick(f.Button5, Qt::LeftButton);
        QCOMPARE(f.Edit1->text(), QStringLiteral("36.83333"));
        QCOMPARE(resultFields(f), QStringList({"", "", "", "", ""}));
        QCOMPARE(f.table().rowCount(), 2);
        QCOMPARE(f.StringGrid1->model()->rowCount(), 1);
        QCOMPARE(f.StringGrid1->verticalHeader()->count(), 1);
        QCOMPARE(gridRow(f, 0), kEmptyRow);
        // The arguments are column, then row. Table row 2 held the 12.5 result and lies outside
        // the two rows left; its text must be gone, or it could show up again when the table
        // grows.
        QCOMPARE(f.table().cell(0, 2), std::string_view());  // hidden rows are emptied too
        QCOMPARE(f.RowCount(), 1);
        QCOMPARE(gridTitles(f), kTitles);
        // Band, multiplier and display mode stay.
        QCOMPARE(f.Edit3->text(), QStringLiteral("100"));
        QCOMPARE(f.Edit4->text(), QStringLiteral("500"));
        QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("8"));
        QCOMPARE(f.ComboBox2->currentIndex(), 1);

        // The first row after Clear goes into row 1; the table then has three rows.
        calculate(f);
        // Shows that the multiplier 8 and "Show all" still apply: 36.83333 x 8 = 294.66664, shown
        // as 294.667. Adding and subtracting 10.7 gives 305.367 and 283.967, and 21.4 gives
        // 316.067 and 273.267.
        QCOMPARE(gridRow(f, 0),
                 QStringList({"36.83333", "294.667", "305.367", "283.967", "316.067", "273.267"}));
        QCOMPARE(f.table().rowCount(), 3);
        QCOMPARE(f.RowCount(), 2);
    }

    void dropDownBoxesCompleteAndChoose() {
        TForm1& f = newForm();
        QVERIFY(start(f));
        // At start no item is chosen in either box.
        QCOMPARE(f.ComboBox1->currentIndex(), -1);
        QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("12"));
        QCOMPARE(f.ComboBox2->currentIndex(), -1);
        QCOMPARE(f.ComboBox2->currentText(), QStringLiteral("Show useful"));

        // Typing completes to the first item beginning with the text, ignoring case.
        retype(f.ComboBox2, QStringLiteral("show a"));
        QCOMPARE(f.ComboBox2->currentText(), QStringLiteral("Show all"));
        // The completed tail is left selected, so the next typed character replaces it. That is
        // why typing "ll" afterwards ends in "Show all" and not in "Show allll".
        QCOMPARE(f.ComboBox2->lineEdit()->selectedText(), QStringLiteral("ll"));
        QCOMPARE(f.ComboBox2->currentIndex(), 1);
        QTest::keyClicks(f.ComboBox2, QStringLiteral("ll"));
        QCOMPARE(f.ComboBox2->currentText(), QStringLiteral("Show all"));
        QCOMPARE(f.ComboBox2->currentIndex(), 1);
        calculate(f);
        // With item 1 the band is not applied: the same five values as in kFirstResults, but with
        // 452.7, 463.4 and 420.6 in place of " N/A ".
        QCOMPARE(resultFields(f), QStringList({"442", "452.7", "431.3", "463.4", "420.6"}));
        QCOMPARE(f.ComboNo, 1);

        // Backspace: no item chosen, the text stays; that is "Show useful".
        QTest::keyClick(f.ComboBox2, Qt::Key_Backspace);
        // Deleting must not complete. Otherwise the removed letter would come straight back and
        // the user could not shorten the text.
        QCOMPARE(f.ComboBox2->currentText(), QStringLiteral("Show al"));
        QCOMPARE(f.ComboBox2->currentIndex(), -1);
        calculate(f);
        QCOMPARE(resultFields(f), kFirstResults);
        QCOMPARE(f.ComboNo, -1);

        // Typing on completes again; a text no item begins with chooses none.
        QTest::keyClicks(f.ComboBox2, QStringLiteral("l"));
        QCOMPARE(f.ComboBox2->currentIndex(), 1);
        retype(f.ComboBox2, QStringLiteral("Sh"));
        // Both items begin with "Sh"; the first in list order wins, so the index is 0.
        QCOMPARE(f.ComboBox2->currentIndex(), 0);
        QCOMPARE(f.ComboBox2->currentText(), QStringLiteral("Show useful"));
        retype(f.ComboBox2, QStringLiteral("x"));
        QCOMPARE(f.ComboBox2->currentIndex(), -1);
        QCOMPARE(f.ComboBox2->currentText(), QStringLiteral("x"));

        // The multiplier is read by its text, list item or not; nothing is ever added.
        retype(f.ComboBox1, QStringLiteral("12.5"));
        QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("12.5"));
        QCOMPARE(f.ComboBox1->currentIndex(), -1);
        QTest::keyClick(f.ComboBox1, Qt::Key_Return);
        // An editable Qt combo box may by default add its text to the list on Return. The count
        // must stay at the eight designed items.
        QCOMPARE(f.ComboBox1->count(), 8);
        calculate(f);
        // 36.83333 x 12.5 = 460.416625, above the band's 450. Less 10.7 it is 449.717 and less
        // 21.4 it is 439.017, both within 430 to 450; the two sums are higher still and give " N/A
        // ". ComboBox2 holds "x" here, which counts as no item and so filters.
        QCOMPARE(resultFields(f), QStringList({" N/A ", " N/A ", "449.717", " N/A ", "439.017"}));

        retype(f.ComboBox1, QStringLiteral("5"));
        QCOMPARE(f.ComboBox1->currentText(), QStringLiteral("5"));
        f.ComboBox2->setCurrentIndex(1);  // chosen from the list
        QCOMPARE(f.ComboBox2->currentText(), QStringLiteral("Show all"));
        calculate(f);
        // 36.83333 x 5 = 184.16665, rounded to three places. It is far below the band, so a number
        // here also proves that the item chosen from the list took effect.
        QCOMPARE(f.Edit2->text(), QStringLiteral("184.167"));
        QCOMPARE(f.ComboBox1->count(), 8);
        QCOMPARE(f.ComboBox2->count(), 2);
    }

    // Each row gives one bad input and the exact message for it. The start band and multiplier
    // stay as they are, apart from the upper limit.
    void badInputShowsTheErrorBoxAndChangesNothing_data() {
        QTest::addColumn<QString>("crystal");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("message");
        QTest::newRow("comma") << "36,83333"
                               << "450"
                               << "'36,83333' is not a valid floating point value.";
        // Well formed, but beyond the largest double, about 1.8e308, so it gets a message of its
        // own instead of "not a valid" value.
        QTest::newRow("overflow") << "1e309"
                                  << "450"
                                  << "Floating point overflow.";
        QTest::newRow("empty upper") << "36.83333"
                                     << ""
                                     << "'' is not a valid floating point value.";
        // Both fields are bad here; the message must name the crystal, which fixes the order in
        // which the inputs are read.
        QTest::newRow("crystal named first") << "x"
                                             << ""
                                             << "'x' is not a valid floating point value.";
        // Qt message boxes may take such a text for rich text and show a bold 1. The message must
        // keep the tags, which goes with the PlainText check in the test.
        QTest::newRow("markup is shown as typed")
            << "<b>1</b>"
            << "450"
            << "'<b>1</b>' is not a valid floating point value.";
    }
    void badInputShowsTheErrorBoxAndChangesNothing() {
        QFETCH(QString, crystal);
        QFETCH(QString, upper);
        QFETCH(QString, message);
        TForm1& f = newForm();
        QVERIFY(start(f));
        calculate(f);
        // Changed after the good calculation on purpose: ComboNo must still be -1 after the
        // failure, so the display mode is taken over by a calculation that succeeds and not by the
        // choice itself.
        f.ComboBox2->setCurrentIndex(1);
        f.Edit1->setText(crystal);
        f.Edit4->setText(upper);

        BoxAnswerer box;
        calculate(f);
        QVERIFY(box.seen);
        QCOMPARE(box.title, kTitle);
        QCOMPARE(box.text, message);
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.format, Qt::PlainText);
        QCOMPARE(box.buttons, QStringList({"OK"}));

        QCOMPARE(resultFields(f), kFirstResults);
        QCOMPARE(f.table().rowCount(), 6);
        QCOMPARE(f.StringGrid1->model()->rowCount(), 5);
        QCOMPARE(f.RowCount(), 2);
        QCOMPARE(f.ComboNo, -1);
        // The one state that does change: the good calculation had set OKtoPrint, and the failed
        // one leaves it false even though the earlier row is still in the grid.
        QVERIFY(!f.OKtoPrint);
        QCOMPARE(f.Edit1->text(), crystal);

        // The window goes on.
        f.Edit1->setText(QStringLiteral("36.83333"));
        f.Edit4->setText(QStringLiteral("450"));
        calculate(f);
        QCOMPARE(f.RowCount(), 3);
        // The choice made before the error takes effect now, with the first calculation that
        // succeeds.
        QCOMPARE(f.ComboNo, 1);
    }

    void decimalSeparatorIsReadAndRefreshedOnLocaleChange() {
        TForm1& f = newForm();
        QVERIFY(start(f));
        FormatSettings.setDecimalSeparator(U',');
        f.Edit1->setText(QStringLiteral("36,83333"));
        calculate(f);
        // The separator works in both directions: "36,83333" is accepted as input and 431.3 is
        // written as "431,3". 442 has no decimals and looks the same.
        QCOMPARE(resultFields(f), QStringList({"442", " N/A ", "431,3", " N/A ", " N/A "}));

        // CTest runs this under the C locale: its full stop comes back with the event.
        QEvent change(QEvent::LocaleChange);
        // sendEvent delivers at once, unlike postEvent, so the separator can be checked on the
        // next line.
        QApplication::sendEvent(&f, &change);
        QCOMPARE(static_cast<uint>(FormatSettings.DecimalSeparator), static_cast<uint>(U'.'));
    }

    void aboutBox() {
        TForm1& f = newForm();
        QVERIFY(start(f));
        BoxAnswerer box;
        f.About1->trigger();
        QVERIFY(box.seen);
        QCOMPARE(box.title, kTitle);
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QStringList({"OK"}));
        // The trailing space belongs to this sentence. The rest of the text must therefore start
        // without a space, which is checked below along with the closing full stop.
        const QString first =
            QStringLiteral("Provides information about the crystals you have on hand. ");
        QVERIFY2(box.text.startsWith(first), qPrintable(box.text));
        const QString credit = box.text.mid(first.size());
        QVERIFY2(!credit.isEmpty() && !credit.front().isSpace() && credit.endsWith('.'),
                 qPrintable(credit));
        QVERIFY(credit.contains(QStringLiteral("the xtalplan authors")));
        QVERIFY(credit.contains(QStringLiteral("February 2022")));
        QVERIFY(f.Label2->text().contains(QStringLiteral("the xtalplan authors")));
        QVERIFY(f.Label2->text().contains(QStringLiteral("February 2022")));
        QVERIFY(f.Label2->text().contains(QStringLiteral("1")));
    }

    // Runs without activating the window: the menu has to be complete once the window is created.
    void menu() {
        TForm1& f = newForm();
        const QList<QAction*> bar = f.MainMenu1->actions();
        QCOMPARE(bar.size(), 1);
        QCOMPARE(bar.first()->text(), QStringLiteral("&Menu"));
        QCOMPARE(bar.first()->menu(), f.Menu1);
        QStringList items;
        for (QAction* a : f.Menu1->actions()) {
            items << a->text();
            if (a != f.FindCrystals1 && a != f.SaveResults1) QVERIFY(a->shortcut().isEmpty());
        }
        // A separator would appear here as an extra empty text, so this comparison also fixes that
        // the menu has none.
        QCOMPARE(items, QStringList(
                            {"&Find crystals...", "&Band", "&Save results...", "&Help", "&About"}));
        QCOMPARE(f.Menu1->actions().at(1)->menu(), f.Band1);
        QCOMPARE(f.FindCrystals1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QCOMPARE(f.SaveResults1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    }

    void layoutTextsAndFontsAsDesigned() {
        // One designed control. The geometry is relative to the parent; a width of -1 means the
        // design sets no width, and a null text means the text is not compared.
        struct Control {
            const char* name;
            const char* parent;  // "" for the window's client area
            QRect geometry;
            const char* text;
            int pixelSize;
        };
        const Control controls[] = {
            {"StringGrid1", "", {456, 188, 538, 366}, nullptr, 13},
            {"Panel1", "", {39, 70, 955, 73}, nullptr, 11},
            {"Panel2", "", {39, 497, 394, 57}, nullptr, 11},
            {"Panel3", "", {456, 560, 538, 61}, nullptr, 11},
            {"Panel4", "", {39, 188, 394, 291}, nullptr, 11},
            {"Panel5", "", {39, 8, 955, 41}, nullptr, 11},
            {"Panel6", "", {456, 152, 537, 30}, nullptr, 11},
            {"Edit1", "Panel1", {25, 17, 123, 24}, "36.83333", 13},
            {"Label3", "Panel1", {25, 47, 141, 16}, "Crystal frequency in MHz", 13},
            {"ComboBox1", "Panel1", {406, 17, 57, 24}, "12", 13},
            {"Label5", "Panel1", {406, 47, 96, 16}, "Crystal multiplier", 13},
            {"Edit3", "Panel1", {531, 17, 65, 24}, "430", 13},
            {"Label7", "Panel1", {531, 47, 125, 16}, "Lowest test frequency", 13},
            {"Edit4", "Panel1", {673, 17, 65, 24}, "450", 13},
            {"Label8", "Panel1", {673, 47, 119, 16}, "Upper test frequency", 13},
            {"ComboBox2", "Panel1", {808, 17, 97, 24}, "Show useful", 13},
            {"Label14", "Panel1", {808, 47, 100, 16}, "Display  in results", 13},
            {"Button1", "Panel2", {25, 8, 121, 41}, "Calculate single", 13},
            {"Button4", "Panel2", {248, 8, 121, 41}, "Calculate from file", 13},
            {"Button5", "Panel3", {24, 12, 146, 41}, "Clear grid", 13},
            {"Button3", "Panel3", {202, 12, 145, 41}, "Printer setup", 13},
            {"Button2", "Panel3", {376, 12, 137, 41}, "Print results", 13},
            {"Edit2", "Panel4", {27, 23, 121, 24}, "", 13},
            {"Label4", "Panel4", {154, 31, 122, 16}, "Transmitter freq MHz", 13},
            {"Edit5", "Panel4", {25, 72, 121, 24}, "", 13},
            {"Label9",
             "Panel4",
             {152, 80, 228, 16},
             "Receiver freq (MHz): Inject low: 10.7 IF",
             13},
            {"Edit6", "Panel4", {25, 126, 121, 24}, "", 13},
            {"Label6",
             "Panel4",
             {152, 137, 232, 16},
             "Receiver freq (MHz): Inject high: 10.7 IF",
             13},
            {"Edit7", "Panel4", {27, 183, 121, 24}, "", 13},
            {"Label10",
             "Panel4",
             {154, 193, 228, 16},
             "Receiver freq (MHz): Inject low: 21.4 IF",
             13},
            {"Edit8", "Panel4", {27, 239, 121, 24}, "", 13},
            {"Label12",
             "Panel4",
             {154, 249, 232, 16},
             "Receiver freq (MHz): Inject high: 21.4 IF",
             13},
            {"Label1", "Panel5", {337, 6, 238, 23}, "Recycle old crystals in radios", 19},
            {"Label2", "Panel5", {13, 14, -1, 13}, nullptr, 11},
            {"Label11",
             "Panel6",
             {103, 8, 316, 16},
             "Results rounded to 3 dec places, end zeroes not shown",
             13},
        };
        TForm1& f = newForm();
        QVERIFY(start(f));
        QCOMPARE(f.windowTitle(), QStringLiteral("Useful crystals for TX and RX"));
        // QFontInfo reports the font really used, which is a substitute where Tahoma is not
        // installed. The family is therefore checked just where it exists; positions and pixel
        // sizes are checked in both cases.
        const bool haveTahoma = QFontDatabase::hasFamily(QStringLiteral("Tahoma"));

        // A failed QVERIFY in here leaves the lambda, not the test: the test counts as failed, but
        // the checks after the call still run.
        auto check = [&](const char* when) {
            QCOMPARE(f.centralWidget()->size(), QSize(1029, 644));
            for (const Control& c : controls) {
                const QString where = QString::fromLatin1("%1 (%2)").arg(c.name, when);
                auto* w = f.findChild<QWidget*>(QLatin1String(c.name));
                QVERIFY2(w, qPrintable(where));
                const QWidget* parent =
                    *c.parent ? f.findChild<QWidget*>(QLatin1String(c.parent)) : f.centralWidget();
                QVERIFY2(w->parentWidget() == parent, qPrintable(where));
                QRect expected = c.geometry;
                if (qobject_cast<QLabel*>(w)) {
                    // Labels size themselves to their text: never narrower than designed
                    // nor than their text, and within a pixel or two of the design for the
                    // designed texts (Label2's text is this program's own).
                    const int need =
                        w->fontMetrics().horizontalAdvance(qobject_cast<QLabel*>(w)->text());
                    QVERIFY2(w->width() >= need && w->width() >= expected.width() &&
                                 (expected.width() < 0 || w->width() <= expected.width() + 2),
                             qPrintable(where + QStringLiteral(" width %1").arg(w->width())));
                    // The width was judged above, so the real one is taken over and the comparison
                    // below is left with position and height. Label3, designed 141 wide, passes
                    // with 141 to 143 if its text fits.
                    expected.setWidth(w->width());
                }
                QVERIFY2(w->geometry() == expected,
                         qPrintable(where + QStringLiteral(": %1,%2 %3x%4")
                                                .arg(w->x())
                                                .arg(w->y())
                                                .arg(w->width())
                                                .arg(w->height())));
                // pixelSize() is -1 for a font set in points, so this also requires that sizes are
                // given in pixels and do not vary with the screen's resolution.
                QVERIFY2(w->font().pixelSize() == c.pixelSize, qPrintable(where));
                if (haveTahoma)
                    QVERIFY2(QFontInfo(w->font()).family() == QStringLiteral("Tahoma"),
                             qPrintable(where));
                if (!c.text) continue;
                QString text;
                if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text();
                if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
                if (auto* b = qobject_cast<QPushButton*>(w)) text = b->text();
                if (auto* b = qobject_cast<QComboBox*>(w)) text = b->currentText();
                QVERIFY2(text == QLatin1String(c.text), qPrintable(where + ": " + text));
            }
        };
        check("as created");
        QStringList items1, items2;
        for (int i = 0; i < f.ComboBox1->count(); ++i) items1 << f.ComboBox1->itemText(i);
        for (int i = 0; i < f.ComboBox2->count(); ++i) items2 << f.ComboBox2->itemText(i);
        QCOMPARE(items1, QStringList({"1", "2", "3", "4", "6", "8", "12", "16"}));
        QCOMPARE(items2, QStringList({"Show useful", "Show all"}));
        QCOMPARE(f.ComboBox1->maxVisibleItems(), 8);

        // Text colours: black where designed so, the window-text colour elsewhere.
        for (QWidget* w : {static_cast<QWidget*>(f.Button1), static_cast<QWidget*>(f.Button4),
                           static_cast<QWidget*>(f.Button2), static_cast<QWidget*>(f.Button3)})
            QCOMPARE(w->palette().color(QPalette::ButtonText), QColor(Qt::black));
        for (QLabel* l : {f.Label4, f.Label9, f.Label6, f.Label10, f.Label12})
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(f.Label3->palette().color(QPalette::WindowText),
                 QApplication::palette().color(QPalette::WindowText));

        // Panels: scroll-bar colour fill and a raised bevel one pixel wide.
        for (QFrame* p : {f.Panel1, f.Panel2, f.Panel3, f.Panel4, f.Panel5, f.Panel6}) {
            QCOMPARE(p->frameShape(), QFrame::Panel);
            QCOMPARE(p->frameShadow(), QFrame::Raised);
            QCOMPARE(p->lineWidth(), 1);
            QVERIFY(p->autoFillBackground());
            // clScrollBar as Windows gives it.
            QCOMPARE(p->palette().color(QPalette::Window), QColor(0xC8, 0xC8, 0xC8));
        }

        // Resizing moves and sizes nothing.
        f.resize(1400, 900);
        QTest::qWait(20);
        // Makes sure the resize really happened; without it, unmoved controls would prove nothing.
        // The check lambda cannot be used again here because it expects the client area of 1029 x
        // 644.
        QVERIFY(f.centralWidget()->width() >= 1400 - 1);
        for (const Control& c : controls) {
            auto* w = f.findChild<QWidget*>(QLatin1String(c.name));
            QRect expected = c.geometry;
            if (qobject_cast<QLabel*>(w)) expected.setWidth(w->width());
            QVERIFY2(w->geometry() == expected, c.name);
        }
    }

    void gridSettings() {
        TForm1& f = newForm();
        QVERIFY(start(f));
        StringGrid* g = f.StringGrid1;
        QCOMPARE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(g->selectionMode() == QAbstractItemView::ContiguousSelection);
        // With this off, Tab leaves the grid instead of going from cell to cell; tabOrder()
        // depends on it.
        QVERIFY(!g->tabKeyNavigation());
        QVERIFY(g->verticalHeader()->isHidden());
        QCOMPARE(g->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(g->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        // 24-pixel rows, each with its grid line below it.
        QCOMPARE(g->horizontalHeader()->height(), 24 + 1);
        QCOMPARE(g->rowHeight(0), 24 + 1);
        QVERIFY(!g->horizontalHeader()->sectionsMovable());
        QCOMPARE(g->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(g->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(g->font().pixelSize(), 13);
        QVERIFY(!(g->model()->flags(g->model()->index(0, 0)) & Qt::ItemIsEditable));
        // Typing into the grid edits nothing.
        g->setFocus();
        QTest::keyClicks(g, QStringLiteral("99"));
        QCOMPARE(gridRow(f, 0), kEmptyRow);
        QVERIFY(!g->isPersistentEditorOpen(g->currentIndex()));

        // Appending does not scroll: the rows fill in below the visible part.
        for (int i = 0; i < 40; ++i) calculate(f);
        QTest::qWait(20);
        // 40 results and 4 empty rows of 25 pixels need 1100 pixels, while the grid is 366 high,
        // so the bar must show. Its value of 0 then proves that appending did not scroll.
        QVERIFY(g->verticalScrollBar()->isVisible());
        QCOMPARE(g->verticalScrollBar()->value(), 0);
        QCOMPARE(g->rowAt(0), 0);
        QCOMPARE(g->currentIndex().row(), 0);
    }

    void tabOrder() {
        TForm1& f = newForm();
        QVERIFY(start(f));
        // The order differs from the layout in two places: Edit6 comes before Edit5, which lies
        // above it, and Button2 before Button3, which lies to its left. The grid has the focus at
        // start and ends the list, so the test goes once round the whole circle.
        const QList<QWidget*> expected = {f.Edit1,     f.ComboBox1, f.Edit3,   f.Edit4,
                                          f.ComboBox2, f.Button1,   f.Button4, f.Button5,
                                          f.Button2,   f.Button3,   f.Edit2,   f.Edit6,
                                          f.Edit5,     f.Edit7,     f.Edit8,   f.StringGrid1};
        QCOMPARE(QApplication::focusWidget(), f.StringGrid1);
        for (QWidget* next : expected) {
            // The key goes to whatever has the focus now, so a wrong step is reported where it
            // happens, with the names of the expected and the actual control.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(QApplication::focusWidget() == next,
                     qPrintable(QStringLiteral("expected %1, focus on %2")
                                    .arg(next->objectName(),
                                         QApplication::focusWidget()
                                             ? QApplication::focusWidget()->objectName()
                                             : QStringLiteral("nothing"))));
        }
    }

    void closingTheWindowClosesTheOtherWindows() {
        TForm1& f = newForm();
        QVERIFY(start(f));
        BoxAnswerer none;  // Help shows no box, whatever the file
        f.Help1->trigger();
        QVERIFY(!none.seen);
        QWidget* help = nullptr;
        // The help window is not a member that can be asked for, so it is found as the visible
        // top-level window other than the main one.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &f && w->isVisible()) help = w;
        QVERIFY(help);
        // QPointer turns null when the window is deleted, so the check below holds whether closing
        // hides the help window or destroys it, and it allows time for either.
        QPointer<QWidget> watch(help);
        QVERIFY(f.close());
        QTRY_VERIFY(!watch || !watch->isVisible());
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
