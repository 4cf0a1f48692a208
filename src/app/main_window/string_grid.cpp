// The results grid, its turned-text delegate and header.
#include "string_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "app_fonts.h"
#include "device_pixels.h"

namespace xtal {

namespace {

// Cell texts start this far right of and below the cell's corner.
constexpr int kTextMargin = 2;
// Grid lines lie outside the cells, as in the designed grid: a column of width w and a row
// of height h take w + 1 and h + 1 pixels of the view.
constexpr int kGridLine = 1;
// The current cell of a grid that does not have the focus: marked, but quieter than the
// highlight of the focused one.
const QColor kUnfocusedCurrent(0xC8, 0xC8, 0xC8);
const QColor kBevelOuterShadow(0x80, 0x80, 0x80);

QColor gridLineColour(const QWidget* grid) {
    QStyleOption option;
    option.initFrom(grid);
    return QColor::fromRgba(
        static_cast<QRgb>(grid->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, grid)));
}

// A grid line on the last device pixel column of `section`, the part of the line that
// `section` holds.
void drawColumnLine(QPainter* painter, const QRectF& section, const QColor& colour) {
    const QRect pixels = toDevicePixels(*painter, section);
    painter->fillRect(fromDevicePixels(*painter, QRect(pixels.right(), pixels.top(), 1, pixels.height())),
                      colour);
}

}  // namespace

void drawTurnedText(QPainter* painter, const QPoint& origin, const QString& text, double degrees) {
    // The baseline lies one ascent below the corner, an ascent as Windows measures it.
    const int ascent = painter->fontMetrics().ascent() + textDrop(painter->font());
    painter->save();
    painter->translate(origin);
    painter->rotate(-degrees);  // Qt's y axis points down: negative turns counter-clockwise
    painter->drawText(QPoint(0, ascent), text);
    painter->restore();
}

QFont tableQFont(const TableFont& font) {
    QFont f(QString::fromStdString(font.Name));
    f.setStyleHint(QFont::SansSerif);
    // A negative height is the character height in pixels; a positive one the cell height,
    // which for these faces is close enough to the same pixel size.
    f.setPixelSize(std::max(1, font.Height < 0 ? -font.Height : font.Height));
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    return f;
}

TurnedTextDelegate::TurnedTextDelegate(double degrees, QObject* parent)
    : QStyledItemDelegate(parent), degrees_(degrees) {}

void TurnedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // In device pixels a cell is what its row and column sections cover, less their last
    // pixel column and row, where the view draws the grid lines. The cell's rect in logical
    // pixels less one logical pixel would miss a device pixel here and there at 1.25 or 1.5.
    const QRect cellPixels = toDevicePixels(*painter, option.rect);
    const QRectF inside = fromDevicePixels(*painter, cellPixels.adjusted(0, 0, -1, -1));
    opt.rect.adjust(0, 0, -kGridLine, -kGridLine);  // the grid line is not the cell's
    const QString text = opt.text;
    opt.text.clear();
    const QWidget* widget = opt.widget;
    if (widget && !widget->hasFocus()) {
        // Without the focus the current cell keeps a quiet mark and no focus frame.
        opt.state &= ~QStyle::State_HasFocus;
        opt.palette.setColor(QPalette::Highlight, kUnfocusedCurrent);
        opt.palette.setColor(QPalette::HighlightedText, opt.palette.color(QPalette::Text));
    }
    QPalette::ColorGroup group =
        (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const bool selected = opt.state & QStyle::State_Selected;
    // The view has already filled a selected cell's whole section, grid line included and,
    // rounded up, one device pixel beyond, in the highlight of the focused view. Cover the
    // section again in the colour this cell shows, so nothing of that fill stays when the
    // focus leaves; the line comes after.
    painter->fillRect(fromDevicePixels(*painter, cellPixels),
                      opt.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));
    painter->save();
    painter->setClipRect(inside);
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);  // background, focus

    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(
        group == QPalette::Disabled ? QPalette::Disabled : QPalette::Normal,
        selected ? QPalette::HighlightedText : QPalette::Text));
    drawTurnedText(painter, opt.rect.topLeft() + QPoint(kTextMargin, kTextMargin), text, degrees_);
    painter->restore();
}

