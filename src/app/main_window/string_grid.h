// The results grid StringGrid1: a table view over the results model, with the table's
// turned text, range selection and copying.
#pragma once

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include "results_model.h"

namespace xtal {

// Draws a text with its top-left corner at `origin` and its baseline turned `degrees`
// counter-clockwise about that corner, the way the table's font orientation asks.
void drawTurnedText(QPainter* painter, const QPoint& origin, const QString& text, double degrees);

// The grid's font from the table's font record (face, pixel height, style).
QFont tableQFont(const TableFont& font);

// Paints a cell as the style does, but with the text turned by the font's orientation.
class TurnedTextDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit TurnedTextDelegate(double degrees, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    double degrees_;
};

// The header row (row 0 of the table): the style's header look, titles turned like the
// cells, since the table's one font draws them all.
class TurnedHeaderView : public QHeaderView {
    Q_OBJECT

public:
    TurnedHeaderView(double degrees, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    double degrees_;
};

class StringGrid : public QTableView {
    Q_OBJECT

public:
    // A form makes the grid first and hands it the model after (setResultsModel).
    explicit StringGrid(QWidget* parent = nullptr);
    StringGrid(ResultsModel* model, QWidget* parent = nullptr);

    // Shows `model`, in the table's font and column widths; once, before the grid is shown.
    void setResultsModel(ResultsModel* model);

    // The selected cells as lines of tab-separated texts, top to bottom, each line ended.
    QString selectedText() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyColumnWidths();
    void paintBevel();

    ResultsModel* model_ = nullptr;
};

}  // namespace xtal
