// The lines of the finder's own files, crystal boxes and channel lists: every line to the end
// of the file (an empty line ends nothing), UTF-8 with or without a byte-order mark, LF or
// CR LF. The plan's crystal list keeps its own reader and rules (batch/crystal_list.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "errors.h"

namespace xtal {

// A line of a finder file that is none of what the file may hold, or a file that holds
// nothing to answer. The message names the text at fault; lineNo is the line (from 1), 0
// when the file as a whole is at fault.
class FinderFileError : public Error {
public:
    FinderFileError(int64_t line, const std::string& message) : Error(message), lineNo(line) {}
    int64_t lineNo;
};

// What the error box and the command line say: "box.txt:3: '12,x5' is not a crystal
// frequency", or "list.txt: the list holds no channel" for the file as a whole.
std::string finderFileErrorText(std::string_view file, const FinderFileError& e);

// Reads a text file by these rules:
//  - LF or CR LF ends a line; a CR not followed by LF ends nothing and is dropped; the last
//    line needs no line end; empty lines are lines like any other;
//  - a Ctrl-Z (26) ends the file, as in the crystal list (the text before it on its line
//    still counts as a line);
//  - a UTF-8 byte-order mark at the start is dropped; a line that is not UTF-8 is read as
//    Windows-1252, so every byte stays a character;
//  - lines may be of any length short of the limit (256 MiB for a file, 1 MiB for a stream),
//    a longer one ends the read with EFBIG ("I/O error 27"), as the crystal list's does.
// A file is opened read-only after the checks of a crystal list (a directory is refused with
// EInOutError 21, its message), any other file that is not a regular file with
// FinderFileError(0, "not a regular file but a FIFO") (a device, a block device, a socket),
// and read in large blocks, at most the size it had when it was opened.
class TextLines {
public:
    explicit TextLines(const std::string& path);
    // A pipe, FIFO, socket or terminal, read to its end (the command line's FIFOs); a
    // directory is refused as above, any other device as not a regular file.
    static TextLines openStream(const std::string& path);
    // An open descriptor, left open at the end (standard input); `name` stands for it.
    static TextLines fromDescriptor(int fd, const std::string& name);
    // Bytes held in memory (tests, fuzzing); they must outlive the reader.
    static TextLines fromBytes(std::string_view bytes);

    TextLines(TextLines&& other) noexcept;
    TextLines& operator=(TextLines&& other) noexcept;
    TextLines(const TextLines&) = delete;
    TextLines& operator=(const TextLines&) = delete;
    ~TextLines();

    // The next line as UTF-8 text into `line` (its capacity is reused); false at the end,
    // `line` left empty. Throws EInOutError when a read fails or a line is too long.
    bool next(std::string& line);
    // The number of the line read last (from 1); 0 before the first.
    int64_t lineNo() const { return lineNo_; }

    void setMaxLineText(std::size_t bytes) { maxLineText_ = bytes; }
    // A flag that calls the read off (it must outlive the reads, or be reset to none): every
    // block read first looks at it and throws Cancelled (cancel_check.h) once it is set, so
    // that even a line of hundreds of megabytes stops within a block.
    void setCancel(const std::atomic<bool>* flag) { cancel_ = flag; }
    const std::atomic<bool>* cancelFlag() const { return cancel_; }

    static constexpr std::size_t kBlockSize = 64 * 1024;
    static constexpr std::size_t kMaxLineText = std::size_t{256} << 20;
    static constexpr std::size_t kMaxStreamLineText = std::size_t{1} << 20;

private:
    TextLines() = default;
    bool fill();
    void close() noexcept;

    int fd_ = -1;
    bool ownsFd_ = true;
    std::string path_;
    std::unique_ptr<char[]> block_;
    const char* data_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    uint64_t remaining_ = 0;
    std::size_t maxLineText_ = kMaxLineText;
    int64_t lineNo_ = 0;
    bool ended_ = false;
    const std::atomic<bool>* cancel_ = nullptr;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF).
bool isUtf8(std::string_view bytes);

// The blanks between the parts of a line in the finder's files: space and tab.
inline bool isLineBlank(char c) {
    return c == ' ' || c == '\t';
}
// The text without the blanks around it.
std::string_view trimBlanks(std::string_view text);

}  // namespace xtal
