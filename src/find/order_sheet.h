// The order sheet: for every channel of a list and each chain of a radio (TX, RX), the
// crystal it needs, and either the crystal of the box that serves it or "order".
//
//   CrystalFinder over FinderSettings::chains (a radio) and a channel list
//     -> searchCrystalBox with settings.best = the number of needs: for each need only the
//        crystals of the box within the pull limit, the nearest first (a bounded number, so
//        a box of millions stays small)
//     -> assignCrystals: a minimum-cost assignment (a graph library's min-cost flow): as many
//        needs served as the box allows, then the least total absolute pull, each crystal
//        of the box serving at most as many needs as the box holds of it
//     -> OrderSheetRows: the rows and the summary as the command line writes them, which are
//        also the window's table and the bytes it saves
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "crystal_finder.h"
#include "number_text.h"
#include "row_writer.h"

namespace xtal {

// How many crystals a box line holds, said by the first word of its label: "x3" or "X3"
// (1 to 9999) holds three; the label is the rest. Any other label holds one, as it stands.
struct BoxCount {
    uint32_t count = 1;
    std::string_view label;
};
BoxCount boxCount(std::string_view label);

// One possible pairing of a need with a crystal: a crystal within the need's pull limit.
struct AssignmentEdge {
    std::size_t need = 0;
    std::size_t crystal = 0;
    double cost = 0;  // the absolute pull, ppm
};

// A minimum-cost assignment: among all assignments in which each need takes at most one
// crystal over one of `edges` and crystal i serves at most capacity[i] needs, one that serves
// the most needs, and among those the least total cost. Deterministic: among assignments of
// the same count and total cost it prefers, need by need in order, the crystal of the lower
// index. Gives for each need its crystal, or nothing. Costs are compared to 0.0001 ppm.
std::vector<std::optional<std::size_t>> minCostAssignment(std::size_t needs,
                                                          std::span<const uint32_t> capacity,
                                                          std::span<const AssignmentEdge> edges);

struct OrderSheet {
    // One for each of the finder's needs, in its order (channel by channel, TX then RX): the
    // match (an index into the matches given) that serves it, or nothing: order it.
    std::vector<std::optional<std::size_t>> served;
    std::size_t servedCount = 0;
    double totalPullPpm = 0;  // the sum of the served needs' absolute pulls
};

// The sheet from the matches of a search of a box by `finder` (takeSorted or FinderOutcome):
// each kept crystal of the box is one node with the capacity boxCount gives its label.
OrderSheet assignCrystals(const CrystalFinder& finder, std::span<const CrystalMatch> matches);

// The sheet as a table: one row per need: Name, Channel, Role ("TX", "RX"), the crystal
// needed (MHz to 1 Hz), the box crystal as listed or "order", its label (without the count
// word), its pull (ppm, two decimals, signed; empty for "order"). Then a summary: needs,
// served from the box, to order. `finder`, `matches` and `sheet` must outlive it.
class OrderSheetRows {
public:
    OrderSheetRows(const CrystalFinder& finder, std::span<const CrystalMatch> matches,
                   const OrderSheet& sheet);

    std::size_t size() const;
    std::span<const RowColumn> columns() const;
    std::vector<std::string> cells(std::size_t row,
                                   const TFormatSettings& fs = FormatSettings) const;
    // "6 channels, 12 needs: 9 served from the box, 3 to order": the window's line under the
    // table and the PDF's last line.
    std::string summaryText() const;

    // Appends the sheet as xtalplan-cli --order-sheet writes it in `format`: titles (CSV
    // always, TSV when `header`), the rows, then the summary: for TSV and CSV an empty line
    // and the three lines "Needs", "Served from the box", "To order", each with its count in a
    // second field; for JSON Lines one last object {"needs":12,"served":9,"to_order":3}.
    void write(std::string& out, RowFormat format, bool header,
               const TFormatSettings& fs = FormatSettings) const;

private:
    const CrystalFinder& finder_;
    std::span<const CrystalMatch> matches_;
    const OrderSheet& sheet_;
};

}  // namespace xtal
