// "Calculate from file", "Printer setup" and "Print results" driven through the window,
// with the file dialog and the printer set-up dialog answered by the test.
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "number_text.h"
#include "push_button.h"
#include "qt_printer.h"
#include "startup.h"
#include "string_grid.h"
#include "vesk_crystals.h"
#include "window_test_support.h"

using namespace xtal;

namespace {

QStringList resultFields(const TForm1& f) {
    return {f.Edit2->text(), f.Edit5->text(), f.Edit6->text(), f.Edit7->text(), f.Edit8->text()};
}

const QStringList kRow36 = {"36.83333", "442", " N/A ", "431.3", " N/A ", " N/A "};
const QStringList kRow37 = {"37.2", "446.4", " N/A ", "435.7", " N/A ", " N/A "};

}  // namespace

class ListWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form_;
    QTemporaryDir dir_;
    QString answer_;  // what the file dialog returns; empty: Cancel
    int dialogsShown_ = 0;
    QString dialogDirectory_, dialogSuffix_, dialogFilter_;

    TForm1& startForm() { return startActiveForm(form_); }
    void clickFromFile(TForm1& f, const QString& answer) {
        answer_ = answer;
        QTest::mouseClick(f.Button4, Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        registerFonts();
        FormatSettings.setDecimalSeparator(U'.');
        QVERIFY(dir_.isValid());
        QVERIFY(QDir::setCurrent(dir_.path()));
        writeFile(dir_.filePath("list.txt"), "36.83333\r\n12.5\r\n37.2\r\n");
        writeFile(dir_.filePath("bad.txt"), "36.83333\n37.2\nabc\n38\n");
        TForm1::openDialogHook = [this](QFileDialog& d) -> std::optional<QString> {
            ++dialogsShown_;
            dialogDirectory_ = d.directory().absolutePath();
            dialogSuffix_ = d.defaultSuffix();
            dialogFilter_ = d.nameFilters().join(QLatin1Char(';'));
            if (answer_.isEmpty()) return std::nullopt;
            return answer_;
        };
    }
    void cleanup() { form_.reset(); }

    void cancelChangesNothing() {
        TForm1& f = startForm();
        clickFromFile(f, QString());
        QCOMPARE(dialogsShown_ > 0, true);
        QVERIFY(f.FilenameX.isEmpty());
        QCOMPARE(f.RowCount(), 1);
        QCOMPARE(f.Edit1->text(), QStringLiteral("36.83333"));
        // The dialog opens in the start folder, for text files, adding .txt to a bare name.
        QCOMPARE(dialogDirectory_, QDir(f.CurrentD).absolutePath());
        QCOMPARE(dialogSuffix_, QStringLiteral("txt"));
        QVERIFY(dialogFilter_.contains(QStringLiteral("*.txt")));
    }

    void runAppendsBelowAndAgainAndAfterClear() {
        TForm1& f = startForm();
        QTest::mouseClick(f.Button1, Qt::LeftButton);  // one row by hand first
        const QString list = dir_.filePath("list.txt");
        clickFromFile(f, list);
        QCOMPARE(f.FilenameX, list);
        QCOMPARE(tableRow(f, 1), kRow36);
        QCOMPARE(tableRow(f, 2), kRow36);
        QCOMPARE(tableRow(f, 3), kRow37);  // 12.5 shows nothing and adds no row
        QCOMPARE(f.RowCount(), 4);
        QCOMPARE(f.Edit1->text(), QStringLiteral("37.2"));
        QCOMPARE(resultFields(f), kRow37.mid(1));
        QCOMPARE(f.StringGrid1->model()->rowCount(), f.table().rowCount() - 1);

        clickFromFile(f, list);  // the same file again: below the rows already there
        QCOMPARE(tableRow(f, 4), kRow36);
        QCOMPARE(tableRow(f, 5), kRow37);
        QCOMPARE(f.RowCount(), 6);

        QTest::mouseClick(f.Button5, Qt::LeftButton);  // "Clear grid"
        clickFromFile(f, list);
        QCOMPARE(tableRow(f, 1), kRow36);
        QCOMPARE(tableRow(f, 2), kRow37);
        QCOMPARE(f.table().rowCount(), 4);
    }

    void badLineStopsTheRunAndShowsIt() {
        TForm1& f = startForm();
        BoxAnswerer box;
        clickFromFile(f, dir_.filePath("bad.txt"));
        QTRY_VERIFY(box.seen);
        QCOMPARE(box.text, QStringLiteral("'abc' is not a valid floating point value."));
        QCOMPARE(tableRow(f, 1), kRow36);
        QCOMPARE(tableRow(f, 2), kRow37);
        QCOMPARE(f.RowCount(), 3);
        QCOMPARE(f.Edit1->text(), QStringLiteral("abc"));  // the failing line
        QCOMPARE(resultFields(f), kRow37.mid(1));          // the results of the line before
        QCOMPARE(f.StringGrid1->model()->rowCount(), f.table().rowCount() - 1);
    }

    // A bad line's message shows as the command line writes it: its control characters as
    // escapes (never as the bytes, which a box cannot show either), a line of a megabyte
    // shortened in the middle with its length. The run stops there as for any bad line.
    void badLineMessageIsEscapedAndShortened_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("shown");
        const QString tail = QStringLiteral(" is not a valid floating point value.");
        QTest::newRow("controls") << QByteArray("\x1b[2J\a\0\tz\x7f\x9b\x81", 11)
                                  << QStringLiteral("'\\x1b[2J\\a\\0\\tz\\x7f\u203a\\u0081'") +
                                         tail;
        QTest::newRow("a megabyte")
            << QByteArray(1 << 20, '7')
            << QStringLiteral("'") + QString(99, QLatin1Char('7')) +
                   QStringLiteral("\u2026[1048614 characters]\u2026") +
                   QString(63, QLatin1Char('7')) + QStringLiteral("'") + tail;
    }
    void badLineMessageIsEscapedAndShortened() {
        QFETCH(QByteArray, line);
        QFETCH(QString, shown);
        const QString path = dir_.filePath(QStringLiteral("hostile.txt"));
        writeFile(path, "36.83333\n" + line + "\n37.2\n");
        TForm1& f = startForm();
        BoxAnswerer box;
        clickFromFile(f, path);
        QTRY_VERIFY(box.seen);
        QCOMPARE(box.text, shown);
        QCOMPARE(tableRow(f, 1), kRow36);
        QCOMPARE(f.RowCount(), 2);
    }

    // The name a user gave is quoted with its control characters as escapes, a line break
    // among them: the box's one line stays one line.
    void quotedNameShowsItsLineBreakEscaped() {
        TForm1& f = startForm();
        BoxAnswerer box;
        const QString missing = dir_.filePath(QStringLiteral("no\nsuch\tfolder/list.txt"));
        clickFromFile(f, missing);
        QTRY_VERIFY(box.seen);
        QCOMPARE(box.text, QStringLiteral("Invalid file name - ") + dir_.path() +
                               QStringLiteral("/no\\nsuch\\tfolder/list.txt."));
        QVERIFY(!box.text.contains(QLatin1Char('\n')));
        QCOMPARE(f.FilenameX, missing);
    }

    void missingFileStillSetsTheName() {
        TForm1& f = startForm();
        BoxAnswerer box;
        const QString missing = dir_.filePath("no such list.txt");
        clickFromFile(f, missing);
        QTRY_VERIFY(box.seen);
        QCOMPARE(box.text, QStringLiteral("The specified file was not found."));
        QCOMPARE(f.FilenameX, missing);
        QCOMPARE(f.RowCount(), 1);
        QCOMPARE(f.Edit1->text(), QStringLiteral("36.83333"));
    }

    // With a PDF file as the printer choice (this machine may have no printer, where
    // "Printer setup" would refuse to open), "Print results" writes the table into it, with
    // the list file's name in the heading.
    void printsTheTableToTheChosenFile() {
        TForm1& f = startForm();
        clickFromFile(f, dir_.filePath("list.txt"));
        const QString pdf = dir_.filePath("out.pdf");
        QVERIFY(QtPrinterSurface::instance().choosePrinter([&](QPrinter& choice) {
            choice.setOutputFormat(QPrinter::PdfFormat);
            choice.setOutputFileName(pdf);
            choice.setResolution(600);
            return true;
        }));
        BoxAnswerer box;
        QTest::mouseClick(f.Button2, Qt::LeftButton);
        QVERIFY2(!box.seen, qPrintable(box.text));
        QVERIFY(QFileInfo::exists(pdf));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        if (!text.waitForFinished(20000)) QSKIP("pdftotext is not available");
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("VESK crystal combinations")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("list.txt")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("446.4")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("RX 21.4 High")), qPrintable(out));
    }
};

QTEST_MAIN(ListWindowTest)
#include "list_window_test.moc"
