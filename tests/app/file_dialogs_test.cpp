// The file dialogs as a person meets them, Qt's own dialog run for real (no stand-in): each
// opens again on the file chosen last, in its folder, with its name preset and selected, so
// that Enter alone chooses the same file again.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "app_fonts.h"
#include "finder_window.h"
#include "number_text.h"
#include "push_button.h"
#include "vesk_crystals.h"
#include "window_test_support.h"

using namespace xtal;

namespace {

// Where a dialog opened and what its name field showed.
struct DialogSeen {
    bool shown = false;
    QString folder, name, selected;
};

// Answers the next file dialog `open` brings up as a person would: waits until it has set up
// its name field, notes where it opened, types `typed` over the name when that is not empty,
// and presses Enter.
DialogSeen answerNextDialog(const std::function<void()>& open, const QString& typed) {
    DialogSeen seen;
    QElapsedTimer clock;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!field) return;
        if (!clock.isValid()) clock.start();
        // As on a desktop, the dialog is the active window with the focus in its name field
        // (the dialog's choice of files follows what is typed there only then).
        if (QApplication::activeWindow() != dialog) {
            dialog->activateWindow();
            if (clock.elapsed() < 2000) return;
        }
        if (!field->hasFocus()) field->setFocus(Qt::OtherFocusReason);
        // The name is selected just after the dialog shows; give it a moment.
        if (field->selectedText().isEmpty() && clock.elapsed() < 1000) return;
        poll.stop();
        seen = {true, dialog->directory().absolutePath(), field->text(), field->selectedText()};
        if (!typed.isEmpty()) field->setText(typed);
        QTest::keyClick(field, Qt::Key_Return);
    });
    poll.start();
    open();
    return seen;
}

// A saved file's name while it exists.
QString ifExists(const QString& file) {
    return QFileInfo::exists(file) ? file : QString();
}

}  // namespace

class FileDialogsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<TForm1> form_;

    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

