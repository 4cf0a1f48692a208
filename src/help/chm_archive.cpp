// CHM books read with libmspack through an mspack_system that serves a copy of the file from
// memory and collects each extracted object in memory.
#include "chm_archive.h"

#include <fcntl.h>
#include <mspack.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace xtal {

namespace {

using Clock = std::chrono::steady_clock;

// Whether an extraction has run past its deadline. Kept out of the fuzzer's coverage: the
// clock's values in its comparison tables would make the same seed fuzz differently each run.
#if defined(__clang__)
__attribute__((no_sanitize("coverage"), noinline))
#endif
bool pastDeadline(Clock::time_point deadline) {
    return Clock::now() > deadline;
}

// The two GUIDs every ITSF header carries at 0x18 and 0x28.
constexpr unsigned char kHeaderGuids[32] = {
    0x10, 0xFD, 0x01, 0x7C, 0xAA, 0x7B, 0xD0, 0x11, 0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC,
    0x11, 0xFD, 0x01, 0x7C, 0xAA, 0x7B, 0xD0, 0x11, 0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};
constexpr qsizetype kGuidsAt = 0x18;
constexpr qsizetype kSecondGuidAt = 0x28;

// Free Pascal's chmcmd writes the first GUID twice, so the second one starts with 0x10 where
// every other writer has 0x11; libmspack checks both and would refuse such books. When the
// header is otherwise standard, the reader is shown the standard byte (the file is not touched).
void presentStandardHeader(QByteArray& bytes) {
    if (bytes.size() < kGuidsAt + 32 || !bytes.startsWith("ITSF")) return;
    auto* guids = reinterpret_cast<unsigned char*>(bytes.data() + kGuidsAt);
    if (std::memcmp(guids, kHeaderGuids, 16) != 0 ||
        std::memcmp(guids + 17, kHeaderGuids + 17, 15) != 0 || guids[16] != 0x10)
        return;
    bytes[kSecondGuidAt] = char(kHeaderGuids[16]);
}

}  // namespace

// The mspack_system libmspack is handed. libmspack calls back with a pointer to `base`, which
// is the first member of `Callbacks`, so the owner is found from it.
struct ChmArchive::System {
    struct Callbacks {
        mspack_system base;
        System* owner;
    } callbacks{};

    QByteArray book;
    // Where the object being extracted goes, and how long it may become.
    QByteArray* output = nullptr;
    qint64 outputLimit = 0;
    Clock::time_point deadline = Clock::time_point::max();

    // One open "file": the book (read) or the object being extracted (write).
    struct File {
        System* system;
        bool writing;
        qint64 position;
    };

    System() {
        callbacks.owner = this;
        mspack_system& s = callbacks.base;
        s.open = &openFile;
        s.close = &closeFile;
        s.read = &readFile;
        s.write = &writeFile;
        s.seek = &seekFile;
        s.tell = &tellFile;
        s.message = &message;
        s.alloc = &allocate;
        s.free = &release;
        s.copy = &copy;
        s.null_ptr = nullptr;
    }

    static File* fileOf(mspack_file* file) { return reinterpret_cast<File*>(file); }

    static mspack_file* openFile(mspack_system* self, const char*, int mode) {
        System* system = reinterpret_cast<Callbacks*>(self)->owner;
        // Only the book itself is ever read, and only the object asked for is written.
        if (mode == MSPACK_SYS_OPEN_READ)
            return reinterpret_cast<mspack_file*>(new File{system, false, 0});
        if (mode == MSPACK_SYS_OPEN_WRITE && system->output)
            return reinterpret_cast<mspack_file*>(new File{system, true, 0});
        return nullptr;
    }

    static void closeFile(mspack_file* file) { delete fileOf(file); }

    static int readFile(mspack_file* handle, void* buffer, int bytes) {
        File* file = fileOf(handle);
        const System* system = file->system;
        // Every block the decoder decompresses starts with a read: the place to stop one that
        // has run too long.
        if (file->writing || bytes < 0 || pastDeadline(system->deadline)) return -1;
        const qint64 left = std::max<qint64>(0, system->book.size() - file->position);
        const int count = int(std::min<qint64>(bytes, left));
        if (count > 0)
            std::memcpy(buffer, system->book.constData() + file->position, size_t(count));
        file->position += count;
        return count;
    }

