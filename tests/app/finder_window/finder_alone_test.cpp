// The finder window on its own: built from its room and the shared one, without the main
// window. A stub host gives the table's crystals and the last list, and records what a
// chosen row hands over.
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "finder_model.h"
#include "finder_window.h"
#include "number_text.h"

using namespace xtal;

namespace {

struct StubHost : FinderHost {
    std::vector<std::string> crystals;
    QString lastList, start;
    QStringList received;  // "crystal x multiplier", one per hand-over

    std::vector<std::string> tableCrystals() const override { return crystals; }
    QString lastListFile() const override { return lastList; }
    QString startFolder() const override { return start; }
    void handOver(const QString& crystal, const QString& multiplier) override {
        received << crystal + QStringLiteral(" x") + multiplier;
    }
};

int rowOf(const FinderTable* t, const QString& line) {
    for (int r = 0; r < t->rows()->rowCount(); ++r) {
        QStringList cells;
        for (const std::string& s : t->rows()->rowTexts(r)) cells << QString::fromStdString(s);
        if (cells.join(QLatin1Char('\t')) == line) return r;
    }
    return -1;
}

}  // namespace

class FinderAloneTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FormatSettings.setDecimalSeparator(U'.'); }

    void handsOverToItsHost() {
        QWidget owner;
        auto stub = std::make_unique<StubHost>();
        StubHost& host = *stub;
        host.crystals = {"36.83333", "16.1667", "12.5"};
        auto* w = new FinderWindow(&owner, std::move(stub));
        QCOMPARE(FinderWindow::of(&owner), w);
        w->present();

        w->channelEdit->setText(QStringLiteral("145.5"));
        for (QCheckBox* b : w->multiplierBoxes) b->setChecked(b->text() == QLatin1String("9"));
        w->fromTable->setChecked(true);
        QSignalSpy done(w, &FinderWindow::searchFinished);
        w->find();
        QVERIFY(done.count() > 0 || done.wait(20000));

        // The host's table crystals were searched: the x9 crystal for 145.5 is among them.
        const int match =
            rowOf(w->matchesTable, QStringLiteral("16.1667\t9\tTX Freq\t145.5\t+0.300\t-2.06\t"));
        QVERIFY(match >= 0);
        w->matchesTable->setFocus();
        w->matchesTable->setCurrentIndex(w->matchesTable->rows()->index(match, 0));
        QTest::keyClick(w->matchesTable, Qt::Key_Return);

        // A needed crystal by double-click: its own text and multiplier.
        const QModelIndex need = w->needsTable->rows()->index(0, 1);
        const QPoint at = w->needsTable->visualRect(need).center();
        QTest::mouseClick(w->needsTable->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->needsTable->viewport(), Qt::LeftButton, {}, at);

        QCOMPARE(host.received, QStringList({"16.1667 x9", "16.166667 x9"}));
    }

    // The list's file dialog opens where the host last read a list.
    void listDialogStartsAtTheHostsLastList() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QWidget owner;
        auto stub = std::make_unique<StubHost>();
        stub->lastList = dir.filePath(QStringLiteral("shoebox.txt"));
        auto* w = new FinderWindow(&owner, std::move(stub));
        w->present();
        QString seenDir, seenName;
        FinderWindow::listDialogHook = [&](QFileDialog& d) -> std::optional<QString> {
            seenDir = d.directory().absolutePath();
            seenName = d.selectedFiles().value(0);
            return std::nullopt;
        };
        QTest::mouseClick(w->fromList, Qt::LeftButton);
        FinderWindow::listDialogHook = nullptr;
        QCOMPARE(seenDir, QDir(dir.path()).absolutePath());
        QCOMPARE(QFileInfo(seenName).fileName(), QStringLiteral("shoebox.txt"));
        QVERIFY(w->fromTable->isChecked());  // cancelled: the crystals still come from the table
    }
};

QTEST_MAIN(FinderAloneTest)
#include "finder_alone_test.moc"
