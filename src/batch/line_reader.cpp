// The line reader: opening, blocks, line ends, and the policy's code page and end.
#include "line_reader.h"

#include <cerrno>
#include <utility>

#include "platform_io.h"
#include "utf8.h"

namespace xtal {

namespace {

// The Unicode code points of Windows-1252's bytes 0x80..0x9F; the five bytes the code page
// leaves undefined keep their own value (C1 controls) so that no byte is ever lost.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

// UTF-8 of every byte 0x80..0xFF, worked out once at compile time.
struct Utf8Seq {
    char bytes[4];
    std::size_t len;
};

struct HighTable {
    Utf8Seq seq[128];
    constexpr HighTable() : seq{} {
        for (unsigned b = 0x80; b <= 0xFF; ++b) {
            Utf8Seq& s = seq[b - 0x80];
            s.len = encodeUtf8(b < 0xA0 ? kCp1252High[b - 0x80] : char32_t{b}, s.bytes);
        }
    }
};

constexpr HighTable kHigh;

// Bytes that end a line's text: LF, CR and Ctrl-Z.
constexpr unsigned char kCtrlZ = 26;
struct StopTable {
    bool stop[256];
    constexpr StopTable() : stop{} {
        stop[static_cast<unsigned char>('\n')] = true;
        stop[static_cast<unsigned char>('\r')] = true;
        stop[kCtrlZ] = true;
    }
};
constexpr StopTable kStop;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool parentFolderExists(const std::string& path) {
    if (path.empty()) return false;
    std::size_t end = path.size();
    while (end > 1 && io::isSeparator(path[end - 1])) --end;  // "dir/" names "dir"
    const std::size_t slash = path.find_last_of(io::kSeparators, end - 1);
    std::string parent;
    if (slash == std::string::npos) {
        parent = ".";
    } else if (slash == 0) {
        parent = "/";
    } else {
        parent = path.substr(0, slash);
    }
    io::FileStat st{};
    return io::statPath(parent, &st) == 0 && S_ISDIR(st.st_mode);
}

// Closes a descriptor unless released; used while the reader is being built.
class FdGuard {
public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

int openRetrying(const std::string& path, int flags) {
    if (path.empty()) throw fileError(ENOENT, path);  // open("") would blame the working folder
    int fd;
    do {
        fd = io::openFile(path, flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw fileError(errno, path);
    return fd;
}

[[noreturn]] void refuse(const LinePolicy& policy, mode_t mode) {
    if (policy.refuseFileKind) policy.refuseFileKind(mode);
    throw ioError(kNotRegularFileError);
}

// Refuses what cannot be a list before anything is read from it.
void checkFileKind(const LinePolicy& policy, mode_t mode) {
    if (S_ISDIR(mode)) throw ioError(EISDIR);
    if (!S_ISREG(mode)) refuse(policy, mode);
}

}  // namespace

void appendCp1252AsUtf8(std::string& out, std::string_view bytes) {
    // Two passes: the exact length first, so the text grows once and is written in place.
    std::size_t extra = 0;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80) extra += kHigh.seq[b - 0x80].len - 1u;
    }
    const std::size_t start = out.size();
    out.resize(start + bytes.size() + extra);
    char* w = out.data() + start;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            *w++ = ch;
        } else {
            const Utf8Seq& s = kHigh.seq[b - 0x80];
            for (std::size_t i = 0; i < s.len; ++i) *w++ = s.bytes[i];
        }
    }
}

std::string cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    appendCp1252AsUtf8(out, bytes);
    return out;
}

EInOutError ioError(int code) {
    return EInOutError(code, "I/O error " + std::to_string(code));
}

EInOutError fileError(int err, const std::string& path) {
    switch (err) {
        case ENOENT:
            // Linux says ENOENT for a missing file and for a missing folder on its path alike;
            // the folder the file would live in tells the two apart.
            if (parentFolderExists(path)) return EInOutError(2, "The specified file was not found");
            return EInOutError(3, "Invalid file name - " + path);
        case ENOTDIR:  // a file stands where the path needs a folder
            return EInOutError(3, "Invalid file name - " + path);
        case EMFILE:
        case ENFILE:
            return EInOutError(4, "Too many open files");
        case EACCES:
        case EPERM:
            return EInOutError(5, "File access denied");
        default:
            return ioError(err);
    }
}

