// The crystal list file: its reader (the line reader with the list's rules) and the list run.
//
// Data flow of a run:
//   file bytes -> CrystalListReader (64 KiB blocks, line rules, Windows-1252 -> UTF-8)
//              -> one line = the crystal text -> calculateSingle (calc/) -> table row
//              -> ListRunState (what the window's crystal and result fields show)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "errors.h"
#include "freq_plan.h"
#include "line_reader.h"
#include "number_text.h"
#include "results_table.h"

namespace xtal {

// The crystal list's rules: Windows-1252, the list ending at the first line of length 0
// (or a Ctrl-Z, or the end of the file); no byte-order mark is recognised.
inline constexpr LinePolicy kCrystalListPolicy{};

// Reads a crystal list by the line reader's rules (line_reader.h) and kCrystalListPolicy.
class CrystalListReader : public LineReader {
public:
    // Opens the file read-only; throws EInOutError (fileError) when it cannot, and refuses
    // a directory (21) and any file that is not a regular file (kNotRegularFileError)
    // without blocking on it.
    explicit CrystalListReader(const std::string& path) : LineReader(path, kCrystalListPolicy) {}

    // A list held in memory (tests, fuzzing); the bytes must outlive the reader.
    static CrystalListReader fromBytes(std::string_view bytes) {
        return CrystalListReader(LineReader::fromBytes(bytes, kCrystalListPolicy));
    }

    // A list read as a stream, for the command line (LineReader::openStream): lines of at
    // most kMaxStreamLineText bytes; a directory (21) and a block device
    // (kNotRegularFileError) are refused.
    static CrystalListReader openStream(const std::string& path) {
        return CrystalListReader(LineReader::openStream(path, kCrystalListPolicy));
    }
    static CrystalListReader fromDescriptor(int fd, const std::string& name) {
        return CrystalListReader(LineReader::fromDescriptor(fd, name, kCrystalListPolicy));
    }

    // The next line as text (UTF-8 from Windows-1252), into `line` (its capacity is
    // reused). Returns false at the end of the list, leaving `line` empty. Throws
    // EInOutError when a read fails.
    bool nextLine(std::string& line) { return next(line, true); }

    // The same, the line's bytes as they stand in the file (CRs that were dropped are not
    // part of it).
    bool nextRawLine(std::string& line) { return next(line, false); }

    // Called before each read of a stream, a read that may wait for its writer for as long
    // as the writer likes: a front end writes out what it has first, so the rows of the
    // lines already read never wait behind a slow or stalled producer. What it throws
    // leaves nextLine.
    void setBeforeStreamRead(std::function<void()> fn) {
        if (isStream()) setBeforeRead(std::move(fn));
    }

    static constexpr std::size_t kMaxLineText = kCrystalListPolicy.maxLineText;
    static constexpr std::size_t kMaxStreamLineText = kCrystalListPolicy.maxStreamLineText;

private:
    explicit CrystalListReader(LineReader&& reader) : LineReader(std::move(reader)) {}
};

// ---- The run -------------------------------------------------------------------------

// The controls' values a run uses for every line (Edit3, Edit4, ComboBox1, ComboBox2).
struct ListRunSettings {
    std::string lower = "430";
    std::string upper = "450";
    std::string multiplier = "12";
    int32_t comboNo = -1;
};

// What the window's fields show during and after a run. `crystal` and `fields` are in/out:
// preload them with what the fields show before the run; the run changes them only as the
// window would (so after a run with no line they are unchanged).
struct ListRunState {
    std::string crystal;                // Edit1: the last line run, or the failing line
    std::array<std::string, 5> fields;  // Edit2, Edit5..Edit8: the last line's results
    bool anyLineRun = false;            // `crystal` holds a line of this run
    bool anyResults = false;            // `fields` hold results of this run
    int64_t lineNo = 0;                 // number (from 1) of the line in `crystal`, 0: none
    int64_t rowsAppended = 0;           // rows this run added to the table
    // When the list ended at an empty line: its number, and how many bytes of the input
    // follow it unread, where the input's size tells (CrystalListReader::bytesAfterEnd).
    int64_t emptyLineNo = 0;
    std::optional<uint64_t> bytesAfterEnd;
};

// Called after each row a line appended, with the row's number. The callback may read the
// row (table.cell) and may empty the table (a streaming front end that keeps memory flat);
// the run only ever appends at the table's cursor.
using RowAppendedFn = std::function<void(ResultsTable& table, int32_t row)>;

// "Calculate from file" without the window: opens the list, runs calculateSingle for each
// line with the settings and appends at the table's cursor, below the rows already there.
// Errors leave the function unhandled, the state as the window must show it: EInOutError
// (open, read), EConvertError / EOverflow (a line, or a setting that is not a number).
// Rows of earlier lines stay; the file is closed in every case.
void runCrystalList(const std::string& path, const ListRunSettings& settings, ResultsTable& table,
                    ListRunState& state, const TFormatSettings& fs = FormatSettings,
                    const RowAppendedFn& onRowAppended = {});

// The same over a reader already opened (a memory list, for tests, fuzzing, benchmarks).
void runCrystalList(CrystalListReader& reader, const ListRunSettings& settings, ResultsTable& table,
                    ListRunState& state, const TFormatSettings& fs = FormatSettings,
                    const RowAppendedFn& onRowAppended = {});

}  // namespace xtal
