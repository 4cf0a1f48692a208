// The window's look, read from its pixels: panel fill, the grid's bevel, grid lines outside
// the cells and one device pixel wide, the header strip, the current cell with and without
// the focus, the panels' bevels. CTest runs it at scale 1 and at QT_SCALE_FACTOR 1.25, 1.5 and 2.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <cmath>

#include "number_text.h"
#include "push_button.h"
#include "startup.h"
#include "string_grid.h"
#include "vesk_crystals.h"

using namespace xtal;

namespace {

bool isWhite(QRgb c) {
    return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255;
}

// The runs of non-white pixels along row y of `image` from x0 to x1: (start, length).
QList<QPair<int, int>> darkRuns(const QImage& image, int y, int x0, int x1) {
    QList<QPair<int, int>> runs;
    for (int x = x0; x < x1; ++x) {
        if (isWhite(image.pixel(x, y))) continue;
        if (!runs.isEmpty() && runs.last().first + runs.last().second == x)
            ++runs.last().second;
        else
            runs.append({x, 1});
    }
    return runs;
}

}  // namespace

class WindowLookTest : public QObject {
    Q_OBJECT

    qreal scale_ = 1;
    int px(double logical) const { return static_cast<int>(std::floor(logical * scale_)); }
    // A logical edge in device pixels: widgets and fills end on the nearest pixel edge.
    int dev(double logical) const { return qRound(logical * scale_); }
    // The device pixels of `rect` (default: all) of widget `w` in a picture of `top`.
    QRect deviceRect(const QWidget* w, const QWidget* top, QRect rect = {}) const {
        if (rect.isNull()) rect = w->rect();
        const QPoint o = w->mapTo(top, rect.topLeft());
        return QRect(QPoint(dev(o.x()), dev(o.y())),
                     QPoint(dev(o.x() + rect.width()) - 1, dev(o.y() + rect.height()) - 1));
    }

    // The window shown and active, with one row of results in the grid.
    static bool showWithOneRow(TForm1& f) {
        f.show();
        f.activateWindow();
        if (!QTest::qWaitForWindowActive(&f)) return false;
        QTest::mouseClick(f.Button1, Qt::LeftButton);
        return !f.Edit2->text().isEmpty();  // the calculation showed a value and added its row
    }

private slots:
    void initTestCase() {
        registerFonts();
        FormatSettings.setDecimalSeparator(U'.');
        scale_ = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    }

