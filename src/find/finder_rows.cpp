// The finder's tables as texts.
#include "finder_rows.h"

#include <algorithm>
#include <cmath>

#include "cancel_check.h"

namespace xtal {

namespace {

// Presents either a finder's needs or a list of matches as rows of text cells, for display, column
// sizing and export. The kind set by the constructor picks the source in size, columns and cells,
// and widestTexts and write work through these. Cells are built anew on each call and not kept, so
// a caller that needs a row twice should hold on to it.
constexpr std::size_t kDrainAt = std::size_t{1} << 16;

// Replaces the widest text only when the new one is strictly longer, so the first of equally long
// texts stays and an empty one never counts.
void keepWider(std::string& widest, std::size_t& widestCount, std::string text) {
    const std::size_t n = characterCount(text);
    if (n > widestCount) {
        widestCount = n;
        widest = std::move(text);
    }
}

}  // namespace

std::size_t characterCount(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "·" is C2 B7, where C2
        // counts and B7 does not, giving 1.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

FinderRows::FinderRows(const CrystalFinder& finder)
    : finder_(finder), kind_(FinderTableKind::Needs) {}

FinderRows::FinderRows(const CrystalFinder& finder, std::span<const CrystalMatch> matches)
    : finder_(finder), kind_(FinderTableKind::Matches), matches_(matches) {}

std::size_t FinderRows::size() const {
    return kind_ == FinderTableKind::Needs ? finder_.needs().size() : matches_.size();
}

std::span<const RowColumn> FinderRows::columns() const {
    return kind_ == FinderTableKind::Needs ? finder_.needColumns() : finder_.matchColumns();
}

// The row is not range-checked; it must be below size().
std::vector<std::string> FinderRows::cells(std::size_t row, const TFormatSettings& fs) const {
    return kind_ == FinderTableKind::Needs ? finder_.needTexts(finder_.needs()[row], fs)
                                           : finder_.matchTexts(matches_[row], fs);
}

std::vector<std::string> FinderRows::widestTexts(const TFormatSettings& fs,
                                                 const std::atomic<bool>* cancel) const {
    CancelCheck check(cancel, 1024);
    const std::size_t columnCount = columns().size();
    std::vector<std::string> widest(columnCount);
    std::vector<std::size_t> counts(columnCount, 0);
    auto take = [&](const std::vector<std::string>& cells, bool (*wanted)(const RowColumn&)) {
        for (std::size_t c = 0; c < columnCount && c < cells.size(); ++c) {
            if (!wanted || wanted(columns()[c])) keepWider(widest[c], counts[c], cells[c]);
        }
    };
    if (kind_ == FinderTableKind::Needs) {
        for (std::size_t r = 0; r < size(); ++r) {
            check.tick();
            take(cells(r, fs), nullptr);
        }
        return widest;
    }
    // Matches: most cells repeat what a need or a crystal already says, so each need and each
    // crystal is written once; only the frequency a crystal gives differs from row to row, and
    // the offset and pull are widest where they are largest.
    std::vector<bool> needSeen(finder_.needs().size(), false);
    std::vector<bool> crystalSeen(finder_.keptCrystals(), false);
    const CrystalMatch* largestOffset = nullptr;
    const CrystalMatch* largestPull = nullptr;
    std::size_t freqColumn = 0, offsetColumn = 0, pullColumn = 0;
    for (std::size_t c = 0; c < columnCount; ++c) {
        const std::string_view key = columns()[c].key;
        if (key == "frequency") freqColumn = c;
        if (key == "offset_khz") offsetColumn = c;
        if (key == "pull_ppm") pullColumn = c;
    }
    for (const CrystalMatch& m : matches_) {
        check.tick();
        // A row is written in full when its need or its crystal is new. For the need and crystal
        // pairs (0,0), (0,1), (1,1), (1,0), the first three are written and the last is skipped.
        if (!needSeen[m.need] || !crystalSeen[m.crystal]) {
            needSeen[m.need] = true;
            crystalSeen[m.crystal] = true;
            take(finder_.matchTexts(m, fs), nullptr);
        }
        keepWider(widest[freqColumn], counts[freqColumn],
                  finder_.givesText(finder_.crystalValue(m), finder_.needs()[m.need], fs));
        // Compared by magnitude because the values are signed: -3 outranks 2.
        if (!largestOffset || std::fabs(m.offsetKHz) > std::fabs(largestOffset->offsetKHz))
            largestOffset = &m;
        if (!largestPull || std::fabs(m.pullPpm) > std::fabs(largestPull->pullPpm))
            largestPull = &m;
    }
    // The first match sets both pointers, so this one test covers both; without matches the texts
    // stay empty.
    if (largestOffset) {
        keepWider(widest[offsetColumn], counts[offsetColumn],
                  finder_.matchTexts(*largestOffset, fs)[offsetColumn]);
        keepWider(widest[pullColumn], counts[pullColumn],
                  finder_.matchTexts(*largestPull, fs)[pullColumn]);
    }
    return widest;
}

void FinderRows::write(std::string& out, RowFormat format, bool header, const TFormatSettings& fs,
                       const std::function<void(std::string&)>& drain) const {
    const RowWriter writer(format, columns(), {}, fs.separator());
    writer.header(out, header);
    std::vector<std::string_view> views;
    for (std::size_t r = 0; r < size(); ++r) {
        const std::vector<std::string> texts = cells(r, fs);
        // The views point into texts, so the row must be written before this pass ends.
        views.assign(texts.begin(), texts.end());
        writer.row(out, views);
        // Tested only after a whole row, so a drain never splits one. What remains below the limit
        // at the end stays in out for the caller to write.
        if (drain && out.size() >= kDrainAt) drain(out);
    }
}

}  // namespace xtal