    static int writeFile(mspack_file* handle, void* buffer, int bytes) {
        File* file = fileOf(handle);
        System* system = file->system;
        if (!file->writing || !system->output || bytes < 0 ||
            system->output->size() + qint64(bytes) > system->outputLimit)
            return -1;
        system->output->append(static_cast<const char*>(buffer), bytes);
        return bytes;
    }

    static int seekFile(mspack_file* handle, off_t offset, int mode) {
        File* file = fileOf(handle);
        const qint64 size =
            file->writing ? file->system->output->size() : file->system->book.size();
        qint64 from = 0;
        if (mode == MSPACK_SYS_SEEK_CUR) from = file->position;
        if (mode == MSPACK_SYS_SEEK_END) from = size;
        qint64 target = 0;
        if (__builtin_add_overflow(from, qint64(offset), &target) || target < 0 || target > size)
            return -1;
        file->position = target;
        return 0;
    }

    static off_t tellFile(mspack_file* handle) { return off_t(fileOf(handle)->position); }

    static void message(mspack_file*, const char*, ...) {}

    static void* allocate(mspack_system*, size_t bytes) { return std::malloc(bytes ? bytes : 1); }

    static void release(void* memory) { std::free(memory); }

    static void copy(void* source, void* target, size_t bytes) {
        std::memmove(target, source, bytes);
    }
};

ChmArchive::ChmArchive() : system_(std::make_unique<System>()) {}

ChmArchive::~ChmArchive() {
    close();
}

bool ChmArchive::open(const QString& fileName) {
    close();
    if (fileName.isEmpty()) return false;
    // Non-blocking, so that a pipe named like the book cannot stall the program in open().
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info {};
    QByteArray bytes;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
              info.st_size <= kMaxFileSize;
    if (ok) {
        bytes.resize(qsizetype(info.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += got;
        }
        // A file that shrank while it was read is taken as it is now.
        bytes.truncate(done);
    }
    ::close(fd);
    return ok && openBytes(std::move(bytes));
}

bool ChmArchive::openBytes(QByteArray bytes) {
    close();
    if (bytes.isEmpty() || bytes.size() > kMaxFileSize) return false;
    presentStandardHeader(bytes);
    system_->book = std::move(bytes);
    decompressor_ = mspack_create_chm_decompressor(&system_->callbacks.base);
    if (!decompressor_) {
        close();
        return false;
    }
    // The whole directory is read once here: lookups then never walk the book's own index,
    // whose chunks may point in circles.
    header_ = decompressor_->open(decompressor_, "book");
    if (!header_) {
        close();
        return false;
    }
    for (mschmd_file* file = header_->files; file; file = file->next) {
        const QString path = QString::fromUtf8(file->filename);
        if (path.isEmpty() || file->length < 0 || file->offset < 0) continue;
        paths_.append(path);
        const QString key = path.toLower();
        if (!byName_.contains(key)) byName_.insert(key, file);
    }
    const mschmd_sec_mscompressed& lzx = header_->sec1;
    compressedReadable_ = lzx.content && lzx.control && lzx.rtable && lzx.spaninfo;
    return true;
}

void ChmArchive::close() {
    byName_.clear();
    paths_.clear();
    compressedReadable_ = false;
    if (decompressor_) {
        if (header_) decompressor_->close(decompressor_, header_);
        mspack_destroy_chm_decompressor(decompressor_);
    }
    header_ = nullptr;
    decompressor_ = nullptr;
    system_->book.clear();
}

std::optional<QByteArray> ChmArchive::read(const QString& path, quint64 maxSize) const {
    if (!header_) return std::nullopt;
    mschmd_file* file = byName_.value(path.toLower());
    if (!file) return std::nullopt;
    const quint64 length = quint64(file->length);
    if (length > std::min(maxSize, kMaxObjectSize)) return std::nullopt;
    if (file->section->id != 0 && !compressedReadable_) return std::nullopt;

    QByteArray data;
    data.reserve(qsizetype(length));
    system_->output = &data;
    system_->outputLimit = qint64(length);
    system_->deadline = Clock::now() + std::chrono::milliseconds(kMaxExtractMilliseconds);
    const int error = decompressor_->extract(decompressor_, file, "object");
    system_->output = nullptr;
    system_->deadline = Clock::time_point::max();
    // A short object means a damaged or truncated file: no half pages.
    if (error != MSPACK_ERR_OK || quint64(data.size()) != length) return std::nullopt;
    return data;
}

QStringList ChmArchive::objectPaths(int limit) const {
    if (limit <= 0) return {};
    return paths_.mid(0, limit);
}

}  // namespace xtal