    void panelsAndGrid() {
        TForm1 f;
        QVERIFY(showWithOneRow(f));
        QCOMPARE(f.StringGrid1->devicePixelRatio(), scale_);

        // The panels are filled with the scroll-bar colour of the design.
        const QImage panel = f.Panel1->grab().toImage();
        QCOMPARE(QColor(panel.pixel(px(10), px(60))), QColor(0xC8, 0xC8, 0xC8));

        StringGrid* g = f.StringGrid1;
        const QImage grid = g->grab().toImage();
        QVERIFY(std::abs(grid.width() - 538 * scale_) <= 1);
        // A 2-pixel sunken bevel: two grey rings on the top-left, then the white cells.
        const int y = px(2 + 25 + 25 + 12);  // inside the second data row
        QVERIFY(!isWhite(grid.pixel(0, y)) && !isWhite(grid.pixel(px(1), y)));
        QVERIFY(QColor(grid.pixel(0, y)) != QColor(grid.pixel(px(2) - 1, y)) || scale_ != 1);
        QVERIFY(isWhite(grid.pixel(px(2) + 1, y)));

        // Vertical grid lines: one device pixel each, after 75, 70, 90, 90, 90, 90 pixels of
        // cell, so the sixth line ends the table 511 pixels from its left edge.
        const QList<QPair<int, int>> runs = darkRuns(grid, y, px(2) + 1, grid.width() - px(2) - 1);
        QCOMPARE(runs.size(), 6);
        int cellLeft = 2;
        for (int c = 0; c < 6; ++c) {
            const int width = f.table().colWidth(c);
            QCOMPARE(runs[c].second, 1);
            QVERIFY2(std::abs(runs[c].first - (cellLeft + width) * scale_) <= 1,
                     qPrintable(QStringLiteral("line %1 at %2").arg(c).arg(runs[c].first)));
            cellLeft += width + 1;
        }
        QCOMPARE(cellLeft - 2, 511);

        // Horizontal lines below each row, 25 pixels apart, one device pixel (column 1, away
        // from the current cell; below the header, which the style draws).
        const int x = px(2 + 76 + 30);
        int lines = 0, last = -1;
        for (int yy = px(2 + 25) + 2; yy < px(2 + 25 * 5 + 3); ++yy) {
            if (isWhite(grid.pixel(x, yy))) continue;
            if (last == yy - 1) QFAIL(qPrintable(QStringLiteral("line 2 px thick at %1").arg(yy)));
            last = yy;
            ++lines;
        }
        QCOMPARE(lines, 4);

        // The header strip right of the last column is white like the cells below it.
        QVERIFY(isWhite(grid.pixel(grid.width() - px(8), px(2 + 12))));

        // Below the header, 13 whole data rows fit the grid's height, not 14.
        QCOMPARE(g->viewport()->height() / g->rowHeight(0), 13);

        // The lines end where the cells end: no vertical line runs below the last row's
        // bottom line, and that line does not run past the last vertical line. Read from the
        // grid's own picture and from the window's, where the grid starts at another
        // fraction of a device pixel.
        const QRect inWindow = deviceRect(g, &f);
        const QImage windowGrid = f.grab().toImage().copy(inWindow);
        const QList<QPair<const QImage*, QRect>> pictures = {
            {&grid, deviceRect(g->viewport(), g)},
            {&windowGrid, deviceRect(g->viewport(), &f).translated(-inWindow.topLeft())}};
        for (const auto& [image, cells] : pictures) {
            const QString which = image == &grid ? QStringLiteral("grid") : QStringLiteral("window");
            const QList<QPair<int, int>> lines =
                darkRuns(*image, cells.top() + dev(25 + 12), cells.left(), cells.right() + 1);
            QCOMPARE(lines.size(), 6);
            const int xx = lines[0].first + dev(30);  // column 1, away from the current cell
            int bottomLine = -1;
            for (int yy = cells.top(); yy <= cells.bottom(); ++yy)
                if (!isWhite(image->pixel(xx, yy))) bottomLine = yy;
            QVERIFY(bottomLine > 0 && bottomLine < cells.bottom());
            const int cellsRow = cells.top() + dev(25 + 12), headerRow = cells.top() - dev(12);
            for (const auto& line : lines) {
                // Through the header on the same device pixels as through the cells.
                QVERIFY2(image->pixel(line.first, headerRow) == image->pixel(line.first, cellsRow),
                         qPrintable(QStringLiteral("%1: header line at %2").arg(which).arg(line.first)));
                QVERIFY2(!isWhite(image->pixel(line.first, bottomLine)),
                         qPrintable(QStringLiteral("%1: line at %2 ends above the last row's line")
                                        .arg(which).arg(line.first)));
                QVERIFY2(isWhite(image->pixel(line.first, bottomLine + 1)),
                         qPrintable(QStringLiteral("%1: line at %2 runs below the last row")
                                        .arg(which).arg(line.first)));
            }
            QVERIFY2(isWhite(image->pixel(lines.last().first + 1, bottomLine)),
                     qPrintable(which + QStringLiteral(": the last row's line runs past the last column")));
        }
    }