TurnedHeaderView::TurnedHeaderView(double degrees, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), degrees_(degrees) {}

void TurnedHeaderView::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    // The strip right of the last column is the cells' white, not the style's empty header.
    const int last = count() - 1;
    const int right = last < 0 ? 0 : sectionViewportPosition(last) + sectionSize(last);
    if (right < viewport()->width()) {
        QPainter painter(viewport());
        painter.fillRect(QRect(right, 0, viewport()->width() - right, viewport()->height()),
                         palette().color(QPalette::Base));
    }
}

void TurnedHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.text.clear();
    // No separator of the style's own: the column's grid line runs through the header, on
    // the same device pixels as in the cells, where the style's separator misses it by one
    // at 1.25 or 1.5.
    opt.position = QStyleOptionHeader::OnlyOneSection;
    painter->save();  // the style leaves an empty clip behind where there was none
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
    drawColumnLine(painter, rect, gridLineColour(parentWidget() ? parentWidget() : this));

    const QString title =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->save();
    painter->setClipRect(rect);
    painter->setFont(font());
    painter->setPen(palette().color(QPalette::ButtonText));
    drawTurnedText(painter, rect.topLeft() + QPoint(kTextMargin, kTextMargin), title, degrees_);
    painter->restore();
}

StringGrid::StringGrid(QWidget* parent) : QTableView(parent) {}

StringGrid::StringGrid(ResultsModel* model, QWidget* parent) : QTableView(parent) {
    setResultsModel(model);
}

void StringGrid::setResultsModel(ResultsModel* model) {
    model_ = model;
    const TableFont& tf = model->table().font();
    const double degrees = tf.Orientation / 10.0;  // tenths of a degree
    setFont(tableQFont(tf));
    setHorizontalHeader(new TurnedHeaderView(degrees, this));
    setItemDelegate(new TurnedTextDelegate(degrees, this));
    setModel(model);

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);  // Tab leaves the grid for the next control
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // The designed 2-pixel sunken bevel, whatever frame the style draws for views.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    // Its outer shadow in a grey of its own: in the window's shadow colour it would vanish
    // into the background and leave a flat 1-pixel line.
    QPalette bevel = palette();
    bevel.setColor(QPalette::Dark, kBevelOuterShadow);
    setPalette(bevel);
    // The lines are drawn in paintEvent, one device pixel wide at every scale.
    setShowGrid(false);

    QHeaderView* rows = verticalHeader();
    rows->hide();  // no fixed column
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(kRowHeight + kGridLine);

    QHeaderView* cols = horizontalHeader();
    cols->setSectionResizeMode(QHeaderView::Fixed);
    cols->setSectionsMovable(false);
    cols->setSectionsClickable(false);
    cols->setHighlightSections(false);
    cols->setStretchLastSection(false);
    cols->setMinimumSectionSize(1);
    cols->setFixedHeight(kRowHeight + kGridLine);
    cols->setFont(font());

    connect(model, &ResultsModel::columnWidthsChanged, this, &StringGrid::applyColumnWidths);
    applyColumnWidths();
    setCurrentIndex(model->index(0, 0));
}

void StringGrid::applyColumnWidths() {
    const ResultsTable& t = model_->table();
    for (int c = 0; c < t.colCount(); ++c)
        horizontalHeader()->resizeSection(c, t.colWidth(c) + kGridLine);
}

QString StringGrid::selectedText() const {
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty()) return {};
    int top = selection.first().top(), bottom = selection.first().bottom();
    int left = selection.first().left(), right = selection.first().right();
    for (const QItemSelectionRange& r : selection) {
        top = std::min(top, r.top());
        bottom = std::max(bottom, r.bottom());
        left = std::min(left, r.left());
        right = std::max(right, r.right());
    }
    const bool rectangle = selection.size() == 1;
    QString out;
    for (int row = top; row <= bottom; ++row) {
        for (int col = left; col <= right; ++col) {
            const QModelIndex i = model_->index(row, col);
            if (rectangle || selectionModel()->isSelected(i)) out += i.data().toString();
            if (col < right) out += QLatin1Char('\t');
        }
        out += QLatin1Char('\n');
    }
    return out;
}

void StringGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    // Qt's own grid pen is one logical pixel wide, which at a scale of 1.25 turns into lines
    // of 1 and 2 device pixels by turns. Here each line is the last device pixel column or
    // row of its section, right of and below the cell, and the cells fill the rest.
    QPainter painter(viewport());
    const QColor colour = gridLineColour(this);
    const int rows = model()->rowCount(), cols = model()->columnCount();
    if (rows <= 0 || cols <= 0) return;
    const int rowsBottom = rowViewportPosition(rows - 1) + rowHeight(rows - 1);
    const int colsRight = columnViewportPosition(cols - 1) + columnWidth(cols - 1);
    const int bottom = std::min(viewport()->height(), rowsBottom);
    const int right = std::min(viewport()->width(), colsRight);
    const auto fill = [&](const QRect& pixels) {
        painter.fillRect(fromDevicePixels(painter, pixels), colour);
    };
    // A line ends on the last line across it, where the cells end.
    for (int c = 0; c < cols; ++c)
        drawColumnLine(&painter, QRectF(columnViewportPosition(c), 0, columnWidth(c), bottom), colour);
    for (int r = std::max(0, rowAt(0)); r < rows; ++r) {
        const int top = rowViewportPosition(r);
        if (top > viewport()->height()) break;
        const QRect section = toDevicePixels(painter, QRectF(0, top, right, rowHeight(r)));
        fill(QRect(section.left(), section.bottom(), section.width(), 1));
    }
}

bool StringGrid::event(QEvent* event) {
    if (event->type() != QEvent::Paint) return QTableView::event(event);
    paintBevel();  // instead of the frame's own painting
    return true;
}

void StringGrid::paintBevel() {
    // The sunken bevel on whole device pixels, from the grid's outermost pixels to the
    // first pixels of the header, the cells and the scroll bar: at 1.25 or 1.5 the frame's
    // two logical pixels are two or three device pixels, and Qt's frame, drawn in logical
    // pixels, left one of them unpainted on some sides, where the window showed through.
    QPainter painter(this);
    const QRect outer = toDevicePixels(painter, rect());
    const QRect inner = toDevicePixels(painter, contentsRect());
    // The outer line takes half of each side's pixels, the inner line the rest.
    const QRect middle(QPoint(outer.left() + std::max(1, (inner.left() - outer.left()) / 2),
                              outer.top() + std::max(1, (inner.top() - outer.top()) / 2)),
                       QPoint(outer.right() - std::max(1, (outer.right() - inner.right()) / 2),
                              outer.bottom() - std::max(1, (outer.bottom() - inner.bottom()) / 2)));
    // A ring of one colour on the top and left and another on the bottom and right, which
    // takes the two far corners, as in Qt's sunken panel.
    const auto ring = [&](const QRect& out, const QRect& in, QPalette::ColorRole topLeft,
                          QPalette::ColorRole bottomRight) {
        const auto fill = [&](int x, int y, int w, int h, QPalette::ColorRole role) {
            if (w > 0 && h > 0)
                painter.fillRect(fromDevicePixels(painter, QRect(x, y, w, h)), palette().color(role));
        };
        fill(out.left(), out.top(), out.width(), in.top() - out.top(), topLeft);
        fill(out.left(), out.top(), in.left() - out.left(), out.height(), topLeft);
        fill(out.left(), in.bottom() + 1, out.width(), out.bottom() - in.bottom(), bottomRight);
        fill(in.right() + 1, out.top(), out.right() - in.right(), out.height(), bottomRight);
    };
    ring(outer, middle, QPalette::Dark, QPalette::Light);
    ring(middle, inner, QPalette::Shadow, QPalette::Midlight);
}

void StringGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    viewport()->update();  // the current cell's look follows the focus
}

void StringGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(selectedText());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace xtal
