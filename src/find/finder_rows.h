// The finder's two answers as tables of texts, the crystals the channels need and the
// crystals of a box that match: the cells the window's tables show, the widest text of each
// column, and the bytes xtalplan-cli writes (TSV, CSV, JSON Lines), which are also the bytes
// the window saves. One place writes them all, so they cannot drift apart.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "crystal_finder.h"
#include "number_text.h"
#include "row_writer.h"

namespace xtal {

enum class FinderTableKind { Needs, Matches };

// A view of one table; the finder and the matches must outlive it.
class FinderRows {
public:
    // The crystals the finder's channels need.
    explicit FinderRows(const CrystalFinder& finder);
    // The matches of a search by `finder` (CrystalFinder::takeSorted, FinderOutcome).
    FinderRows(const CrystalFinder& finder, std::span<const CrystalMatch> matches);

    FinderTableKind kind() const { return kind_; }
    std::size_t size() const;
    // The columns: their titles (the tables' headers), JSON keys, and which hold numbers.
    std::span<const RowColumn> columns() const;
    // One row's cells, in column order.
    std::vector<std::string> cells(std::size_t row,
                                   const TFormatSettings& fs = FormatSettings) const;
    // The longest cell text of each column (in characters), from every row, so that a view
    // can size its columns without measuring rows; the titles are not included. Work in
    // proportion to the rows: call it where that does not hold up a window. A set `cancel`
    // flag ends it with Cancelled (cancel_check.h).
    std::vector<std::string> widestTexts(const TFormatSettings& fs = FormatSettings,
                                         const std::atomic<bool>* cancel = nullptr) const;

    // Appends the table as xtalplan-cli writes it in `format`: the titles (CSV always, TSV
    // when `header`), then one line per row. `drain`, when given, is called with `out`
    // whenever it holds 64 KiB or more, to write it away and empty it.
    void write(std::string& out, RowFormat format, bool header,
               const TFormatSettings& fs = FormatSettings,
               const std::function<void(std::string&)>& drain = {}) const;

private:
    const CrystalFinder& finder_;
    FinderTableKind kind_;
    std::span<const CrystalMatch> matches_;
};

// The number of characters (code points) of a UTF-8 text.
std::size_t characterCount(std::string_view text);

}  // namespace xtal