    void gridBevelIsWholeWithNothingBetweenItAndTheCells() {
        // Along each side of the grid, from its outermost device pixel inwards: the bevel's
        // outer line, its inner line, then at once the header, the cells or their lines;
        // never the window's colour showing through, and nothing of the bevel outside.
        TForm1 f;
        QVERIFY(showWithOneRow(f));
        StringGrid* g = f.StringGrid1;
        const QImage image = f.grab().toImage();  // placed in the window as on the screen
        const QRect grid = deviceRect(g, &f);
        const QRgb window = f.ClientArea->palette().color(QPalette::Dark).rgb();
        const QPalette p = g->palette();
        const QRgb dark = p.color(QPalette::Dark).rgb(), shadow = p.color(QPalette::Shadow).rgb();
        const QRgb light = p.color(QPalette::Light).rgb();
        const QRgb midlight = p.color(QPalette::Midlight).rgb();
        struct Side {
            const char* name;
            QPoint edge, inward;
            QRgb outer, inner;
        };
        QList<Side> sides;
        // Along the header, along empty rows, near either end of the side.
        for (int along : {dev(14), dev(110), dev(300), dev(350)}) {
            sides.append({"left", {grid.left(), grid.top() + along}, {1, 0}, dark, shadow});
            sides.append({"right", {grid.right(), grid.top() + along}, {-1, 0}, light, midlight});
        }
        for (int along : {dev(10), dev(40), dev(300), dev(525)}) {
            sides.append({"top", {grid.left() + along, grid.top()}, {0, 1}, dark, shadow});
            sides.append({"bottom", {grid.left() + along, grid.bottom()}, {0, -1}, light, midlight});
        }
        for (const Side& side : sides) {
            const auto at = [&](int step) {
                const QPoint q = side.edge + side.inward * step;
                return image.pixel(q.x(), q.y()) | 0xFF000000u;
            };
            const QString where =
                QStringLiteral("%1 side at (%2,%3)").arg(side.name).arg(side.edge.x()).arg(side.edge.y());
            QVERIFY2(at(-1) == window, qPrintable(where + QStringLiteral(": bevel outside the grid")));
            int step = 0;
            while (step < 8 && at(step) == side.outer) ++step;
            const int outer = step;
            while (step < 8 && at(step) == side.inner) ++step;
            const int inner = step - outer;
            QVERIFY2(outer >= 1, qPrintable(where + QStringLiteral(": outer line missing")));
            QVERIFY2(inner >= 1, qPrintable(where + QStringLiteral(": inner line missing")));
            QVERIFY2(step <= dev(2) + 1, qPrintable(where + QStringLiteral(": bevel too wide")));
            QVERIFY2(at(step) != window,
                     qPrintable(where + QStringLiteral(": the window's colour inside the bevel")));
        }
    }

