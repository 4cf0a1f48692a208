// The one reader of text files by lines, under the plan's crystal list and the finder's
// boxes and channel lists alike: the descriptor, the 64 KiB blocks, the checks at opening,
// the line ends and Ctrl-Z. What differs between the two kinds of file is a LinePolicy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "errors.h"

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

// "I/O error <code>", the error of a read that cannot go on (EFBIG, EISDIR and the like).
EInOutError ioError(int code);

// The number a file that is no regular file (FIFO, socket, character or block device such
// as /dev/zero or a terminal) is refused with by default: ESPIPE, "I/O error 29". Such a
// file is a stream that may never end or may block; Linux gives ESPIPE where an operation
// needs a real, seekable file. A directory is always refused with EISDIR (21), the number
// reading one gives.
inline constexpr int kNotRegularFileError = 29;

// ---- The rules of a kind of file -------------------------------------------------------

// How the bytes of a line become text.
enum class LineCode {
    Cp1252,  // every byte one Windows-1252 character
    Utf8,    // UTF-8; a byte-order mark at the start is dropped, and a line that is not
             // UTF-8 is read as Windows-1252, so every byte stays a character
};

struct LinePolicy {
    LineCode code = LineCode::Cp1252;
    // True: the first line of length 0 ends the list (a line of blanks is not empty).
    // False: empty lines are lines like any other, and the input is read to its end.
    bool endAtEmptyLine = true;
    // Throws for a file that is neither a regular file nor a directory (`mode` as stat
    // gives it); none: EInOutError kNotRegularFileError.
    void (*refuseFileKind)(unsigned mode) = nullptr;
    // A stream opened by name may be a character device that is no terminal (/dev/zero:
    // the stream line limit ends it); false refuses one by refuseFileKind.
    bool streamMayBeDevice = true;
    // The longest line's text, in bytes, for a file and for a stream.
    std::size_t maxLineText = std::size_t{256} << 20;
    std::size_t maxStreamLineText = std::size_t{1} << 20;
};

// ---- The reader ----------------------------------------------------------------------

// Reads lines by these rules, whatever the policy:
//  - LF or CR LF ends a line; a CR not followed by LF ends nothing and is dropped;
//  - the last line needs no line end; nothing is trimmed; lines may be of any length
//    short of the policy's limit (a longer one ends the read with EFBIG, "I/O error 27",
//    rather than exhausting memory on, say, a sparse file of terabytes without a line end);
//  - the input ends at its end or at the first Ctrl-Z (26) (the text before it on its line
//    still counts as a line); nothing after the end is read.
// A file is read in large blocks, at most as many bytes as it held when it was opened (a
// file that grows meanwhile cannot keep a run going for ever). The file is closed when the
// reader is destroyed or close() is called.
class LineReader {
public:
    // Opens the file read-only; throws EInOutError (fileError) when it cannot, and refuses
    // a directory (21) and any file that is not a regular file (the policy's refusal)
    // without blocking on it.
    LineReader(const std::string& path, const LinePolicy& policy);

    // Bytes held in memory (tests, fuzzing); they must outlive the reader.
    static LineReader fromBytes(std::string_view bytes, const LinePolicy& policy);

    // A stream: a pipe, a FIFO, a terminal, standard input. It is read up to its end (no
    // size taken at opening), lines of at most the policy's stream limit, since a stream
    // such as /dev/zero may never bring a line end. openStream opens `path` (waiting for a
    // FIFO's writer, as any reader of a FIFO does) and refuses directories (21), block
    // devices and, by the policy, other devices; fromDescriptor reads an open descriptor,
    // left open at the end (standard input), `name` standing for it in error messages.
    static LineReader openStream(const std::string& path, const LinePolicy& policy);
    static LineReader fromDescriptor(int fd, const std::string& name, const LinePolicy& policy);

    LineReader(LineReader&& other) noexcept;
    LineReader& operator=(LineReader&& other) noexcept;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader();

    // The next line into `line` (its capacity is reused): as text (UTF-8 by the policy's
    // code page) when `decode`, else its bytes as they stand in the file (CRs that were
    // dropped are not part of it). Returns false at the end, leaving `line` empty. Throws
    // EInOutError when a read fails or a line is too long.
    bool next(std::string& line, bool decode = true);

    // The number of the line read last (from 1); 0 before the first.
    int64_t lineNo() const { return lineNo_; }

    // True once the end was found.
    bool atEnd() const { return ended_; }

    // True when the input ended at an empty line (not at its end or a Ctrl-Z).
    bool endedAtEmptyLine() const { return endedAtEmpty_; }

    // After the end, before close(): how many bytes of the input follow it, known without
    // reading them: exactly for bytes in memory, from the size for a regular file (also one
    // given as a descriptor, such as standard input redirected from a file). Nothing for a
    // pipe, a FIFO or a terminal, whose rest only reading could tell.
    std::optional<uint64_t> bytesAfterEnd() const;

    // Called before each block is read from the descriptor: a cancel flag looked at, output
    // written out before a stream's read waits. What it throws leaves next().
    void setBeforeRead(std::function<void()> fn) { beforeRead_ = std::move(fn); }

    // True for a stream (openStream, fromDescriptor).
    bool isStream() const { return stream_; }

    // Closes the file now (the destructor does it otherwise). Lines are not read after.
    void close() noexcept;

    // Lowers (or raises) the line length limit, for tests and fuzzing.
    void setMaxLineText(std::size_t bytes) { maxLineText_ = bytes; }

    // The open file's descriptor, -1 when there is none (bytes in memory, or closed).
    int fd() const { return fd_; }

    static constexpr std::size_t kBlockSize = 64 * 1024;

private:
    LineReader() = default;
    bool fill();  // makes pos_ < end_ unless the input is exhausted
    void toText(std::string& line) const;

    LinePolicy policy_;
    int fd_ = -1;
    bool ownsFd_ = true;
    std::string path_;
    std::unique_ptr<char[]> block_;
    const char* data_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    uint64_t remaining_ = 0;  // bytes the input may still give (a file's size at opening)
    std::size_t maxLineText_ = 0;
    int64_t lineNo_ = 0;
    bool ended_ = false;
    bool endedAtEmpty_ = false;
    bool stream_ = false;  // read until a read gives nothing; no size
    std::function<void()> beforeRead_;
};

}  // namespace xtal
