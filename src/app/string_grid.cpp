// The results grid, its turned-text delegate and header.
#include "string_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace xtal {

namespace {

// Cell texts start this far right of and below the cell's corner.
constexpr int kTextMargin = 2;

}  // namespace

void drawTurnedText(QPainter* painter, const QPoint& origin, const QString& text, double degrees) {
    // The baseline lies one ascent below the corner. Windows measures Tahoma's ascent as
    // its whole pixel height (winAscent 2049 of 2048 units per em); FreeType gives the
    // smaller typographic ascent of Wine's Tahoma, which would lift the texts 3 pixels
    // above their designed place.
    const int ascent = std::max(painter->fontMetrics().ascent(), painter->font().pixelSize());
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
    const QString text = opt.text;
    opt.text.clear();
    const QWidget* widget = opt.widget;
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
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(2);

    QHeaderView* rows = verticalHeader();
    rows->hide();  // no fixed column
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(kRowHeight);

    QHeaderView* cols = horizontalHeader();
    cols->setSectionResizeMode(QHeaderView::Fixed);
    cols->setSectionsMovable(false);
    cols->setSectionsClickable(false);
    cols->setHighlightSections(false);
    cols->setStretchLastSection(false);
    cols->setMinimumSectionSize(1);
    cols->setFixedHeight(kRowHeight);
    cols->setFont(font());

    connect(model, &ResultsModel::columnWidthsChanged, this, &StringGrid::applyColumnWidths);
    applyColumnWidths();
    setCurrentIndex(model->index(0, 0));
}

void StringGrid::applyColumnWidths() {
    const ResultsTable& t = model_->table();
    for (int c = 0; c < t.colCount(); ++c) horizontalHeader()->resizeSection(c, t.colWidth(c));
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

void StringGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(selectedText());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace xtal
