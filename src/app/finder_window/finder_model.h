// The finder window's two tables as item models: the crystals the channels need, and the
// crystals of a source that come within the tolerance. Every cell is the engine's own text
// (FinderRows::cells), made when a view asks for it, so a million matches cost no million
// strings; the models hold a finished search and copy none of its rows. A table of millions
// of rows is shown a step of rows a turn of the event loop: a view keeps a little for every
// row, and taking ten million at once holds the window a quarter of a second.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "crystal_finder.h"
#include "crystal_formula.h"
#include "finder_rows.h"
#include "number_text.h"
#include "order_sheet.h"

namespace xtal {

// A finished search as the tables show it, shared by the two models and a save running
// beside them, and never changed once shown: the finder (its channels, needs, and the
// crystals the matches refer to), the matches, the settings their texts are written with,
// and each table's widest texts, found on the search's thread so that the window sizes its
// columns without looking at every row.
struct FinderAnswer {
    std::optional<CrystalFinder> finder;
    std::vector<CrystalMatch> matches;
    TFormatSettings fs;
    std::vector<std::string> widestNeeds, widestMatches;
    // A search with a radio's formulas, a channel list and a box: which crystal of the box
    // serves each need, over the matches above, and the radio it was made for (no name: the
    // formulas were typed).
    struct Order {
        Radio radio;
        OrderSheet sheet;
    };
    std::optional<Order> order;

    FinderRows needRows() const { return FinderRows(*finder); }
    FinderRows matchRows() const { return FinderRows(*finder, matches); }
    // The order sheet's rows; only with `order`.
    OrderSheetRows orderRows() const { return OrderSheetRows(*finder, matches, order->sheet); }
    // Both widest texts, from every row: work in proportion to the rows. A set `cancel` flag
    // ends it with Cancelled.
    void findWidestTexts(const std::atomic<bool>* cancel = nullptr);
};

class FinderRowsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Kind { Needs, Matches };

    FinderRowsModel(Kind kind, QObject* parent = nullptr);

    // Shows the needs (Kind::Needs) or the matches of a finished search: at once up to
    // kRowsAStep rows, the rest in steps of as many on the turns of the event loop after.
    void setAnswer(std::shared_ptr<const FinderAnswer> answer);
    const std::shared_ptr<const FinderAnswer>& answer() const { return answer_; }
    // Every row of the answer is shown.
    bool filled() const { return shown_ == total_; }
    // While paused the rows still to come wait: a closed window has nobody to show them to,
    // and each step holds the event loop for a moment.
    void setPaused(bool paused);
    // About 7 ms of the view's work on a 2-core machine of 2026.
    static constexpr int kRowsAStep = 250000;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The texts of one row, in column order, as the engine writes them.
    const std::vector<std::string>& rowTexts(int row) const;
    // The longest text of each column over all rows (FinderRows::widestTexts).
    const std::vector<std::string>& widestTexts() const;
    // The crystal a row hands to the main window (in MHz, as its crystal field takes it),
    // and its multiplier text.
    std::string crystalText(int row) const;
    std::string multiplierText(int row) const;
    // The frequency in MHz a row's crystal gives in its role: a match's Freq column, the
    // channel a needed crystal serves.
    std::string frequencyText(int row) const;

    // The rows as xtalplan-cli writes them with --header: the titles, then one tab-separated
    // line per row.
    QString tsvText(const std::vector<int>& rows) const;

    // A cell shows at most this many characters of its text; a longer one (a label of
    // megabytes from a damaged box) ends in "...". Copy and Save keep the whole text.
    static constexpr qsizetype kMaxShownChars = 256;
    static QString shownText(const std::string& text);

signals:
    // The last rows of an answer are shown.
    void rowsFilled();

private:
    void showMore();
    std::span<const RowColumn> columns() const;
    std::size_t columnOf(std::string_view key) const;

    Kind kind_;
    std::shared_ptr<const FinderAnswer> answer_;
    std::optional<FinderRows> rows_;  // a view of answer_'s table of this kind
    int total_ = 0;                   // its rows
    int shown_ = 0;                   // the rows the views have been told of
    QTimer more_;                     // shows the next step
    bool paused_ = false;
    mutable int cachedRow_ = -1;      // a view asks for a row cell by cell
    mutable std::vector<std::string> cached_;
};

}  // namespace xtal