    void currentCellLeavesNoTraceWhenTheFocusLeaves() {
        // The current cell with the keyboard focus is the highlight with a focus frame; when
        // the focus leaves, every pixel in and around it is grey again (quiet mark, line,
        // white, text), and the quiet mark reaches the cell's lines on every side. Read both
        // from a whole new picture and from what the window holds on the screen after the
        // partial repaints, as far as the offscreen screen's picture reaches.
        TForm1 f;
        QVERIFY(showWithOneRow(f));
        StringGrid* g = f.StringGrid1;
        f.Edit8->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(f.Edit8->hasFocus());
        QTest::keyClick(f.Edit8, Qt::Key_Tab);  // into the grid by the keyboard: focus frame
        QTRY_VERIFY(g->hasFocus());
        QTest::qWait(100);
        const QRect cell = deviceRect(g->viewport(), &f, g->visualRect(g->currentIndex()));
        const QPoint middle = cell.center();
        const QRgb highlight = f.grab().toImage().pixel(middle);
        QVERIFY2(qBlue(highlight) > qRed(highlight) + 40, qPrintable(QColor(highlight).name()));

        QTest::keyClick(g, Qt::Key_Tab);
        QTRY_VERIFY(!g->hasFocus());
        QTest::qWait(100);
        const QImage whole = f.grab().toImage();
        const QImage screen = f.screen()->grabWindow(f.winId()).toImage();
        const QRgb quiet = qRgb(0xC8, 0xC8, 0xC8);
        for (const QImage* image : {&whole, &screen}) {
            const QString which = image == &whole ? QStringLiteral("picture") : QStringLiteral("screen");
            const QRect around = cell.adjusted(-2, -2, 2, 2) & image->rect();
            QVERIFY(!around.isEmpty());
            for (int y = around.top(); y <= around.bottom(); ++y)
                for (int x = around.left(); x <= around.right(); ++x) {
                    const QRgb c = image->pixel(x, y);
                    QVERIFY2(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c),
                             qPrintable(QStringLiteral("%1: %2 at (%3,%4)")
                                            .arg(which, QColor(c).name()).arg(x).arg(y)));
                }
            // The cell's own device pixels are all but its last column and row, its lines.
            const QList<QPoint> edges = {{cell.left(), middle.y()}, {cell.right() - 1, middle.y()},
                                         {middle.x(), cell.top()}, {middle.x(), cell.bottom() - 1}};
            for (const QPoint& q : edges) {
                if (!image->rect().contains(q)) continue;
                QVERIFY2((image->pixel(q) | 0xFF000000u) == quiet,
                         qPrintable(QStringLiteral("%1: %2 at (%3,%4)")
                                        .arg(which, QColor(image->pixel(q)).name()).arg(q.x()).arg(q.y())));
            }
        }
    }

    void panelBevelsEndOnTheirLastDevicePixel() {
        // Each panel: a one-pixel light line at its top and left, a dark one on the last
        // device row and column it covers, and no row or column of its fill beyond them.
        TForm1 f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        const QImage area = f.ClientArea->grab().toImage();
        // Compared as plain RGB: a palette colour may carry another colour model.
        const QRgb fillColour = qRgb(0xC8, 0xC8, 0xC8);
        const QRgb light = f.Panel1->palette().color(QPalette::Light).rgb();
        const QRgb dark = f.Panel1->palette().color(QPalette::Dark).rgb();
        for (QFrame* panel : {f.Panel1, f.Panel2, f.Panel3, f.Panel4, f.Panel5, f.Panel6}) {
            const QRect g = panel->geometry();
            const int left = qRound(g.left() * scale_), top = qRound(g.top() * scale_);
            const int right = qRound((g.right() + 1) * scale_) - 1;
            const int bottom = qRound((g.bottom() + 1) * scale_) - 1;
            const int x = left + px(4), y = top + px(4);  // clear of the controls inside
            const auto at = [&](int xx, int yy) { return area.pixel(xx, yy) | 0xFF000000u; };
            const QString name = panel->objectName();
            QVERIFY2(at(x, top) == light && at(x, top + 1) == fillColour, qPrintable(name));
            QVERIFY2(at(left, y) == light && at(left + 1, y) == fillColour, qPrintable(name));
            QVERIFY2(at(x, bottom) == dark && at(x, bottom - 1) == fillColour, qPrintable(name));
            QVERIFY2(at(right, y) == dark && at(right - 1, y) == fillColour, qPrintable(name));
            QVERIFY2(at(x, bottom + 1) != fillColour, qPrintable(name + QStringLiteral(" below")));
            QVERIFY2(at(right + 1, y) != fillColour, qPrintable(name + QStringLiteral(" right")));
        }
    }

    void currentCellShowsTheFocus() {
        TForm1 f;
        f.show();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        StringGrid* g = f.StringGrid1;
        g->setFocus();
        QTRY_VERIFY(g->hasFocus());
        const QRect cell = g->visualRect(g->currentIndex());
        auto colourAt = [&] {
            const QImage image = g->viewport()->grab().toImage();
            return QColor(image.pixel(px(cell.center().x()), px(cell.center().y())));
        };
        const QColor focused = colourAt();
        f.Edit1->setFocus();
        QTRY_VERIFY(!g->hasFocus());
        const QColor unfocused = colourAt();
        QVERIFY2(focused != unfocused, qPrintable(focused.name()));
        QVERIFY(unfocused != QColor(Qt::white));
    }

    void tahomaTextsSitOnTheirDesignedBaseline() {
        // Windows sets Tahoma's baseline one pixel height below a label's top.
        TForm1 f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        const QImage label = f.Label3->grab().toImage();
        int lastInk = -1;
        for (int yy = 0; yy < label.height(); ++yy)
            for (int xx = 0; xx < px(8); ++xx)  // the "C" has no descender
                if (qGray(label.pixel(xx, yy)) < 128) lastInk = yy;
        QVERIFY2(std::abs(lastInk + 1 - px(13)) <= 1, qPrintable(QString::number(lastInk)));
    }
};

QTEST_MAIN(WindowLookTest)
#include "window_look_test.moc"
