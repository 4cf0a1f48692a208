// Read-only access to the objects stored in one compiled HTML Help (CHM) file, read with
// libmspack's CHM decompressor from a copy of the file held in memory.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct mschm_decompressor;
struct mschmd_header;
struct mschmd_file;

namespace xtal {

class ChmArchive {
public:
    // Objects larger than this are refused: the file comes from outside and its directory may
    // claim any length.
    static constexpr quint64 kMaxObjectSize = 64ull * 1024 * 1024;
    // Books larger than this are not read: the whole file is held in memory.
    static constexpr qint64 kMaxFileSize = 256ll * 1024 * 1024;
    // Longest time one object may take to decompress. A well-formed object of the largest size
    // takes well under a second; a hostile stream can make the decoder expand a few bytes into
    // much work before it notices the end of its input.
    static constexpr int kMaxExtractMilliseconds = 5000;

    ChmArchive();
    ~ChmArchive();
    ChmArchive(const ChmArchive&) = delete;
    ChmArchive& operator=(const ChmArchive&) = delete;

    // Opens a regular, readable file holding a CHM book; false (and closed) otherwise. Pipes,
    // devices and folders are refused without being read.
    bool open(const QString& fileName);
    // Opens a book from bytes already in memory (the same checks, no file).
    bool openBytes(QByteArray bytes);
    void close();
    bool isOpen() const { return header_ != nullptr; }

    // The object at `path` (such as "/intro.html"; any case); nullopt for a missing,
    // unreadable or oversized object.
    std::optional<QByteArray> read(const QString& path, quint64 maxSize = kMaxObjectSize) const;
    // Object paths in directory order, at most `limit` of them.
    QStringList objectPaths(int limit) const;

    // Implementation of the in-memory file interface libmspack reads through.
    struct System;

private:
    std::unique_ptr<System> system_;
    mschm_decompressor* decompressor_ = nullptr;
    mschmd_header* header_ = nullptr;
    // Every object by its lower-case path: the book's links and records name objects in any case.
    QHash<QString, mschmd_file*> byName_;
    QStringList paths_;
    // Compressed objects are read only when the directory lists every structure the decoder
    // needs; otherwise libmspack would search the index for them, and a loop there never ends.
    bool compressedReadable_ = false;
};

}  // namespace xtal
