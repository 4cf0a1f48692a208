// The results grid on its own: the model's change signals, copying, the turned text.
#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QPainter>
#include <QtTest>

#include "results_model.h"
#include "results_table.h"
#include "startup.h"
#include "string_grid.h"

using namespace xtal;

namespace {

RowTexts rowOf(const std::array<std::string, kColCount>& texts) {
    RowTexts row;
    for (int c = 0; c < kColCount; ++c) row[c] = texts[c];
    return row;
}

// Mean height of the ink in the columns [x0, x1) of an image drawn black on white.
double inkCentreY(const QImage& image, int x0, int x1) {
    double weight = 0, sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = x0; x < x1; ++x) {
            const double ink = 255 - qGray(image.pixel(x, y));
            weight += ink;
            sum += ink * y;
        }
    }
    return weight > 0 ? sum / weight : -1;
}

}  // namespace

class GridTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerFonts(); }

    void modelFollowsTheTableWithoutResets() {
        ResultsTable table;
        ResultsModel model(table);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy header(&model, &QAbstractItemModel::headerDataChanged);
        QSignalSpy widths(&model, &ResultsModel::columnWidthsChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), 6);

        OpenUpStringGrid(table);
        table.RowCount = 1;
        model.sync();
        QCOMPARE(header.count(), 1);
        QCOMPARE(widths.count(), 1);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("RX 10.7 low"));
        QCOMPARE(inserted.count(), 0);

        // A thousand appends between two syncs reach the views as one insertion.
        for (int i = 1; i <= 1000; ++i) {
            const std::string n = std::to_string(i);
            AddRowToStringGrid(table, rowOf({n, "b" + n, "c", "d", "e", "f"}));
        }
        model.sync();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 4);
        QCOMPARE(inserted.first().at(2).toInt(), 1003);
        QCOMPARE(model.rowCount(), 1004);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(model.index(999, 1).data().toString(), QStringLiteral("b1000"));
        QCOMPARE(model.index(1000, 0).data().toString(), QString());
        // The four rows that were shown before got their new texts.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 3);
        QCOMPARE(changed.first().at(1).toModelIndex().column(), 5);

        // A cell rewritten in place.
        changed.clear();
        table.setCell(1, 500, "x");
        model.sync();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 499);
        QCOMPARE(model.index(499, 1).data().toString(), QStringLiteral("x"));

        // Clear: one removal down to the one empty row, whose texts changed.
        changed.clear();
        ClearStringGrid(table);
        model.sync();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 1);
        QCOMPARE(removed.first().at(2).toInt(), 1003);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(model.index(0, 0).data().toString(), QString());
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("XTAL Freq"));

        // Nothing changed, nothing reported.
        const int signalsBefore = inserted.count() + removed.count() + changed.count();
        model.sync();
        QCOMPARE(inserted.count() + removed.count() + changed.count(), signalsBefore);
        QCOMPARE(reset.count(), 0);
    }

    void copyGivesTabSeparatedLines() {
        ResultsTable table;
        OpenUpStringGrid(table);
        table.RowCount = 1;
        AddRowToStringGrid(table, rowOf({"36.83333", "442", " N/A ", "431.3", " N/A ", " N/A "}));
        AddRowToStringGrid(table, rowOf({"12.5", "150", "160.7", "139.3", "171.4", "128.6"}));
        ResultsModel model(table);
        StringGrid grid(&model);
        grid.selectionModel()->select(QItemSelection(model.index(0, 1), model.index(1, 3)),
                                      QItemSelectionModel::ClearAndSelect);
        QApplication::clipboard()->clear();
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("442\t N/A \t431.3\n150\t160.7\t139.3\n"));

        // A single cell, and an empty row: blank texts are kept as they are.
        grid.selectionModel()->select(QItemSelection(model.index(2, 0), model.index(2, 1)),
                                      QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("\t\n"));
    }

    void cellTextIsTurnedOneDegreeCounterClockwise() {
        ResultsTable table;
        table.RowCount = 1;
        AddRowToStringGrid(table, rowOf({std::string(60, 'M'), "", "", "", "", ""}));
        ResultsModel model(table);

        auto render = [&](double degrees) {
            QImage image(420, 40, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            TurnedTextDelegate delegate(degrees);
            QStyleOptionViewItem option;
            option.rect = image.rect();
            option.font = tableQFont(table.font());
            option.state = QStyle::State_Enabled;
            option.palette.setColor(QPalette::Text, Qt::black);
            option.palette.setColor(QPalette::Base, Qt::white);
            delegate.paint(&painter, option, model.index(0, 0));
            painter.end();
            return image;
        };
        const QImage turned = render(table.font().Orientation / 10.0);
        const QImage upright = render(0.0);
        // Over 240 pixels a 1 degree turn lifts the text by 240 * tan(1 deg), about 4.2
        // pixels (further right the cell's top edge would clip it).
        const double lift = inkCentreY(turned, 20, 60) - inkCentreY(turned, 260, 300);
        QVERIFY2(lift > 3.7 && lift < 4.7, qPrintable(QString::number(lift)));
        const double flat = inkCentreY(upright, 20, 60) - inkCentreY(upright, 260, 300);
        QVERIFY2(qAbs(flat) < 0.5, qPrintable(QString::number(flat)));
        // The text starts just inside the cell's corner: the turn is about its top left.
        QVERIFY(qAbs(inkCentreY(turned, 0, 20) - inkCentreY(upright, 0, 20)) < 0.6);
    }
};

QTEST_MAIN(GridTest)
#include "grid_test.moc"
