// Reading a radio's channels: CHIRP's CSV through libcsv, or plain lines.
#include "channel_list.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <optional>

#include "cancel_check.h"
#include "crystal_box.h"
#include "errors.h"
#include "fp_env.h"

namespace xtal {

namespace {

// The columns of CHIRP's export that the finder reads, by their header names.
enum Column { kName, kFrequency, kDuplex, kOffset, kColumns };
constexpr std::array<std::string_view, kColumns> kColumnNames = {"name", "frequency", "duplex",
                                                                 "offset"};

bool equalsIgnoringCase(std::string_view a, std::string_view lower) {
    if (a.size() != lower.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

std::optional<Column> columnNamed(std::string_view name) {
    for (std::size_t i = 0; i < kColumns; ++i) {
        if (equalsIgnoringCase(name, kColumnNames[i])) return static_cast<Column>(i);
    }
    return std::nullopt;
}

// A name or label goes into tab-separated rows: its tabs and line ends read as blanks.
std::string cellText(std::string_view text) {
    std::string out(trimBlanks(text));
    for (char& c : out) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

[[noreturn]] void badLine(int64_t lineNo, const std::string& message) {
    throw FinderFileError(lineNo, message);
}

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('\'');
    out.append(text);
    out.push_back('\'');
    return out;
}

// A channel's frequency, refused at or below 0 MHz (no radio listens there) and below 1 Hz.
void checkChannelFrequency(double mhz, int64_t lineNo, std::string_view shown) {
    if (!(mhz > 0)) badLine(lineNo, quoted(shown) + " is not a channel above 0 MHz");
    if (!(mhz >= kLeastFinderMHz)) badLine(lineNo, quoted(shown) + " is a channel below 1 Hz");
}

double channelFrequency(std::string_view text, const TFormatSettings& fs, int64_t lineNo,
                        std::string_view shown, const char* notANumber) {
    double mhz = 0;
    try {
        mhz = readDouble(text, fs);
    } catch (const EOverflow& e) {
        badLine(lineNo, e.message());
    } catch (const EConvertError&) {
        badLine(lineNo, quoted(shown) + notANumber);
    }
    checkChannelFrequency(mhz, lineNo, shown);
    return mhz;
}

FinderChannel withShift(double receive, double shift, std::string name, int64_t lineNo) {
    try {
        FinderChannel c = shiftedChannel(receive, shift, std::move(name));
        c.lineNo = lineNo;
        return c;
    } catch (const EOverflow& e) {
        badLine(lineNo, e.message());
    }
}

// ---- Plain lines --------------------------------------------------------------------------

std::string_view firstWord(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && !isLineBlank(s[i])) ++i;
    return s.substr(0, i);
}

// A frequency of a plain line, its unit after it or not ("145.6", "145.600 MHz", "-600kHz"),
// at the start of a trimmed text. Nothing when the text does not start with one.
struct PlainNumber {
    Extended mhz = 0;      // extended; storeDouble when kept
    std::string_view number;  // the number's own characters
    std::string_view rest;    // after it and its unit, trimmed
};
std::optional<PlainNumber> plainNumber(std::string_view text, const TFormatSettings& fs) {
    const FrequencyText f = readFrequencyText(text, fs.separator());
    if (f.number.empty() || f.attachedTail) return std::nullopt;
    Extended value = 0;
    if (!TryStrToFloat(f.number, value, fs)) return std::nullopt;
    ExtendedScope scope;
    return PlainNumber{inMHz(value, f.exponent), f.number, trimBlanks(f.rest)};
}

double storedMHz(Extended mhz, int64_t lineNo) {
    try {
        return storeDouble(mhz);
    } catch (const EOverflow& e) {
        badLine(lineNo, e.message());
    }
}

// FREQ [SHIFT] [NAME]: the shift is a signed number right after the channel, each with a unit
// or not. Every other number is refused rather than read as part of the name: "145.6 0.6"
// (a shift without its sign) and "145.6 TOWN -0.6" (a shift after the name) would otherwise
// become simplex channels. A word counts as a number when it reads as one by the number
// rules with the user's separator, a unit attached or not ("3", "-0.6", "1e3", "600kHz").
std::optional<FinderChannel> plainChannel(std::string_view line, int64_t lineNo,
                                          const TFormatSettings& fs) {
    const std::string_view t = trimBlanks(line);
    if (t.empty() || t.front() == '#') return std::nullopt;
    const std::optional<PlainNumber> freq = plainNumber(t, fs);
    if (!freq) {
        // A channel beyond a double says so, as the number rules do.
        channelFrequency(firstWord(t), fs, lineNo, t, " is not a channel");
        badLine(lineNo, quoted(t) + " is not a channel");
    }
    const double receive = storedMHz(freq->mhz, lineNo);
    checkChannelFrequency(receive, lineNo, t);
    std::string_view rest = freq->rest;
    double shift = 0;
    const std::string_view word = firstWord(rest);
    if (const std::optional<PlainNumber> n = plainNumber(rest, fs)) {
        if (word.front() != '+' && word.front() != '-') {
            const std::string number(n->number);
            badLine(lineNo, quoted(number) + " needs a sign: +" + number + " or -" + number);
        }
        shift = storedMHz(n->mhz, lineNo);
        rest = n->rest;
    } else if (word.size() >= 2 && (word[0] == '+' || word[0] == '-') &&
               ((word[1] >= '0' && word[1] <= '9') || word.substr(1).starts_with(fs.separator()))) {
        badLine(lineNo, quoted(t) + " is not a channel");  // a shift, mistyped
    }
    for (std::string_view name = rest; !name.empty(); name = trimBlanks(name)) {
        const std::string_view w = firstWord(name);
        if (plainNumber(w, fs))
            badLine(lineNo, quoted(w) +
                                " is a number in the name: a line is FREQ [SHIFT] [NAME], the "
                                "shift right after the channel and no number in the name");
        name.remove_prefix(w.size());
    }
    return withShift(receive, shift, cellText(rest), lineNo);
}

// ---- CHIRP's CSV --------------------------------------------------------------------------

// libcsv calls back per field and per row end. The callbacks only note what they get (no
// exception may pass through the C library); the rows are read once csv_parse returns.
class CsvRows {
public:
    CsvRows() { csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI); }
    ~CsvRows() { csv_free(&parser_); }
    CsvRows(const CsvRows&) = delete;
    CsvRows& operator=(const CsvRows&) = delete;

    // Keeps the fields at these indices (the header's columns); all fields while `header`.
    std::array<long, kColumns> index{-1, -1, -1, -1};
    bool header = true;

    // Looked at between the pieces of a long line (TextLines::setCancel); none: never.
    const std::atomic<bool>* cancel = nullptr;

    // Feeds one line and its line end. False when it is no CSV or memory ran out. Throws
    // Cancelled when `cancel` is set.
    bool feed(std::string_view line) {
        rowDone_ = false;
        // libcsv grows a field's buffer by a fixed step, which makes a field of hundreds of
        // megabytes cost its size squared in copies. Fed in pieces with the step set to the
        // buffer's size before each, the buffer doubles instead.
        while (!line.empty()) {
            CancelCheck(cancel).now();
            const std::string_view piece = line.substr(0, kPiece);
            csv_set_blk_size(&parser_, std::max(kPiece, csv_get_buffer_size(&parser_)));
            if (csv_parse(&parser_, piece.data(), piece.size(), onField, onRow, this) !=
                piece.size())
                return false;
            line.remove_prefix(piece.size());
        }
        if (csv_parse(&parser_, "\n", 1, onField, onRow, this) != 1) return false;
        return !failed_;
    }
    // Ends the input; false when a quoted field was left open.
    bool finish() { return csv_fini(&parser_, onField, onRow, this) == 0 && !failed_; }

    bool rowDone() const { return rowDone_; }
    // The row just ended: the kept fields (empty when the row had none there), and in header
    // mode every field's text.
    const std::array<std::string, kColumns>& values() const { return values_; }
    const std::vector<std::string>& names() const { return names_; }
    std::size_t fieldCount() const { return fieldCount_; }
    void nextRow() {
        for (std::string& v : values_) v.clear();
        names_.clear();
        field_ = 0;
        fieldCount_ = 0;
        rowDone_ = false;
    }

private:
    static constexpr std::size_t kPiece = 64 * 1024;

    static void onField(void* s, std::size_t len, void* data) noexcept {
        auto* self = static_cast<CsvRows*>(data);
        const std::string_view text(s ? static_cast<const char*>(s) : "", s ? len : 0);
        try {
            if (self->header) {
                // A header of thousands of columns is no CHIRP header: keep a few names.
                if (self->names_.size() < 64) self->names_.emplace_back(text);
            } else {
                for (std::size_t c = 0; c < kColumns; ++c) {
                    if (self->index[c] == static_cast<long>(self->field_))
                        self->values_[c].assign(text);
                }
            }
        } catch (...) {
            self->failed_ = true;
        }
        ++self->field_;
        ++self->fieldCount_;
    }
    static void onRow(int, void* data) noexcept {
        auto* self = static_cast<CsvRows*>(data);
        self->rowDone_ = true;
        self->field_ = 0;
    }

    csv_parser parser_{};
    std::array<std::string, kColumns> values_;
    std::vector<std::string> names_;
    std::size_t field_ = 0;
    std::size_t fieldCount_ = 0;
    bool rowDone_ = false;
    bool failed_ = false;
};

std::optional<Column> knownColumn(std::string_view name) {
    if (equalsIgnoringCase(trimBlanks(name), "location")) return kColumns;  // known, not read
    return columnNamed(trimBlanks(name));
}

std::optional<FinderChannel> chirpChannel(const std::array<std::string, kColumns>& v,
                                          int64_t lineNo) {
    static const TFormatSettings kFullStop;  // CHIRP writes its numbers so in every locale
    const std::string_view freqText = trimBlanks(v[kFrequency]);
    const std::string_view duplex = trimBlanks(v[kDuplex]);
    const std::string_view offsetText = trimBlanks(v[kOffset]);
    const std::string_view nameText = v[kName];
    // A row with nothing in the columns read (a blank line) holds no channel.
    if (freqText.empty() && duplex.empty() && offsetText.empty() && trimBlanks(nameText).empty())
        return std::nullopt;
    const double receive =
        channelFrequency(freqText, kFullStop, lineNo, freqText, " is not a channel frequency");
    auto offset = [&] {
        try {
            return readDouble(offsetText, kFullStop);
        } catch (const EOverflow& e) {
            badLine(lineNo, e.message());
        } catch (const EConvertError&) {
            badLine(lineNo, "Offset " + quoted(offsetText) + " is not a number of MHz");
        }
    };
    std::string name = cellText(nameText);
    if (duplex.empty()) return withShift(receive, 0, std::move(name), lineNo);
    if (duplex == "+") return withShift(receive, offset(), std::move(name), lineNo);
    if (duplex == "-") return withShift(receive, -offset(), std::move(name), lineNo);
    if (equalsIgnoringCase(duplex, "split")) {
        FinderChannel c = withShift(receive, 0, std::move(name), lineNo);
        c.transmit = offset();
        return c;
    }
    if (equalsIgnoringCase(duplex, "off")) {
        FinderChannel c = withShift(receive, 0, std::move(name), lineNo);
        c.transmits = false;
        return c;
    }
    badLine(lineNo, "Duplex " + quoted(duplex) + " is not +, -, split, off or empty");
}

// The header is checked before any row, so that no row is read by a header that misleads:
// a repeated column (which one holds the channel?), an Offset that no Duplex puts to use, a
// Duplex whose offset is nowhere.
void checkChirpHeader(const std::vector<std::string>& names, std::array<long, kColumns>& index) {
    static constexpr std::array<std::string_view, kColumns> kShown = {"Name", "Frequency", "Duplex",
                                                                      "Offset"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::optional<Column> c = columnNamed(trimBlanks(names[i]));
        if (!c) continue;
        if (index[*c] >= 0)
            badLine(1, "the CHIRP header has the " + std::string(kShown[*c]) + " column twice");
        index[*c] = static_cast<long>(i);
    }
    if (index[kFrequency] < 0) badLine(1, "the CHIRP header has no Frequency column");
    if (index[kOffset] >= 0 && index[kDuplex] < 0)
        badLine(1, "the CHIRP header has an Offset column but no Duplex column");
    if (index[kDuplex] >= 0 && index[kOffset] < 0)
        badLine(1, "the CHIRP header has a Duplex column but no Offset column");
}

void readChirp(TextLines& lines, std::string_view headerLine, std::vector<FinderChannel>& out) {
    CsvRows rows;
    rows.cancel = lines.cancelFlag();
    if (!rows.feed(headerLine) || !rows.rowDone()) badLine(1, quoted(headerLine) + " is not CSV");
    checkChirpHeader(rows.names(), rows.index);
    rows.header = false;
    rows.nextRow();

    std::string line;
    bool midRow = false;  // a quoted field goes on over the line end
    int64_t rowStart = 0;
    while (lines.next(line)) {
        if (!midRow) {
            if (trimBlanks(line).empty()) continue;
            rowStart = lines.lineNo();
        }
        if (!rows.feed(line)) badLine(lines.lineNo(), quoted(trimBlanks(line)) + " is not CSV");
        midRow = !rows.rowDone();
        if (midRow) continue;
        if (std::optional<FinderChannel> c = chirpChannel(rows.values(), rowStart))
            out.push_back(std::move(*c));
        rows.nextRow();
    }
    // Every line fed ends a row unless a quoted field is still open at its end.
    if (!rows.finish() || midRow)
        badLine(rowStart, "a quoted field opened on this line is not closed");
}

}  // namespace

bool isChirpHeader(std::string_view line) {
    CsvRows rows;
    if (!rows.feed(line) || !rows.rowDone() || rows.fieldCount() < 2) return false;
    int known = 0;
    for (const std::string& name : rows.names()) {
        if (knownColumn(name)) ++known;
    }
    return known >= 2;
}

std::vector<FinderChannel> readChannelList(TextLines& lines, const TFormatSettings& fs) {
    std::vector<FinderChannel> out;
    std::string line;
    if (lines.next(line)) {
        if (isChirpHeader(line)) {
            readChirp(lines, line, out);
        } else {
            do {
                if (std::optional<FinderChannel> c = plainChannel(line, lines.lineNo(), fs))
                    out.push_back(std::move(*c));
            } while (lines.next(line));
        }
    }
    if (out.empty()) throw FinderFileError(0, "the list holds no channel");
    return out;
}

}  // namespace xtal
