// The finder's third table, "Order sheet": for each channel and chain of a radio the crystal
// it needs and the crystal of the box that serves it, or "order", with the summary under it.
// Its cells are OrderSheetRows' own texts, so they are the command line's.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panel.h"

class QLabel;

namespace xtal {

struct FinderAnswer;
class OrderSheetRows;

class OrderSheetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit OrderSheetModel(QObject* parent = nullptr);
    ~OrderSheetModel() override;

    // Shows the order sheet of `answer`, or nothing when it has none (or is null).
    void setAnswer(std::shared_ptr<const FinderAnswer> answer);
    // The answer shown, when it has an order sheet.
    const std::shared_ptr<const FinderAnswer>& answer() const { return answer_; }
    // The texts of one row, in column order.
    const std::vector<std::string>& rowTexts(int row) const;
    std::string summaryText() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const FinderAnswer> answer_;
    std::unique_ptr<OrderSheetRows> rows_;
    mutable int cachedRow_ = -1;  // a view asks for a row cell by cell
    mutable std::vector<std::string> cached_;
};

// The pane: its title, the table and the summary; hidden while there is no order sheet.
class OrderSheetView : public Panel {
    Q_OBJECT

public:
    explicit OrderSheetView(QWidget* parent);

    QLabel* orderTitle;
    QTableView* orderTable;
    QLabel* orderSummary;
    OrderSheetModel* model() const { return model_; }

    // Shows the order sheet of `answer`, and the pane only when there is one.
    void setAnswer(std::shared_ptr<const FinderAnswer> answer);

private:
    OrderSheetModel* model_;
};

}  // namespace xtal
