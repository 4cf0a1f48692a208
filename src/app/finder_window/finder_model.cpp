// The finder window's table models.
#include "finder_model.h"

#include <algorithm>
#include <climits>

#include "row_writer.h"

namespace xtal {

void FinderAnswer::findWidestTexts(const std::atomic<bool>* cancel) {
    widestNeeds = needRows().widestTexts(fs, cancel);
    widestMatches = matchRows().widestTexts(fs, cancel);
}

FinderRowsModel::FinderRowsModel(Kind kind, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind) {
    more_.setSingleShot(true);
    more_.setInterval(0);
    connect(&more_, &QTimer::timeout, this, &FinderRowsModel::showMore);
}

void FinderRowsModel::setAnswer(std::shared_ptr<const FinderAnswer> answer) {
    beginResetModel();
    rows_.reset();
    answer_ = std::move(answer);
    if (answer_) {
        if (kind_ == Kind::Needs) {
            rows_.emplace(answer_->needRows());
        } else {
            rows_.emplace(answer_->matchRows());
        }
    }
    total_ = rows_ ? static_cast<int>(std::min<std::size_t>(rows_->size(), INT_MAX)) : 0;
    shown_ = std::min(total_, kRowsAStep);
    cachedRow_ = -1;
    cached_.clear();
    endResetModel();
    if (filled()) {
        more_.stop();
        emit rowsFilled();
    } else if (!paused_) {
        more_.start();
    }
}

void FinderRowsModel::setPaused(bool paused) {
    paused_ = paused;
    if (paused_) {
        more_.stop();
    } else if (!filled()) {
        more_.start();
    }
}

void FinderRowsModel::showMore() {
    if (filled() || paused_) return;
    const int n = std::min(total_ - shown_, kRowsAStep);
    beginInsertRows(QModelIndex(), shown_, shown_ + n - 1);
    shown_ += n;
    endInsertRows();
    if (filled()) {
        emit rowsFilled();
    } else {
        more_.start();
    }
}

std::span<const RowColumn> FinderRowsModel::columns() const {
    if (!rows_) return {};
    return rows_->columns();
}

std::size_t FinderRowsModel::columnOf(std::string_view key) const {
    const std::span<const RowColumn> c = columns();
    const auto it =
        std::find_if(c.begin(), c.end(), [&](const RowColumn& r) { return r.key == key; });
    return static_cast<std::size_t>(it - c.begin());
}

int FinderRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

int FinderRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns().size());
}

const std::vector<std::string>& FinderRowsModel::rowTexts(int row) const {
    if (row != cachedRow_) {
        cached_ = rows_->cells(static_cast<std::size_t>(row), answer_->fs);
        cachedRow_ = row;
    }
    return cached_;
}

const std::vector<std::string>& FinderRowsModel::widestTexts() const {
    static const std::vector<std::string> kNone;
    if (!answer_) return kNone;
    return kind_ == Kind::Needs ? answer_->widestNeeds : answer_->widestMatches;
}

QString FinderRowsModel::shownText(const std::string& text) {
    // Cut on the bytes first: a text of megabytes is never converted whole.
    constexpr std::size_t kBytes = kMaxShownChars * 4;  // UTF-8: at most 4 bytes a character
    QString shown =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min(text.size(), kBytes + 1)));
    if (shown.size() > kMaxShownChars || text.size() > kBytes + 1) {
        shown.truncate(kMaxShownChars);
        if (shown.back().isHighSurrogate()) shown.chop(1);
        shown += QChar(0x2026);
    }
    return shown;
}

QVariant FinderRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const auto column = static_cast<std::size_t>(index.column());
    if (role == Qt::DisplayRole) return shownText(rowTexts(index.row())[column]);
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
    // A match hands over its crystal in MHz ("7125 kc" goes as 7.125); a needed crystal is
    // written in MHz already.
    if (kind_ == Kind::Matches)
        return std::string(
            answer_->finder->handOverText(answer_->matches[static_cast<std::size_t>(row)]));
    return rowTexts(row)[columnOf("crystal")];
}

std::string FinderRowsModel::multiplierText(int row) const {
    return rowTexts(row)[columnOf("multiplier")];
}

std::string FinderRowsModel::frequencyText(int row) const {
    if (!answer_) return {};
    if (kind_ == Kind::Needs) {
        const CrystalNeed& need = answer_->finder->needs()[static_cast<std::size_t>(row)];
        // Written as the engine writes a channel: the value the plan shows, three decimals.
        return FloatToStr(static_cast<double>(RoundTo(answer_->finder->channelOf(need), -3)),
                          answer_->fs);
    }
    const std::size_t c = columnOf("frequency");
    return c < columns().size() ? rowTexts(row)[c] : std::string();
}

QString FinderRowsModel::tsvText(const std::vector<int>& rows) const {
    if (!rows_) return {};
    const RowWriter writer(RowFormat::Tsv, columns(), {}, answer_->fs.separator());
    std::string out;
    writer.header(out, true);
    std::vector<std::string_view> cells;
    for (const int row : rows) {
        const std::vector<std::string>& texts = rowTexts(row);
        cells.assign(texts.begin(), texts.end());
        writer.row(out, cells);
    }
    return QString::fromStdString(out);
}

}  // namespace xtal
