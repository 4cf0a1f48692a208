// Fuzzes the crystal list reader and the list run on arbitrary bytes: line rules, text
// decoding, and rows kept when a line ends the run with an error.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "crystal_list.h"
#include "errors.h"
#include "results_table.h"

namespace {

using Lines = std::vector<std::string>;

constexpr char kCtrlZ = '\x1A';
// Small enough that fuzzed inputs reach it often, so the run's I/O error path is exercised.
constexpr std::size_t kRunLineLimit = 200;

[[noreturn]] void fail() {
    std::abort();
}

void check(bool ok) {
    if (!ok) fail();
}

// Reads every line one way or the other; the end, once reached, must stay the end.
Lines readAll(std::string_view bytes, bool decode) {
    auto r = xtal::CrystalListReader::fromBytes(bytes);
    Lines out;
    std::string line = "junk";  // must come back empty at the end
    while (decode ? r.nextLine(line) : r.nextRawLine(line)) {
        check(!line.empty());
        out.push_back(line);
        line = "junk";
    }
    check(line.empty() && r.atEnd());
    check(!r.nextRawLine(line) && line.empty());
    return out;
}

// The line rules, one byte at a time: the plainest way to say them.
Lines modelLines(std::string_view in) {
    Lines out;
    std::size_t i = 0;
    while (i < in.size() && in[i] != kCtrlZ) {
        std::string line;
        while (i < in.size() && in[i] != kCtrlZ) {
            const char c = in[i++];
            if (c == '\n') break;
            if (c == '\r') {
                if (i < in.size() && in[i] == '\n') {
                    ++i;
                    break;
                }
                continue;  // a lone CR ends nothing and is dropped
            }
            line += c;
        }
        if (line.empty()) break;
        out.push_back(std::move(line));
    }
    return out;
}

void checkRawLines(std::string_view in, const Lines& raw) {
    // No line holds a line end, a Ctrl-Z or any CR (a CR either ends a line with its LF or
    // is dropped).
    for (const auto& line : raw) {
        check(line.find_first_of(std::string_view("\n\r\x1A", 3)) == std::string::npos);
    }
    // Every yielded byte comes from the input, in order, and from before the first Ctrl-Z.
    const std::string_view list = in.substr(0, in.find(kCtrlZ));
    std::size_t at = 0;
    for (const auto& line : raw) {
        for (const char c : line) {
            while (at < list.size() && list[at] != c) ++at;
            check(at < list.size());
            ++at;
        }
    }
    check(raw == modelLines(in));
}

std::string notANumber(const std::string& text) {
    return "'" + text + "' is not a valid floating point value";
}

// Runs the list into a table that already holds one row, every value shown (each line that
// reads as a number adds a row), with a low line limit. Whatever ends the run, the rows of
// the lines before stay, in order, below the row that was there.
void checkRun(std::string_view in, const Lines& text) {
    xtal::TFormatSettings fs;
    fs.setDecimalSeparator(U'.');
    xtal::ResultsTable table;
    xtal::OpenUpStringGrid(table);
    table.RowCount = 1;
    xtal::AddRowToStringGrid(table, {"keep", "1", "2", "3", "4", "5"});
    xtal::ListRunSettings settings;
    settings.comboNo = 1;  // "Show all"
    xtal::ListRunState state;
    state.crystal = "before";

    auto reader = xtal::CrystalListReader::fromBytes(in);
    reader.setMaxLineText(kRunLineLimit);
    enum { None, Convert, Overflow, InOut } kind = None;
    std::string message;
    int code = 0;
    try {
        xtal::runCrystalList(reader, settings, table, state, fs);
    } catch (const xtal::EConvertError& e) {
        kind = Convert;
        message = e.message();
    } catch (const xtal::EOverflow& e) {
        kind = Overflow;
        message = e.message();
    } catch (const xtal::EInOutError& e) {
        kind = InOut;
        message = e.message();
        code = e.ErrorCode;
    }

    // Which line the run must have stopped at, and how.
    std::size_t stop = text.size();  // index of the line that ended the run, if any
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i].size() > kRunLineLimit) {
            stop = i;
            break;
        }
    }
    const std::size_t rows = static_cast<std::size_t>(state.rowsAppended);
    if (kind == InOut) {
        check(stop < text.size() && code == EFBIG && message == "I/O error 27");
        // The line too long to read never reaches the crystal field.
        check(state.lineNo == static_cast<int64_t>(stop) && rows == stop);
        check(state.crystal == (stop == 0 ? std::string("before") : text[stop - 1]));
    } else if (kind == None) {
        check(stop == text.size() && rows == text.size());
        check(state.lineNo == static_cast<int64_t>(text.size()));
        check(state.crystal == (text.empty() ? std::string("before") : text.back()));
    } else {
        // A line that is no number (or too large) ends the run at that line.
        check(state.lineNo >= 1 && static_cast<std::size_t>(state.lineNo) <= stop);
        const std::size_t failed = static_cast<std::size_t>(state.lineNo) - 1;
        check(rows == failed && state.crystal == text[failed]);
        check(kind == Overflow ? message == "Floating point overflow"
                               : message == notANumber(text[failed]));
    }

    check(table.RowCount == static_cast<int32_t>(2 + rows));
    check(table.cell(0, 1) == "keep" && table.cell(5, 1) == "5");
    for (std::size_t i = 0; i < rows; ++i) {
        check(table.cell(0, static_cast<int32_t>(2 + i)) == text[i]);
    }
    check(table.cell(0, table.RowCount).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const Lines raw = readAll(in, false);
    checkRawLines(in, raw);

    // The text of a line is its bytes through the code page, one line for one line.
    const Lines text = readAll(in, true);
    check(text.size() == raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) check(text[i] == xtal::cp1252ToUtf8(raw[i]));

    checkRun(in, text);
    return 0;
}
