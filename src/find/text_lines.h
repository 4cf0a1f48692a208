// The lines of the finder's own files, crystal boxes and channel lists: every line to the end
// of the file (an empty line ends nothing), UTF-8 with or without a byte-order mark, LF or
// CR LF. The plan's crystal list is read by the same reader with its own rules
// (batch/crystal_list.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "errors.h"
#include "line_reader.h"
#include "utf8.h"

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

// Throws the FinderFileError that refuses a file that is neither a regular file nor a
// directory: "not a regular file but a FIFO" (a device, a block device, a socket).
void refuseFinderFileKind(unsigned mode);

// The rules of the finder's files: UTF-8 with or without a byte-order mark (a line that is
// not UTF-8 reads as Windows-1252, so every byte stays a character), every line to the end of
// the file, empty lines included; a file that is no regular file refused by its kind, and of
// streams only a terminal among the devices.
inline constexpr LinePolicy kFinderTextPolicy{.code = LineCode::Utf8,
                                              .endAtEmptyLine = false,
                                              .refuseFileKind = refuseFinderFileKind,
                                              .streamMayBeDevice = false};

// Reads a finder file by the line reader's rules (line_reader.h: LF or CR LF, a lone CR
// dropped, a Ctrl-Z ends the file, lines up to 256 MiB for a file and 1 MiB for a stream)
// and kFinderTextPolicy. A directory is refused with EInOutError 21, as a crystal list is.
class TextLines : private LineReader {
public:
    explicit TextLines(const std::string& path) : LineReader(path, kFinderTextPolicy) {}
    // A pipe, FIFO, socket or terminal, read to its end (the command line's FIFOs); a
    // directory is refused as above, any other device as not a regular file.
    static TextLines openStream(const std::string& path) {
        return TextLines(LineReader::openStream(path, kFinderTextPolicy));
    }
    // An open descriptor, left open at the end (standard input); `name` stands for it.
    static TextLines fromDescriptor(int fd, const std::string& name) {
        return TextLines(LineReader::fromDescriptor(fd, name, kFinderTextPolicy));
    }
    // Bytes held in memory (tests, fuzzing); they must outlive the reader.
    static TextLines fromBytes(std::string_view bytes) {
        return TextLines(LineReader::fromBytes(bytes, kFinderTextPolicy));
    }

    // The next line as UTF-8 text into `line` (its capacity is reused); false at the end,
    // `line` left empty and the file closed. Throws EInOutError when a read fails or a line
    // is too long.
    bool next(std::string& line);
    // The number of the line read last (from 1); 0 before the first.
    using LineReader::lineNo;
    using LineReader::setMaxLineText;

    // A flag that calls the read off (it must outlive the reads, or be reset to none): every
    // block read first looks at it and throws Cancelled (cancel_check.h) once it is set, so
    // that even a line of hundreds of megabytes stops within a block.
    void setCancel(const std::atomic<bool>* flag);
    const std::atomic<bool>* cancelFlag() const { return cancel_; }

    using LineReader::kBlockSize;
    static constexpr std::size_t kMaxLineText = kFinderTextPolicy.maxLineText;
    static constexpr std::size_t kMaxStreamLineText = kFinderTextPolicy.maxStreamLineText;

private:
    explicit TextLines(LineReader&& reader) : LineReader(std::move(reader)) {}

    const std::atomic<bool>* cancel_ = nullptr;
};

// The blanks between the parts of a line in the finder's files: space and tab.
inline bool isLineBlank(char c) {
    return c == ' ' || c == '\t';
}
// The text without the blanks around it.
std::string_view trimBlanks(std::string_view text);

}  // namespace xtal
