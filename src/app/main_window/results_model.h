// The grid's item model: a live view of the core's results table, updated without resets.
#pragma once

#include <QAbstractTableModel>

#include "results_table.h"

namespace xtal {

// Row 0 of the table (the column titles) is the horizontal header; table rows 1.. are the
// model's rows 0... The model never copies texts: it reads them from the table on demand.
//
// The table changes behind the model's back (handlers call the core directly, a crystal
// list may append a million rows in one go). After each such change sync() compares and
// reports the difference to the views: one insertion or removal for all the rows gained or
// lost, one dataChanged for the rows rewritten, and the header and width changes.
class ResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ResultsModel(ResultsTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const ResultsTable& table() const { return table_; }

    void sync();

signals:
    // The table's column widths changed; views read them from table().
    void columnWidthsChanged();

private:
    ResultsTable& table_;
    int shownRows_;  // the row count last reported to the views
};

}  // namespace xtal
