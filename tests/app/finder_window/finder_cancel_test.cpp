// Calling a search off in each of its phases: Cancel, Esc and closing the window return at
// once, the search's thread ends on its own before it has read its whole input (a file
// that fails only at its end is never reported as failed), and a later search runs as usual.
// "Best per role" keeps the command line's --best rows.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <map>
#include <memory>

#include "finder_model.h"
#include "finder_window.h"
#include "number_text.h"
#include "push_button.h"

using namespace xtal;

namespace {

struct StubHost : FinderHost {
    std::vector<std::string> crystals;
    std::vector<std::string> tableCrystals() const override { return crystals; }
    QString lastListFile() const override { return {}; }
    QString startFolder() const override { return {}; }
    QString handOver(const QString&, const QString&, const QString&) override { return {}; }
};

// Writes `head`, `fill` repeated to about `bytes`, then `tail`.
bool writeBig(const QString& path, const QByteArray& head, const QByteArray& fill, qint64 bytes,
              const QByteArray& tail) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(head) != head.size()) return false;
    QByteArray block;
    while (!fill.isEmpty() && block.size() < (1 << 20)) block += fill;
    for (qint64 n = 0; n < bytes && !block.isEmpty(); n += block.size()) {
        if (f.write(block) != block.size()) return false;
    }
    return f.write(tail) == tail.size();
}

// Closes every error box that opens while it lives, and notes that one did.
class ErrorBoxWatch : public QObject {
public:
    ErrorBoxWatch() {
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->buttons().first()->click();
            }
        });
        timer_.start(5);
    }
    QString text;

private:
    QTimer timer_;
};

QStringList rowsOf(const FinderTable* t) {
    QStringList lines;
    for (int r = 0; r < t->rows()->rowCount(); ++r) {
        QStringList cells;
        for (const std::string& s : t->rows()->rowTexts(r)) cells << QString::fromStdString(s);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines;
}

}  // namespace

class FinderCancelTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString bigQuote_, bigLine_, manyCrystals_, manyChannels_, box_;

