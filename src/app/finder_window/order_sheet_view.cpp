// The finder's order sheet.
#include "order_sheet_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "finder_model.h"
#include "order_sheet.h"

namespace xtal {

// Feeds a read-only table with the order rows of a finder answer and keeps a summary line under
// it. An answer enters through the view's setAnswer, which hands it to the model; the model
// rebuilds its rows inside a model reset, and Qt then asks for the cells through data. The answer
// and the rows are either both set or both empty, and the model's methods test the rows for that.
// Row texts are made on demand, and the last row made is kept.
OrderSheetModel::OrderSheetModel(QObject* parent) : QAbstractTableModel(parent) {}

OrderSheetModel::~OrderSheetModel() = default;

void OrderSheetModel::setAnswer(std::shared_ptr<const FinderAnswer> answer) {
    beginResetModel();
    // The kept row texts belong to the old answer, so the row number goes back to -1, which no
    // real row matches. Without that, row 0 of a new answer could show the texts of the old one.
    rows_.reset();
    answer_.reset();
    cachedRow_ = -1;
    if (answer && answer->order) {
        answer_ = std::move(answer);
        rows_ = std::make_unique<OrderSheetRows>(answer_->orderRows());
    }
    endResetModel();
}

// Needs an answer with an order sheet, as rows_ is used unchecked. The reference is to the one
// kept row, so asking for another row overwrites what it refers to.
const std::vector<std::string>& OrderSheetModel::rowTexts(int row) const {
    if (row != cachedRow_) {
        cached_ = rows_->cells(static_cast<std::size_t>(row), answer_->fs);
        cachedRow_ = row;
    }
    return cached_;
}

std::string OrderSheetModel::summaryText() const {
    return rows_ ? rows_->summaryText() : std::string();
}

int OrderSheetModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent gets 0 rows.
    return parent.isValid() || !rows_ ? 0 : static_cast<int>(rows_->size());
}

int OrderSheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !rows_ ? 0 : static_cast<int>(rows_->columns().size());
}

QVariant OrderSheetModel::data(const QModelIndex& index, int role) const {
    if (!rows_ || !index.isValid()) return {};
    // Numbers flush right, as in the other two tables.
    if (role == Qt::TextAlignmentRole) {
        // Alignment comes from the column alone, so no row texts are made for it.
        const auto columns = rows_->columns();
        const auto c = static_cast<std::size_t>(index.column());
        const bool number = c < columns.size() && columns[c].number;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole) return {};
    const std::vector<std::string>& cells = rowTexts(index.row());
    const auto c = static_cast<std::size_t>(index.column());
    return c < cells.size() ? QString::fromStdString(cells[c]) : QString();
}

QVariant OrderSheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !rows_) return {};
    const auto columns = rows_->columns();
    if (section < 0 || static_cast<std::size_t>(section) >= columns.size()) return {};
    const std::string_view title = columns[static_cast<std::size_t>(section)].title;
    // The title is a string_view, which need not end in a zero, so its length is passed along.
    return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
}

OrderSheetView::OrderSheetView(QWidget* parent) : Panel(parent) {
    fillWithPanelColour(this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(8, 6, 8, 8);
    box->setSpacing(4);
    model_ = new OrderSheetModel(this);
    orderTitle = new QLabel(QStringLiteral("&Order sheet"), this);
    orderTable = new QTableView(this);
    orderTable->setObjectName(QStringLiteral("orderTable"));
    orderTable->setModel(model_);
    orderTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    orderTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    orderTable->setTabKeyNavigation(false);  // Tab goes on to the next control
    orderTable->setWordWrap(false);
    orderTable->verticalHeader()->hide();
    orderTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    orderTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    orderTable->horizontalHeader()->setHighlightSections(false);
    orderTable->horizontalHeader()->setStretchLastSection(false);
    // The buddy makes the title's Alt+O move the focus to the table.
    orderTitle->setBuddy(orderTable);
    orderSummary = new QLabel(this);
    orderSummary->setObjectName(QStringLiteral("orderSummary"));
    orderSummary->setTextFormat(Qt::PlainText);
    box->addWidget(orderTitle);
    box->addWidget(orderTable, 1);
    box->addWidget(orderSummary);
    hide();
}

void OrderSheetView::setAnswer(std::shared_ptr<const FinderAnswer> answer) {
    // The model goes first: the summary, the column widths and the visibility below are all read
    // from it.
    model_->setAnswer(std::move(answer));
    orderSummary->setText(QString::fromStdString(model_->summaryText()));
    // Qt measures a sample of the rows, so a sheet of a long list sizes as fast as a short one.
    orderTable->resizeColumnsToContents();
    setVisible(model_->answer() != nullptr);
}

}  // namespace xtal