private slots:
    void initTestCase() {
        registerFonts();
        FormatSettings.setDecimalSeparator(U'.');
        QVERIFY(dir_.isValid());
        for (const char* folder : {"start", "lists", "saved"})
            QVERIFY(QDir(dir_.path()).mkdir(folder));
        QVERIFY(QDir::setCurrent(path("start")));
        writeFile(path("lists/uhf.txt"), "36.83333\n37.2\n");
        writeFile(path("lists/box.txt"), "36.83333\n16.1667\n");
        writeFile(path("lists/radio.txt"), "438.6125 -7.6 Town RPT\n145.500 S20\n");
        // No stand-ins: the real dialogs, answered by key.
        TForm1::openDialogHook = nullptr;
        TForm1::saveDialogHook = nullptr;
        FinderWindow::listDialogHook = nullptr;
        FinderWindow::channelsDialogHook = nullptr;
        FinderWindow::saveDialogHook = nullptr;
    }

    // "Calculate from file" re-runs the list run last: Enter in the re-opened dialog reads
    // the same file, the table gets its rows twice, and FilenameX (the printout's heading)
    // names that file, not one in the start folder.
    void listDialogRerunsTheLastList() {
        TForm1& f = startActiveForm(form_);
        const QString list = path("lists/uhf.txt");
        const auto fromFile = [&] { QTest::mouseClick(f.Button4, Qt::LeftButton); };

        DialogSeen seen = answerNextDialog(fromFile, list);
        QVERIFY(seen.shown);
        QCOMPARE(seen.folder, QDir(f.CurrentD).absolutePath());  // the start folder first
        QCOMPARE(f.FilenameX, list);
        QCOMPARE(f.RowCount(), 3);
        const QStringList first = tableRow(f, 1), second = tableRow(f, 2);

        BoxAnswerer box;  // "The specified file was not found." if it looked elsewhere
        seen = answerNextDialog(fromFile, {});
        QVERIFY2(!box.seen, qPrintable(box.text));
        QCOMPARE(seen.folder, path("lists"));
        QCOMPARE(seen.name, QStringLiteral("uhf.txt"));
        QCOMPARE(seen.selected, QStringLiteral("uhf.txt"));  // typing replaces it
        QCOMPARE(f.FilenameX, list);
        QVERIFY(QFileInfo::exists(f.FilenameX));
        QCOMPARE(f.RowCount(), 5);
        QCOMPARE(tableRow(f, 3), first);
        QCOMPARE(tableRow(f, 4), second);
    }

    // A name in a folder that is gone comes back whole, in the start folder: Enter gives the
    // same error for the same name, instead of looking for it in the start folder.
    void listInAGoneFolderComesBackWhole() {
        TForm1& f = startActiveForm(form_);
        const QString gone = path("gone/list.txt");
        const auto fromFile = [&] { QTest::mouseClick(f.Button4, Qt::LeftButton); };
        for (const QString& typed : {gone, QString()}) {
            BoxAnswerer box;
            const DialogSeen seen = answerNextDialog(fromFile, typed);
            QVERIFY(seen.shown);
            QCOMPARE(seen.folder, QDir(f.CurrentD).absolutePath());
            if (typed.isEmpty()) QCOMPARE(seen.name, gone);
            QTRY_VERIFY(box.seen);
            QCOMPARE(box.text, QStringLiteral("Invalid file name - ") + gone + '.');
            QCOMPARE(f.FilenameX, gone);
        }
    }

    // The main window's "Save results..." and the finder's three dialogs do the same with
    // their own last files; the finder's crystal list starts from the list the main window
    // ran last.
    void everyDialogReopensOnItsLastFile() {
        TForm1& f = startActiveForm(form_);
        answerNextDialog([&] { QTest::mouseClick(f.Button4, Qt::LeftButton); },
                         path("lists/uhf.txt"));
        QCOMPARE(f.RowCount(), 3);
        f.FindCrystals1->trigger();
        FinderWindow* w = FinderWindow::of(&f);
        QVERIFY(w);
        w->channelEdit->setText(QStringLiteral("442"));

        struct Case {
            const char* name;
            std::function<void()> open;
            QString typed;                    // the first time
            std::function<QString()> chosen;  // what the window took
            QString firstFolder, firstName;   // where the dialog opened the first time
        };
        const Case cases[] = {
            {"Save results", [&] { f.SaveResults1->trigger(); }, path("saved/results.csv"),
             [&] { return ifExists(path("saved/results.csv")); }, path("lists"),
             QStringLiteral("results.csv")},
            {"the finder's crystal list", [&] { QTest::mouseClick(w->fromList, Qt::LeftButton); },
             path("lists/box.txt"), [&] { return w->listPath(); }, path("lists"),
             QStringLiteral("uhf.txt")},
            {"the finder's channel list",
             [&] { QTest::mouseClick(w->channelsFromList, Qt::LeftButton); },
             path("lists/radio.txt"), [&] { return w->channelsPath(); },
             QDir(f.CurrentD).absolutePath(), QString()},
            {"the finder's Save",
             [&] {
                 QSignalSpy done(w, &FinderWindow::saveFinished);
                 QTest::mouseClick(w->saveButton, Qt::LeftButton);  // both tables
                 if (done.isEmpty()) done.wait(20000);
             },
             path("saved/finder.csv"), [&] { return ifExists(path("saved/finder.csv")); },
             QDir(f.CurrentD).absolutePath(), QStringLiteral("radio crystals.csv")},
        };
        for (const Case& c : cases) {
            if (QLatin1String(c.name) == QLatin1String("the finder's Save")) {
                QSignalSpy found(w, &FinderWindow::searchFinished);
                w->find();
                QVERIFY(found.wait(20000));
            }
            DialogSeen seen = answerNextDialog(c.open, c.typed);
            const QString what = QLatin1String(c.name) + QStringLiteral(": ") + seen.folder +
                                 QStringLiteral(" | ") + seen.name;
            QVERIFY2(seen.shown, qPrintable(what));
            QVERIFY2(seen.folder == c.firstFolder, qPrintable(what));
            if (!c.firstName.isEmpty()) QVERIFY2(seen.name == c.firstName, qPrintable(what));
            QVERIFY2(c.chosen() == c.typed,
                     qPrintable(what + QStringLiteral(" chose ") + c.chosen()));

            // Again, Enter alone: the same file. A saved file is removed first, so that it
            // is there again only when the save went to the same place.
            QFile::remove(path("saved/results.csv"));
            QFile::remove(path("saved/finder.csv"));
            seen = answerNextDialog(c.open, {});
            const QString again = QLatin1String(c.name) + QStringLiteral(" again: ") + seen.folder +
                                  QStringLiteral(" | ") + seen.name + QStringLiteral(" | ") +
                                  c.chosen();
            QVERIFY2(seen.folder == QFileInfo(c.typed).absolutePath(), qPrintable(again));
            QVERIFY2(seen.name == QFileInfo(c.typed).fileName(), qPrintable(again));
            QVERIFY2(seen.selected == seen.name, qPrintable(again));
            QVERIFY2(c.chosen() == c.typed, qPrintable(again));
        }
    }

    void cleanup() { form_.reset(); }
};

QTEST_MAIN(FileDialogsTest)
#include "file_dialogs_test.moc"
