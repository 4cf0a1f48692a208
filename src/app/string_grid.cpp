// The results grid, its turned-text delegate and header.
#include "string_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "app_fonts.h"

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

int textDrop(const QFont& font) {
    return std::max(0, windowsLineMetrics(font).ascent - QFontMetrics(font).ascent());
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
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);  // background, focus

    const QPalette::ColorGroup group =
        (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(
        group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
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
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);

    const QString title =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    painter->save();
    painter->setClipRect(rect);
    painter->setFont(font());
    painter->setPen(palette().color(QPalette::ButtonText));
    drawTurnedText(painter, rect.topLeft() + QPoint(kTextMargin, kTextMargin), title, degrees_);
    painter->restore();
}

StringGrid::StringGrid(ResultsModel* model, QWidget* parent) : QTableView(parent), model_(model) {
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
    // of 1 and 2 device pixels by turns. A cosmetic pen is one device pixel everywhere; each
    // line sits on the last logical pixel of its section, right of and below the cell.
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPen pen(QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this))));
    pen.setCosmetic(true);
    pen.setWidth(0);
    painter.setPen(pen);
    const int rowsBottom =
        rowViewportPosition(model()->rowCount() - 1) + rowHeight(model()->rowCount() - 1);
    const int colsRight = columnViewportPosition(model()->columnCount() - 1) +
                          columnWidth(model()->columnCount() - 1);
    const int bottom = std::min(viewport()->height(), model()->rowCount() > 0 ? rowsBottom : 0);
    const int right = std::min(viewport()->width(), colsRight);
    // A line ends on the last line across it, where the cells end: a cosmetic line covers
    // both of its end points.
    for (int c = 0; c < model()->columnCount(); ++c) {
        const int x = columnViewportPosition(c) + columnWidth(c) - kGridLine;
        painter.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, bottom - kGridLine + 0.5));
    }
    for (int r = rowAt(0); r >= 0 && r < model()->rowCount(); ++r) {
        const int y = rowViewportPosition(r) + rowHeight(r) - kGridLine;
        if (y > viewport()->height()) break;
        painter.drawLine(QPointF(0, y + 0.5), QPointF(right - kGridLine + 0.5, y + 0.5));
    }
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