LineReader::LineReader(const std::string& path, const LinePolicy& policy)
    : policy_(policy), path_(path), maxLineText_(policy.maxLineText) {
    if (path.empty()) throw fileError(ENOENT, path);

    // Look before opening: opening a device can have effects of its own (a tape rewinds,
    // a watchdog starts), and a FIFO without a writer would block an ordinary open.
    io::FileStat st{};
    if (io::statPath(path, &st) == 0) checkFileKind(policy, st.st_mode);

    // Read-only. Windows would also deny writers while the list is open; Linux has no
    // mandatory share modes, and a writer cannot make the run read beyond the size the
    // file had at opening (see fill()). O_NONBLOCK covers a FIFO put in the file's place
    // between the look and the open.
    FdGuard guard(openRetrying(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (io::statDescriptor(guard.get(), &st) != 0) throw fileError(errno, path);
    checkFileKind(policy, st.st_mode);
    if (io::blockOnReads(guard.get()) < 0) throw fileError(errno, path);

    remaining_ = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    block_ = std::make_unique_for_overwrite<char[]>(kBlockSize);
    data_ = block_.get();
    fd_ = guard.release();
}

LineReader LineReader::fromBytes(std::string_view bytes, const LinePolicy& policy) {
    LineReader r;
    r.policy_ = policy;
    r.maxLineText_ = policy.maxLineText;
    r.data_ = bytes.data();
    r.end_ = bytes.size();
    return r;
}

LineReader LineReader::fromDescriptor(int fd, const std::string& name, const LinePolicy& policy) {
    LineReader r;
    r.policy_ = policy;
    r.fd_ = fd;
    r.ownsFd_ = false;
    r.path_ = name;
    r.remaining_ = UINT64_MAX;  // a stream has no size: it ends when a read gives nothing
    r.stream_ = true;
    r.maxLineText_ = policy.maxStreamLineText;
    r.block_ = std::make_unique_for_overwrite<char[]>(kBlockSize);
    r.data_ = r.block_.get();
    return r;
}

LineReader LineReader::openStream(const std::string& path, const LinePolicy& policy) {
    // No O_NONBLOCK: a FIFO opened without its writer would read as empty at once.
    FdGuard guard(openRetrying(path, O_RDONLY | O_NOCTTY | O_CLOEXEC));
    io::FileStat st{};
    if (io::statDescriptor(guard.get(), &st) != 0) throw fileError(errno, path);
    if (S_ISDIR(st.st_mode)) throw ioError(EISDIR);
    // A terminal is typed into; another device (/dev/zero) holds lines only by the policy.
    if (S_ISBLK(st.st_mode) ||
        (S_ISCHR(st.st_mode) && !policy.streamMayBeDevice && !::isatty(guard.get())))
        refuse(policy, st.st_mode);
    LineReader r = fromDescriptor(guard.release(), path, policy);
    r.ownsFd_ = true;
    return r;
}

LineReader::LineReader(LineReader&& other) noexcept {
    *this = std::move(other);
}

LineReader& LineReader::operator=(LineReader&& other) noexcept {
    if (this != &other) {
        close();
        policy_ = other.policy_;
        fd_ = std::exchange(other.fd_, -1);
        ownsFd_ = other.ownsFd_;
        path_ = std::move(other.path_);
        block_ = std::move(other.block_);
        data_ = std::exchange(other.data_, nullptr);
        pos_ = std::exchange(other.pos_, 0);
        end_ = std::exchange(other.end_, 0);
        remaining_ = std::exchange(other.remaining_, 0);
        maxLineText_ = other.maxLineText_;
        lineNo_ = other.lineNo_;
        ended_ = std::exchange(other.ended_, true);
        endedAtEmpty_ = std::exchange(other.endedAtEmpty_, false);
        stream_ = other.stream_;
        beforeRead_ = std::move(other.beforeRead_);
    }
    return *this;
}

LineReader::~LineReader() {
    close();
}

void LineReader::close() noexcept {
    if (fd_ >= 0 && ownsFd_) {
        ::close(fd_);  // read-only: nothing to flush, and EINTR must not lead to a second close
    }
    fd_ = -1;
    remaining_ = 0;
    pos_ = end_ = 0;
    ended_ = true;
}

bool LineReader::fill() {
    if (pos_ < end_) return true;
    if (fd_ < 0 || remaining_ == 0) return false;
    if (beforeRead_) beforeRead_();
    const std::size_t want =
        remaining_ < kBlockSize ? static_cast<std::size_t>(remaining_) : kBlockSize;
    ssize_t n;
    do {
        n = ::read(fd_, block_.get(), want);
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw fileError(errno, path_);
    if (n == 0) {  // the file became shorter than it was
        remaining_ = 0;
        return false;
    }
    remaining_ -= static_cast<uint64_t>(n);
    pos_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
}

bool LineReader::next(std::string& line, bool decode) {
    line.clear();
    if (ended_) return false;
    if (!fill() || static_cast<unsigned char>(data_[pos_]) == kCtrlZ) {
        ended_ = true;
        return false;
    }
    // Windows-1252 is decoded run by run as it is read; UTF-8 only once the line is whole,
    // since a sequence may be cut by a block's end.
    const bool runsAsCp1252 = decode && policy_.code == LineCode::Cp1252;
    bool ascii = true;
    for (;;) {
        // The run of ordinary bytes up to the next LF, CR or Ctrl-Z (or the block's end).
        const char* const begin = data_ + pos_;
        const char* const stop = data_ + end_;
        const char* p = begin;
        unsigned char seen = 0;  // OR of the run's bytes: ASCII when the top bit stays clear
        while (p < stop && !kStop.stop[static_cast<unsigned char>(*p)]) {
            seen |= static_cast<unsigned char>(*p);
            ++p;
        }
        const auto len = static_cast<std::size_t>(p - begin);
        if (len != 0) {
            ascii = ascii && seen < 0x80;
            if (runsAsCp1252 && seen >= 0x80) {
                appendCp1252AsUtf8(line, {begin, len});
            } else {
                line.append(begin, len);
            }
            if (line.size() > maxLineText_) throw ioError(EFBIG);  // see maxLineText
        }
        pos_ += len;
        if (pos_ == end_) {
            if (!fill()) break;  // the last line needs no line end
            continue;
        }
        const auto c = static_cast<unsigned char>(data_[pos_]);
        if (c == '\n') {
            ++pos_;
            break;
        }
        if (c == kCtrlZ) {  // ends the input; the text before it is still a line
            ended_ = true;
            break;
        }
        // CR. Followed by LF it ends the line with it, else it is dropped and the line goes
        // on; both come to dropping it and letting an LF that follows end the line.
        ++pos_;
    }
    if (line.empty() && policy_.endAtEmptyLine) {  // the first line of length 0 ends the list
        endedAtEmpty_ = !ended_;  // not the empty text before a Ctrl-Z
        ended_ = true;
        return false;
    }
    ++lineNo_;
    if (decode && !ascii && policy_.code == LineCode::Utf8) toText(line);
    return true;
}

void LineReader::toText(std::string& line) const {
    if (lineNo_ == 1 && std::string_view(line).starts_with(kBom)) line.erase(0, kBom.size());
    if (!isUtf8(line)) {
        const std::string bytes = std::move(line);
        line = cp1252ToUtf8(bytes);
    }
}

std::optional<uint64_t> LineReader::bytesAfterEnd() const {
    const uint64_t buffered = end_ - pos_;
    if (!block_) return buffered;                // bytes in memory
    if (fd_ < 0) return std::nullopt;            // closed
    if (!stream_) return remaining_ + buffered;  // the size at opening, less what was read
    io::FileStat st{};
    if (io::statDescriptor(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return std::nullopt;
    return (st.st_size > at ? static_cast<uint64_t>(st.st_size - at) : 0) + buffered;
}

}  // namespace xtal
