// The finder's tables.
#include "finder_tables.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>
#include <set>

#include "finder_model.h"
#include "panel.h"

namespace xtal {

// ---- A table ---------------------------------------------------------------------------

FinderTable::FinderTable(FinderRowsModel* model, QWidget* parent)
    : QTableView(parent), model_(model) {
    setModel(model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);  // Tab goes on to the next control
    setWordWrap(false);
    verticalHeader()->hide();  // row numbers would say nothing the order does not
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit rowChosen(index.row()); });
    connect(model, &QAbstractItemModel::modelReset, this, &FinderTable::sizeColumns);
    // A view finds a row's place by adding up the rows above it, again after every change:
    // while a table of millions takes its rows step by step, it shows its first rows and is
    // drawn again when the last step is in, not after every step.
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this] { viewport()->setUpdatesEnabled(model_->filled()); });
    connect(model, &QAbstractItemModel::modelReset, this,
            [this] { viewport()->setUpdatesEnabled(true); });
}

void FinderTable::sizeColumns() {
    const std::vector<std::string>& widest = model_->widestTexts();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    // The rows in view, in case a text of fewer characters is wider than the widest.
    const int first = std::max(0, rowAt(0));
    const int below = rowAt(viewport()->height() - 1);
    const int last = std::min(below >= 0 ? below : model_->rowCount() - 1, first + 64);
    const int grid = showGrid() ? 1 : 0;
    for (int c = 0; c < model_->columnCount(); ++c) {
        int width = horizontalHeader()->sectionSizeHint(c);
        if (static_cast<std::size_t>(c) < widest.size()) {
            // What the delegate asks for such a cell, as resizeColumnsToContents measures.
            option.text = FinderRowsModel::shownText(widest[static_cast<std::size_t>(c)]);
            width = std::max(
                width,
                style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width() +
                    grid);
        }
        for (int r = first; r <= last; ++r)
            width = std::max(width, sizeHintForIndex(model_->index(r, c)).width() + grid);
        horizontalHeader()->resizeSection(c, width);
    }
}

std::vector<int> FinderTable::selectedRows() const {
    std::set<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows.insert(i.row());
    return {rows.begin(), rows.end()};
}

QString FinderTable::selectedText() const {
    return model_->tsvText(selectedRows());
}

void FinderTable::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(selectedText());
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        if (currentIndex().isValid()) emit rowChosen(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

// ---- Both tables -----------------------------------------------------------------------

FinderTablesView::FinderTablesView(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    needsModel_ = new FinderRowsModel(FinderRowsModel::Kind::Needs, this);
    matchesModel_ = new FinderRowsModel(FinderRowsModel::Kind::Matches, this);
    for (FinderRowsModel* m : {needsModel_, matchesModel_})
        connect(m, &FinderRowsModel::rowsFilled, this, &FinderTablesView::rowsFilled);
    setChildrenCollapsible(false);
    addPane(needsTitle, needsTable, needsModel_, "needsTable");
    needsTitle->setText(QStringLiteral("Crystals the channel &needs"));
    QVBoxLayout* matchesBox = addPane(matchesTitle, matchesTable, matchesModel_, "matchesTable");
    matchesTitle->setText(QStringLiteral("&Your crystals within the tolerance, least pull first"));
    matchesNote = new QLabel(matchesTable->parentWidget());
    matchesNote->setObjectName(QStringLiteral("matchesNote"));
    matchesNote->setTextFormat(Qt::PlainText);
    QFont noteFont = matchesNote->font();
    noteFont.setBold(true);
    matchesNote->setFont(noteFont);
    matchesNote->hide();
    matchesBox->insertWidget(1, matchesNote);
    setStretchFactor(0, 2);
    setStretchFactor(1, 3);
}

QVBoxLayout* FinderTablesView::addPane(QLabel*& title, FinderTable*& table, FinderRowsModel* model,
                                       const char* name) {
    auto* panel = new xtal::Panel(this);  // not QFrame::Panel
    fillWithPanelColour(panel);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(8, 6, 8, 8);
    box->setSpacing(4);
    title = new QLabel(panel);
    table = new FinderTable(model, panel);
    table->setObjectName(QLatin1String(name));
    title->setBuddy(table);
    box->addWidget(title);
    box->addWidget(table, 1);
    connect(table, &FinderTable::rowChosen, this,
            [this, table](int row) { emit rowChosen(table, row); });
    return box;
}

std::shared_ptr<const FinderAnswer> FinderTablesView::answer() const {
    return needsModel_->answer();
}

bool FinderTablesView::filled() const {
    return needsModel_->filled() && matchesModel_->filled();
}

void FinderTablesView::setPaused(bool paused) {
    needsModel_->setPaused(paused);
    matchesModel_->setPaused(paused);
}

FinderTables FinderTablesView::focused() const {
    // A click on "Save..." leaves the focus where it is.
    FinderTables tables = FinderTables::Both;
    if (needsTable->hasFocus()) tables = FinderTables::Needs;
    if (matchesTable->hasFocus()) tables = FinderTables::Matches;
    return tables;
}

std::shared_ptr<const FinderAnswer> FinderTablesView::setAnswer(
    std::shared_ptr<const FinderAnswer> answer) {
    std::shared_ptr<const FinderAnswer> before = needsModel_->answer();
    needsModel_->setAnswer(answer);
    matchesModel_->setAnswer(std::move(answer));
    fitNeedsPane();
    return before;
}

void FinderTablesView::setTitles(bool channelList, const QString& tolerance, bool noMatches) {
    needsTitle->setText(channelList ? QStringLiteral("Crystals the channels &need")
                                    : QStringLiteral("Crystals the channel &needs"));
    matchesTitle->setText(
        QStringLiteral("&Your crystals within %1 ppm, %2least pull first")
            .arg(tolerance, channelList ? QStringLiteral("by channel, ") : QString()));
    matchesNote->setText(QStringLiteral("none within %1 ppm").arg(tolerance));
    matchesNote->setVisible(noMatches);
}

void FinderTablesView::fitNeedsPane() {
    // A channel list's needs have a name and a channel in front: the crystal to order, last,
    // would be cut off. The pane grows to its columns, up to half the window's width.
    int columns = 0;
    for (int c = 0; c < needsModel_->columnCount(); ++c) columns += needsTable->columnWidth(c);
    // The pane's margins, the table's frame and its scroll bar, which long tables get.
    int chrome = needsTable->parentWidget()->width() - needsTable->viewport()->width();
    if (!needsTable->verticalScrollBar()->isVisible())
        chrome += needsTable->verticalScrollBar()->sizeHint().width();
    const int wanted = columns + chrome;
    QList<int> sizes = this->sizes();
    if (sizes.size() != 2 || sizes[0] >= wanted) return;
    const int total = sizes[0] + sizes[1];
    sizes[0] = std::min(wanted, total / 2);
    sizes[1] = total - sizes[0];
    setSizes(sizes);
}

}  // namespace xtal
