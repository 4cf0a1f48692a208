// The finder window's table models.
#include "finder_model.h"

#include <algorithm>
#include <climits>

#include "row_writer.h"

namespace xtal {

namespace {
// The column a row hands over from, in each kind of row.
constexpr std::size_t kNeedMultiplier = 0, kNeedCrystal = 2;
constexpr std::size_t kMatchCrystal = 0, kMatchMultiplier = 1;
}  // namespace

FinderRowsModel::FinderRowsModel(Kind kind, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind) {}

void FinderRowsModel::setRows(std::shared_ptr<const CrystalFinder> finder,
                              std::vector<CrystalMatch> matches, const TFormatSettings& fs) {
    beginResetModel();
    finder_ = std::move(finder);
    matches_ = std::move(matches);
    fs_ = fs;
    cachedRow_ = -1;
    cached_.clear();
    endResetModel();
}

std::span<const RowColumn> FinderRowsModel::columns() const {
    if (!finder_) return {};
    return kind_ == Kind::Needs ? finder_->needColumns() : finder_->matchColumns();
}

int FinderRowsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !finder_) return 0;
    const std::size_t n = kind_ == Kind::Needs ? finder_->needs().size() : matches_.size();
    return static_cast<int>(std::min<std::size_t>(n, INT_MAX));
}

int FinderRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns().size());
}

const std::vector<std::string>& FinderRowsModel::rowTexts(int row) const {
    if (row != cachedRow_) {
        const auto r = static_cast<std::size_t>(row);
        cached_ = kind_ == Kind::Needs ? finder_->needTexts(finder_->needs()[r], fs_)
                                       : finder_->matchTexts(matches_[r], fs_);
        cachedRow_ = row;
    }
    return cached_;
}

QVariant FinderRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const auto column = static_cast<std::size_t>(index.column());
    if (role == Qt::DisplayRole) return QString::fromStdString(rowTexts(index.row())[column]);
    if (role == Qt::TextAlignmentRole) {
        // Numbers the program computed line up on the right; texts (a role, a crystal as
        // the user listed it) read from the left.
        const Qt::Alignment side = columns()[column].number ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(side | Qt::AlignVCenter);
    }
    return {};
}

QVariant FinderRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (section < 0 || section >= columnCount()) return {};
    const std::string_view title = columns()[static_cast<std::size_t>(section)].title;
    return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
}

Qt::ItemFlags FinderRowsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

std::string FinderRowsModel::crystalText(int row) const {
    return rowTexts(row)[kind_ == Kind::Needs ? kNeedCrystal : kMatchCrystal];
}

std::string FinderRowsModel::multiplierText(int row) const {
    return rowTexts(row)[kind_ == Kind::Needs ? kNeedMultiplier : kMatchMultiplier];
}

std::string FinderRowsModel::frequencyText(int row) const {
    if (kind_ == Kind::Needs) {
        const CrystalNeed& need = finder_->needs()[static_cast<std::size_t>(row)];
        // Written as the engine writes a channel: the value the plan shows, three decimals.
        return FloatToStr(static_cast<double>(RoundTo(finder_->channel(need.role), -3)), fs_);
    }
    const std::span<const RowColumn> cols = columns();
    for (std::size_t c = 0; c < cols.size(); ++c)
        if (cols[c].key == "frequency") return rowTexts(row)[c];
    return {};
}

QString FinderRowsModel::tsvText(const std::vector<int>& rows) const {
    if (!finder_) return {};
    const RowWriter writer(RowFormat::Tsv, columns(), {}, fs_.separator());
    std::string out;
    writer.header(out, true);
    for (const int row : rows) {
        const std::vector<std::string>& texts = rowTexts(row);
        const std::vector<std::string_view> cells(texts.begin(), texts.end());
        writer.row(out, cells);
    }
    return QString::fromStdString(out);
}

}  // namespace xtal
