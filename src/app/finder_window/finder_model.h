// The finder window's two tables as item models: the crystals a channel needs, and the
// crystals of a source that come within the tolerance. Every cell is the engine's own text
// (CrystalFinder::needTexts / matchTexts), made when a view asks for it, so a million
// matches cost no million strings.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "crystal_finder.h"
#include "number_text.h"

namespace xtal {

class FinderRowsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum class Kind { Needs, Matches };

    FinderRowsModel(Kind kind, QObject* parent = nullptr);

    // Shows the needs (Kind::Needs) or the matches of a finished search, written with `fs`.
    // The finder is shared with the other table.
    void setRows(std::shared_ptr<const CrystalFinder> finder, std::vector<CrystalMatch> matches,
                 const TFormatSettings& fs);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The texts of one row, in column order, as the engine writes them.
    const std::vector<std::string>& rowTexts(int row) const;
    // The crystal text a row hands to the main window, and its multiplier text.
    std::string crystalText(int row) const;
    std::string multiplierText(int row) const;
    // The frequency in MHz a row's crystal gives in its role: a match's Freq column, the
    // channel a needed crystal serves.
    std::string frequencyText(int row) const;

    // The rows as xtalplan-cli --find --header writes them: the titles, then one
    // tab-separated line per row.
    QString tsvText(const std::vector<int>& rows) const;

private:
    std::span<const RowColumn> columns() const;

    Kind kind_;
    std::shared_ptr<const CrystalFinder> finder_;
    std::vector<CrystalMatch> matches_;
    TFormatSettings fs_;
    mutable int cachedRow_ = -1;  // a view asks for a row cell by cell
    mutable std::vector<std::string> cached_;
};

}  // namespace xtal
