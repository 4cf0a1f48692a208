// The lines of the finder's files.
#include "text_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "cancel_check.h"
#include "crystal_list.h"

namespace xtal {

namespace {

constexpr unsigned char kCtrlZ = 26;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

EInOutError ioError(int code) {
    return EInOutError(code, "I/O error " + std::to_string(code));
}

// What a file that is no regular file is, for the message that refuses it.
FinderFileError notRegular(mode_t mode) {
    const char* what = S_ISFIFO(mode)   ? "a FIFO"
                       : S_ISCHR(mode)  ? "a device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "no file of lines";
    return FinderFileError(0, std::string("not a regular file but ") + what);
}

// Refuses what cannot be a finder file before anything is read from it: a stream or a device
// may never end or may block. The words name what it is (the crystal list's reader says only
// "I/O error 29"); a directory keeps the error of the crystal list.
void checkFileKind(mode_t mode) {
    if (S_ISDIR(mode)) throw ioError(EISDIR);
    if (!S_ISREG(mode)) throw notRegular(mode);
}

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
    int fd;
    do {
        fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw fileError(errno, path);
    return fd;
}

}  // namespace

std::string finderFileErrorText(std::string_view file, const FinderFileError& e) {
    std::string out(file);
    if (e.lineNo > 0) {
        out.push_back(':');
        out.append(std::to_string(e.lineNo));
    }
    out.append(": ");
    out.append(e.message());
    return out;
}

bool isUtf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;  // no overlong form
            if (b == 0xED) hi = 0x9F;  // no surrogate
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
        } else {
            return false;
        }
        if (n - i < len) return false;
        const auto b1 = static_cast<unsigned char>(s[i + 1]);
        if (b1 < lo || b1 > hi) return false;
        for (std::size_t k = 2; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += len;
    }
    return true;
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isLineBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isLineBlank(text.back())) text.remove_suffix(1);
    return text;
}

