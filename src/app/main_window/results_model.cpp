// The grid's item model over the results table.
#include "results_model.h"

#include <algorithm>

namespace xtal {

namespace {

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int dataRows(const ResultsTable& t) {
    return std::max<int32_t>(t.rowCount() - 1, 0);
}

}  // namespace

ResultsModel::ResultsModel(ResultsTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), shownRows_(dataRows(table)) {
    table_.takeChanges();  // the views start from the table as it stands
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.colCount();
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return toQString(table_.cell(index.column(), index.row() + 1));
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return toQString(table_.cell(section, 0));
}

Qt::ItemFlags ResultsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;  // never editable
}

void ResultsModel::sync() {
    const TableChanges changes = table_.takeChanges();
    const int rows = dataRows(table_);
    // Rows that were shown before and still are; rows just inserted need no dataChanged.
    const int kept = std::min(rows, shownRows_);
    if (rows > shownRows_) {
        beginInsertRows(QModelIndex(), shownRows_, rows - 1);
        shownRows_ = rows;
        endInsertRows();
    } else if (rows < shownRows_) {
        beginRemoveRows(QModelIndex(), rows, shownRows_ - 1);
        shownRows_ = rows;
        endRemoveRows();
    }
    if (changes.firstRow >= 1) {
        // Table rows r are model rows r - 1; rows beyond what is shown have no index.
        const int first = changes.firstRow - 1;
        const int last = std::min(changes.lastRow - 1, kept - 1);
        if (first <= last) emit dataChanged(index(first, 0), index(last, columnCount() - 1));
    }
    if (changes.header) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    if (changes.widths) emit columnWidthsChanged();
}

}  // namespace xtal