private slots:
    void initTestCase() {
        FormatSettings.setDecimalSeparator(U'.');
        QVERIFY(dir_.isValid());
        // Each fails only at its very end: read whole, the search would report that.
        bigQuote_ = dir_.filePath(QStringLiteral("quote.csv"));
        QVERIFY(writeBig(bigQuote_, "Location,Name,Frequency,Duplex,Offset\n0,\"", "x", 24 << 20,
                         "\n"));  // the quoted field is never closed
        bigLine_ = dir_.filePath(QStringLiteral("line.txt"));
        QVERIFY(writeBig(bigLine_, "36.8", " ", 24 << 20, "\nabc\n"));
        manyCrystals_ = dir_.filePath(QStringLiteral("many.txt"));
        QVERIFY(writeBig(manyCrystals_, "", "36.83333\n", 24 << 20, "abc\n"));
        // 70,000 channels: 350,000 needs, more than a table takes in one step.
        QByteArray channels;
        for (int i = 0; i < 70000; ++i)
            channels += QByteArray::number(430 + (i % 800) * 0.0125, 'f', 4) + " ch\n";
        manyChannels_ = dir_.filePath(QStringLiteral("channels.txt"));
        QVERIFY(writeBig(manyChannels_, channels, "", 0, ""));
        box_ = dir_.filePath(QStringLiteral("box.txt"));
        QVERIFY(writeBig(box_, "36.83333\n36.8334\n36.8332\n36.83333\n18.41667\n", "", 0, ""));
    }

    void callingOffEachPhase() {
        enum class How { CancelButton, Esc, Close };
        struct Case {
            const char* name;
            QString channels;  // empty: the channel typed in
            QString box;       // empty: the host's table
            How how;
        };
        const Case cases[] = {
            {"reading the channel list, Cancel", bigQuote_, box_, How::CancelButton},
            {"reading the channel list, Esc", bigQuote_, box_, How::Esc},
            {"reading the box, Cancel", {}, bigLine_, How::CancelButton},
            {"reading the box, close", {}, bigLine_, How::Close},
            {"searching, Cancel", {}, manyCrystals_, How::CancelButton},
            {"searching, Esc", {}, manyCrystals_, How::Esc},
        };
        for (const Case& c : cases) {
            qInfo("case: %s", c.name);
            QWidget owner;
            auto* w = new FinderWindow(&owner, std::make_unique<StubHost>());
            w->present();
            QVERIFY(QTest::qWaitForWindowActive(w));  // Esc is the active window's shortcut
            w->channelEdit->setText(QStringLiteral("442"));
            for (QCheckBox* b : w->multiplierBoxes) b->setChecked(b->text() == QLatin1String("12"));
            FinderWindow::listDialogHook = [&](QFileDialog&) -> std::optional<QString> {
                return c.box;
            };
            FinderWindow::channelsDialogHook = [&](QFileDialog&) -> std::optional<QString> {
                return c.channels;
            };
            if (!c.box.isEmpty()) QTest::mouseClick(w->fromList, Qt::LeftButton);
            if (!c.channels.isEmpty()) QTest::mouseClick(w->channelsFromList, Qt::LeftButton);
            ErrorBoxWatch errors;
            QSignalSpy done(w, &FinderWindow::searchFinished);
            w->find();
            QVERIFY2(w->searching(), c.name);
            if (c.how == How::CancelButton) {
                QTest::mouseClick(w->cancelButton, Qt::LeftButton);
                QVERIFY2(done.count() > 0 || done.wait(20000), c.name);
            } else {
                if (c.how == How::Esc) {
                    QTest::keyClick(w, Qt::Key_Escape);
                } else {
                    w->close();
                }
                // Returned at once: hidden, and no longer searching.
                QVERIFY2(!w->isVisible(), c.name);
                QVERIFY2(!w->searching(), c.name);
                QCOMPARE(done.count(), 1);
            }
            QCOMPARE(w->statusLabel->text(),
                     QStringLiteral("The search with %1 was cancelled; the tables are empty.")
                         .arg(c.box.isEmpty() ? QStringLiteral("the results table")
                                              : QFileInfo(c.box).fileName()));
            // The thread ends on its own, without reading on to the fault at the end.
            QTRY_COMPARE_WITH_TIMEOUT(w->stoppingSearches(), std::size_t{0}, 20000);
            QTest::qWait(20);
            QVERIFY2(errors.text.isEmpty(), qPrintable(errors.text));
            QCOMPARE(w->needsTable->rows()->rowCount(), 0);

            // The window searches again as usual.
            w->present();
            w->channelTyped->setChecked(true);
            w->fromTable->setChecked(true);
            done.clear();
            w->find();
            QVERIFY2(done.count() > 0 || done.wait(20000), c.name);
            QCOMPARE(w->needsTable->rows()->rowCount(), 5);
        }
        FinderWindow::listDialogHook = nullptr;
        FinderWindow::channelsDialogHook = nullptr;
    }

    // Esc while the tables take their rows step by step: the window goes at once, the rows
    // still to come wait while it is closed, and the tables fill once it is shown again.
    void closingWhileTheTablesFill() {
        QWidget owner;
        auto* w = new FinderWindow(&owner, std::make_unique<StubHost>());
        w->present();
        for (QCheckBox* b : w->multiplierBoxes) b->setChecked(b->text() == QLatin1String("12"));
        FinderWindow::channelsDialogHook = [&](QFileDialog&) -> std::optional<QString> {
            return manyChannels_;
        };
        QTest::mouseClick(w->channelsFromList, Qt::LeftButton);
        FinderWindow::channelsDialogHook = nullptr;
        // Esc as the first step is shown, before the next is due: a timer of our own could
        // come after the model's own next step, which is also due at once.
        bool closedWhileFilling = false;
        connect(w->needsTable->rows(), &QAbstractItemModel::modelReset, w, [&] {
            closedWhileFilling = !w->needsTable->rows()->filled();
            QTest::keyClick(w, Qt::Key_Escape);
            QVERIFY(!w->isVisible());
        });
        QSignalSpy done(w, &FinderWindow::searchFinished);
        w->find();
        QTRY_VERIFY_WITH_TIMEOUT(closedWhileFilling, 20000);
        QTest::qWait(100);
        QCOMPARE(done.count(), 0);
        QVERIFY(!w->isVisible());
        QVERIFY(!w->needsTable->rows()->filled());
        w->present();
        QVERIFY(done.count() > 0 || done.wait(20000));
        QCOMPARE(w->needsTable->rows()->rowCount(), 350000);
    }

    // "Best per role" keeps the first N rows of each channel and role of the whole answer,
    // ties in the order the rows are shown.
    void bestKeepsTheLeastPullOfEachRole() {
        QWidget owner;
        auto stub = std::make_unique<StubHost>();
        stub->crystals = {"36.83333", "36.8334", "36.8332", "36.83333", "18.41667",
                          "35.94167", "35.9417", "37.725",  "36.8333",  "18.4166"};
        auto* w = new FinderWindow(&owner, std::move(stub));
        w->channelEdit->setText(QStringLiteral("442"));
        w->ifsEdit->setText(QStringLiteral("10.7"));
        w->toleranceEdit->setText(QStringLiteral("100"));
        for (QCheckBox* b : w->multiplierBoxes)
            b->setChecked(b->text() == QLatin1String("12") || b->text() == QLatin1String("24"));
        const auto search = [&](int best) {
            w->bestEdit->setValue(best);
            QSignalSpy done(w, &FinderWindow::searchFinished);
            w->find();
            [&] { QVERIFY(done.count() > 0 || done.wait(20000)); }();
            return rowsOf(w->matchesTable);
        };
        const QStringList all = search(0);
        QCOMPARE(w->bestEdit->text(), QStringLiteral("all"));
        QVERIFY(all.size() > 6);
        for (const int best : {1, 2, 3, 100}) {
            std::map<QString, int> perRole;
            QStringList expected;
            for (const QString& row : all) {
                if (++perRole[row.section(QLatin1Char('\t'), 2, 2)] <= best) expected << row;
            }
            QCOMPARE(search(best), expected);
        }
    }
};

QTEST_MAIN(FinderCancelTest)
#include "finder_cancel_test.moc"
