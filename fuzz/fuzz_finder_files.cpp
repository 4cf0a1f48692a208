// Fuzzes the finder's file readers on arbitrary bytes: the lines of its files, a channel list
// (CHIRP's CSV through libcsv, or plain lines) and a crystal box searched for the channels
// read, checking what every reader promises whatever the input.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channel_list.h"
#include "crystal_finder.h"
#include "errors.h"
#include "finder_rows.h"
#include "finder_search.h"
#include "text_lines.h"

namespace {

// Small enough that fuzzed inputs reach it, so the too-long-line path is exercised.
constexpr std::size_t kLineLimit = 300;

void check(bool ok) {
    if (!ok) std::abort();
}

bool holdsLineBreaks(std::string_view s) {
    return s.find_first_of("\t\r\n") != std::string_view::npos;
}

// The line count by the plainest reading of the rules: LF ends a line, a Ctrl-Z ends the
// text, the last line needs no end.
int64_t modelLineCount(std::string_view in) {
    in = in.substr(0, in.find('\x1A'));
    int64_t n = 0;
    std::size_t at = 0;
    while (at < in.size()) {
        const std::size_t lf = in.find('\n', at);
        ++n;
        if (lf == std::string_view::npos) break;
        at = lf + 1;
    }
    return n;
}

// Every line, as UTF-8 without line ends; as many as the model counts (unless one is too
// long, which ends the read with EFBIG).
int64_t checkLines(std::string_view in) {
    auto lines = xtal::TextLines::fromBytes(in);
    lines.setMaxLineText(kLineLimit);
    std::string line;
    int64_t n = 0;
    try {
        while (lines.next(line)) {
            ++n;
            check(lines.lineNo() == n);
            check(line.find_first_of("\r\n") == std::string::npos);
            check(xtal::isUtf8(line));
        }
        check(line.empty() && !lines.next(line));
        check(n == modelLineCount(in));
    } catch (const xtal::EInOutError& e) {
        check(e.ErrorCode == 27);
    }
    return n;
}

std::vector<xtal::FinderChannel> checkChannels(std::string_view in, int64_t lineCount,
                                               const xtal::TFormatSettings& fs) {
    auto lines = xtal::TextLines::fromBytes(in);
    lines.setMaxLineText(kLineLimit);
    try {
        std::vector<xtal::FinderChannel> channels = xtal::readChannelList(lines, fs);
        check(!channels.empty());
        int64_t last = 0;
        for (const xtal::FinderChannel& c : channels) {
            check(c.receive > 0 && std::isfinite(c.receive) && std::isfinite(c.transmit));
            check(c.lineNo > last && c.lineNo <= lineCount);  // in the list's order
            last = c.lineNo;
            check(!holdsLineBreaks(c.name) && xtal::isUtf8(c.name));
        }
        return channels;
    } catch (const xtal::FinderFileError& e) {
        check(e.lineNo >= 0 && e.lineNo <= lineCount + 1);
        check(!e.message().empty());
    } catch (const xtal::EInOutError& e) {
        check(e.ErrorCode == 27);
    }
    return {};
}

// The box searched for the channels read (or one channel): every match within the tolerance,
// grouped by channel, and every text written without an infinity or a broken row.
void checkBox(std::string_view in, std::vector<xtal::FinderChannel> channels,
              const xtal::TFormatSettings& fs) {
    xtal::FinderSettings s;
    s.target = 145.5;
    s.multipliers = {1, 3, 9, 12, 36};
    s.tolerancePpm = 100000;
    if (channels.size() > 8) channels.resize(8);
    s.channels = std::move(channels);
    std::optional<xtal::CrystalFinder> finder;
    try {
        finder.emplace(s);
    } catch (const xtal::Error&) {
        return;  // a channel whose needs overflow
    }
    auto box = xtal::TextLines::fromBytes(in);
    box.setMaxLineText(kLineLimit);
    const std::atomic<bool> go{false};
    xtal::FinderOutcome out;
    try {
        xtal::searchCrystalBox(*finder, box, fs, go, out);
    } catch (const xtal::FinderFileError& e) {
        check(e.lineNo >= 1 && finder->matchCount() == 0 && finder->keptCrystals() == 0);
        return;
    } catch (const xtal::EInOutError& e) {
        check(e.ErrorCode == 27);
        return;
    }
    check(finder->keptTextBytes() <= 3 * in.size() + 64 * finder->keptCrystals());
    std::size_t channel = 0;
    for (const xtal::CrystalMatch& m : out.matches) {
        const xtal::CrystalNeed& need = finder->needs()[m.need];
        check(need.channel >= channel);
        channel = need.channel;
        check(std::fabs(m.pullPpm) <= s.tolerancePpm && std::isfinite(m.offsetKHz));
        check(!holdsLineBreaks(finder->crystalLabel(m)) &&
              !holdsLineBreaks(finder->crystalText(m)));
    }
    // Numbers are digits, signs, the separator and an exponent: never "inf" or "nan".
    const xtal::FinderRows table(*finder, out.matches);
    for (std::size_t r = 0; r < table.size(); ++r) {
        const std::vector<std::string> cells = table.cells(r, fs);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (table.columns()[c].number)
                check(cells[c].find_first_of("iInN") == std::string::npos);
        }
    }
    std::string written;
    table.write(written, xtal::RowFormat::Tsv, true, fs);
    std::size_t rows = 0;
    for (const char c : written) rows += c == '\n';
    check(rows == out.matches.size() + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    xtal::TFormatSettings fs;
    // The first byte picks the separator, so both kinds of list are reached.
    fs.setDecimalSeparator(size > 0 && (data[0] & 1) ? U',' : U'.');
    const int64_t lineCount = checkLines(in);
    checkBox(in, checkChannels(in, lineCount, fs), fs);
    return 0;
}
