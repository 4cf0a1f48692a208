// The crystal list file: its reader (line rules, code page, file errors) and the list run.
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
#include "number_text.h"
#include "results_table.h"

namespace xtal {

// ---- Code page -------------------------------------------------------------------------

// Appends the bytes as text: each byte is one Windows-1252 character, written as UTF-8.
// The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1
// control characters of the same value, so every byte has a character and stays visible.
void appendCp1252AsUtf8(std::string& out, std::string_view bytes);
std::string cp1252ToUtf8(std::string_view bytes);

// ---- Opening -------------------------------------------------------------------------

// The error a failed open or read becomes: ErrorCode and message by this table:
//   ENOENT, parent folder exists       -> 2 "The specified file was not found"
//   ENOENT with the folder missing,
//   ENOTDIR, empty name                -> 3 "Invalid file name - <path>"
//   EMFILE, ENFILE                     -> 4 "Too many open files"
//   EACCES, EPERM                      -> 5 "File access denied"
//   anything else                      -> errno, "I/O error <errno>"
EInOutError fileError(int err, const std::string& path);

// The number a file that is no regular file (FIFO, socket, character or block device such
// as /dev/zero or a terminal) is refused with: ESPIPE, "I/O error 29". Such a file is a
// stream that may never end or may block; Linux gives ESPIPE where an operation needs a
// real, seekable file, which is exactly what a crystal list must be. A directory is
// refused with EISDIR (21), the number reading one gives.
inline constexpr int kNotRegularFileError = 29;

// ---- Reader --------------------------------------------------------------------------

// Reads a crystal list by these line rules:
//  - LF or CR LF ends a line; a CR not followed by LF ends nothing and is dropped;
//  - the last line needs no line end; nothing is trimmed; lines may be of any length
//    short of kMaxLineText (a longer one ends the read with EFBIG, "I/O error 27", rather
//    than exhausting memory on, say, a sparse file of terabytes without a line end);
//  - the list ends at the end of the file, at the first Ctrl-Z (26) (the text before it on
//    its line still counts as a line), or at the first line of length 0 (a line of
//    blanks is not empty); nothing after the end is read;
//  - no byte-order mark is recognised.
// A file is read in large blocks, at most as many bytes as it held when it was opened (a
// file that grows meanwhile cannot keep a run going for ever). The file is closed when the
// reader is destroyed or close() is called.
class CrystalListReader {
public:
    // Opens the file read-only; throws EInOutError (fileError) when it cannot, and refuses
    // a directory (21) and any file that is not a regular file (kNotRegularFileError)
    // without blocking on it.
    explicit CrystalListReader(const std::string& path);

    // A list held in memory (tests, fuzzing); the bytes must outlive the reader.
    static CrystalListReader fromBytes(std::string_view bytes);

    // A list read as a stream, for the command line: a pipe, a FIFO, a terminal, standard
    // input. It is read up to the end of the list (no size taken at opening), with the same
    // line rules and lines of at most kMaxStreamLineText bytes, since a stream such as
    // /dev/zero may never bring a line end. openStream opens `path` (waiting for a FIFO's
    // writer, as any reader of a FIFO does) and refuses directories (21) and block devices
    // (kNotRegularFileError); fromDescriptor reads an open descriptor, left open at the end
    // (standard input), `name` standing for it in error messages.
    static CrystalListReader openStream(const std::string& path);
    static CrystalListReader fromDescriptor(int fd, const std::string& name);

    CrystalListReader(CrystalListReader&& other) noexcept;
    CrystalListReader& operator=(CrystalListReader&& other) noexcept;
    CrystalListReader(const CrystalListReader&) = delete;
    CrystalListReader& operator=(const CrystalListReader&) = delete;
    ~CrystalListReader();

    // The next line as text (UTF-8 from Windows-1252), into `line` (its capacity is
    // reused). Returns false at the end of the list, leaving `line` empty. Throws
    // EInOutError when a read fails.
    bool nextLine(std::string& line) { return next(line, true); }

    // The same, the line's bytes as they stand in the file (CRs that were dropped are not
    // part of it).
    bool nextRawLine(std::string& line) { return next(line, false); }

    // True once the end of the list was found.
    bool atEnd() const { return ended_; }

    // True when the list ended at an empty line (not at the end of the file or a Ctrl-Z).
    bool endedAtEmptyLine() const { return endedAtEmpty_; }

    // After the list ended at an empty line: reads on to the end of the input (the end of the
    // file or a Ctrl-Z) and counts the lines with text that the list leaves unread, so that
    // a front end can tell the user. Lines too long to read end the count. 0 otherwise.
    // (The crystal finder's box, not the plan's list run: that reads nothing past its end.)
    int64_t countUnreadLines();

    // After the end of the list, before close(): how many bytes of the input follow it,
    // known without reading them: exactly for a list in memory, from the size for a
    // regular file (also one given as a descriptor, such as standard input redirected from
    // a file). Nothing for a pipe, a FIFO or a terminal, whose rest only reading could tell.
    std::optional<uint64_t> bytesAfterEnd() const;

    // Called before each read of a stream, a read that may wait for its writer for as long
    // as the writer likes: a front end writes out what it has first, so the rows of the
    // lines already read never wait behind a slow or stalled producer. What it throws
    // leaves nextLine.
    void setBeforeStreamRead(std::function<void()> fn) { beforeStreamRead_ = std::move(fn); }

    // Closes the file now (the destructor does it otherwise). Lines are not read after.
    void close() noexcept;

    // Lowers (or raises) the line length limit, for tests and fuzzing.
    void setMaxLineText(std::size_t bytes) { maxLineText_ = bytes; }

    // The open file's descriptor, -1 when there is none (memory list or closed).
    int fd() const { return fd_; }

    static constexpr std::size_t kBlockSize = 64 * 1024;
    static constexpr std::size_t kMaxLineText = std::size_t{256} << 20;  // bytes of text
    static constexpr std::size_t kMaxStreamLineText = std::size_t{1} << 20;

private:
    CrystalListReader() = default;
    bool next(std::string& line, bool decode);
    bool fill();  // makes pos_ < end_ unless the input is exhausted

    int fd_ = -1;
    bool ownsFd_ = true;
    std::string path_;
    std::unique_ptr<char[]> block_;
    const char* data_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    uint64_t remaining_ = 0;  // bytes the file may still give (its size at opening)
    std::size_t maxLineText_ = kMaxLineText;
    bool ended_ = false;
    bool endedAtEmpty_ = false;
    bool stream_ = false;  // read until a read gives nothing; no size
    std::function<void()> beforeStreamRead_;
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
