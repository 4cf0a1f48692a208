// The order sheet of xtalplan-cli: a radio, its channel list and a crystal box give, channel by
// channel and chain by chain, the crystal of the box to use or the one to order.
#include <algorithm>
#include <optional>
#include <utility>

#include "modes.h"
#include "order_sheet.h"

namespace cli {

int runOrderSheet(const Options& o, Out& out) {
    std::optional<xtal::FinderSettings> settings = finderSettings(o);
    if (!settings) return 1;
    // Each need is served by one of its nearest crystals in the best assignment: one that is
    // not among its N nearest (N needs in all) could give way to one of those the other N - 1
    // leave free, for less pull. So N matches of each need are enough, and a box of millions
    // keeps a bounded number. The count of needs comes from a finder of its own (which also
    // tells what the settings leave out), since the bound is the finder's setting.
    std::size_t needs = 0;
    {
        const std::optional<xtal::CrystalFinder> counting = makeFinder(o, *settings);
        if (!counting) return 1;
        needs = counting->needs().size();
    }
    settings->best = std::max<std::size_t>(1, needs);
    std::optional<xtal::CrystalFinder> finder;
    finder.emplace(std::move(*settings));  // the same settings: they were taken once already
    const std::optional<xtal::FinderOutcome> found = searchBox(o, *finder);
    if (!found) return 1;
    const xtal::OrderSheet sheet = xtal::assignCrystals(*finder, found->matches);
    xtal::OrderSheetRows(*finder, found->matches, sheet)
        .write(out.buffer(), o.format, o.header, xtal::FormatSettings);
    return 0;
}

}  // namespace cli