TextLines::TextLines(const std::string& path) : path_(path) {
    if (path.empty()) throw fileError(ENOENT, path);
    // Look before opening, as the crystal list does: opening a device can have effects of
    // its own, and a FIFO without a writer would block.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) checkFileKind(st.st_mode);
    FdGuard guard(openRetrying(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (::fstat(guard.get(), &st) != 0) throw fileError(errno, path);
    checkFileKind(st.st_mode);
    const int flags = ::fcntl(guard.get(), F_GETFL);
    if (flags < 0 || ::fcntl(guard.get(), F_SETFL, flags & ~O_NONBLOCK) < 0)
        throw fileError(errno, path);
    remaining_ = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    block_ = std::make_unique_for_overwrite<char[]>(kBlockSize);
    data_ = block_.get();
    fd_ = guard.release();
}

TextLines TextLines::openStream(const std::string& path) {
    if (path.empty()) throw fileError(ENOENT, path);
    FdGuard guard(openRetrying(path, O_RDONLY | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (::fstat(guard.get(), &st) != 0) throw fileError(errno, path);
    if (S_ISDIR(st.st_mode)) throw ioError(EISDIR);
    // A terminal is typed into; any other device (/dev/zero) holds no lines to read.
    if (S_ISBLK(st.st_mode) || (S_ISCHR(st.st_mode) && !::isatty(guard.get())))
        throw notRegular(st.st_mode);
    TextLines t = fromDescriptor(guard.release(), path);
    t.ownsFd_ = true;
    return t;
}

TextLines TextLines::fromDescriptor(int fd, const std::string& name) {
    TextLines t;
    t.fd_ = fd;
    t.ownsFd_ = false;
    t.path_ = name;
    t.remaining_ = UINT64_MAX;  // a stream ends when a read gives nothing
    t.maxLineText_ = kMaxStreamLineText;
    t.block_ = std::make_unique_for_overwrite<char[]>(kBlockSize);
    t.data_ = t.block_.get();
    return t;
}

TextLines TextLines::fromBytes(std::string_view bytes) {
    TextLines t;
    t.data_ = bytes.data();
    t.end_ = bytes.size();
    return t;
}

TextLines::TextLines(TextLines&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)),
      ownsFd_(o.ownsFd_),
      path_(std::move(o.path_)),
      block_(std::move(o.block_)),
      data_(std::exchange(o.data_, nullptr)),
      pos_(std::exchange(o.pos_, 0)),
      end_(std::exchange(o.end_, 0)),
      remaining_(std::exchange(o.remaining_, 0)),
      maxLineText_(o.maxLineText_),
      lineNo_(o.lineNo_),
      ended_(std::exchange(o.ended_, true)),
      cancel_(o.cancel_) {}

TextLines& TextLines::operator=(TextLines&& o) noexcept {
    if (this != &o) {
        close();
        fd_ = std::exchange(o.fd_, -1);
        ownsFd_ = o.ownsFd_;
        path_ = std::move(o.path_);
        block_ = std::move(o.block_);
        data_ = std::exchange(o.data_, nullptr);
        pos_ = std::exchange(o.pos_, 0);
        end_ = std::exchange(o.end_, 0);
        remaining_ = std::exchange(o.remaining_, 0);
        maxLineText_ = o.maxLineText_;
        lineNo_ = o.lineNo_;
        ended_ = std::exchange(o.ended_, true);
        cancel_ = o.cancel_;
    }
    return *this;
}

TextLines::~TextLines() {
    close();
}

void TextLines::close() noexcept {
    if (fd_ >= 0 && ownsFd_) ::close(fd_);
    fd_ = -1;
    remaining_ = 0;
    pos_ = end_ = 0;
    ended_ = true;
}

bool TextLines::fill() {
    if (pos_ < end_) return true;
    if (fd_ < 0 || remaining_ == 0) return false;
    CancelCheck(cancel_).now();
    const std::size_t want =
        remaining_ < kBlockSize ? static_cast<std::size_t>(remaining_) : kBlockSize;
    ssize_t n;
    do {
        n = ::read(fd_, block_.get(), want);
    } while (n < 0 && errno == EINTR);
    if (n < 0) throw fileError(errno, path_);
    if (n == 0) {
        remaining_ = 0;
        return false;
    }
    remaining_ -= static_cast<uint64_t>(n);
    pos_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
}

bool TextLines::next(std::string& line) {
    line.clear();
    if (ended_) return false;
    if (!fill() || static_cast<unsigned char>(data_[pos_]) == kCtrlZ) {
        close();
        return false;
    }
    bool ascii = true;
    for (;;) {
        const char* const begin = data_ + pos_;
        const char* const stop = data_ + end_;
        const char* p = begin;
        unsigned char seen = 0;
        while (p < stop && *p != '\n' && *p != '\r' && static_cast<unsigned char>(*p) != kCtrlZ) {
            seen |= static_cast<unsigned char>(*p);
            ++p;
        }
        const auto len = static_cast<std::size_t>(p - begin);
        if (len != 0) {
            if (line.size() + len > maxLineText_) throw ioError(EFBIG);
            line.append(begin, len);
            ascii = ascii && seen < 0x80;
        }
        pos_ += len;
        if (pos_ == end_) {
            if (!fill()) break;
            continue;
        }
        const auto c = static_cast<unsigned char>(data_[pos_]);
        if (c == '\n') {
            ++pos_;
            break;
        }
        if (c == kCtrlZ) {
            ended_ = true;
            break;
        }
        ++pos_;  // a CR: dropped, and an LF after it ends the line
    }
    ++lineNo_;
    if (!ascii) {
        if (lineNo_ == 1 && std::string_view(line).starts_with(kBom)) line.erase(0, kBom.size());
        if (!isUtf8(line)) {
            const std::string bytes = std::move(line);
            line = cp1252ToUtf8(bytes);
        }
    }
    return true;
}

}  // namespace xtal
