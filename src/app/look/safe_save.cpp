// Writing a file whole or not at all.
#include "safe_save.h"

#include <QDir>
#include <QSaveFile>
#include <QString>

#include "errors.h"

namespace xtal {

namespace {

// Hands every write on to the file whole. The system may take part of a write and refuse the
// rest (the disk filled up in the middle of it) without a word: the rest is written again,
// and it is then that the system says why it cannot go on. QSaveFile on its own would not
// see a short write, and would rename a cut file over the old one.
class WholeWrites : public QIODevice {
public:
    explicit WholeWrites(QSaveFile& file) : file_(file) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // Why a write failed; empty while none has.
    const QString& failure() const { return failure_; }

protected:
    qint64 readData(char* /*data*/, qint64 /*maxSize*/) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (!failure_.isEmpty()) return -1;
        for (qint64 done = 0; done < size;) {
            const qint64 n = file_.write(data + done, size - done);
            if (n <= 0) {
                failure_ = file_.errorString();
                return -1;
            }
            done += n;
        }
        return size;
    }

private:
    QSaveFile& file_;
    QString failure_;
};

Error cannotSave(const QString& path, const QString& reason) {
    return Error(QStringLiteral("Cannot save %1: %2")
                     .arg(QDir::toNativeSeparators(path), reason)
                     .toStdString());
}

}  // namespace

void saveFile(const QString& path, const std::function<void(QIODevice&)>& write) {
    QSaveFile file(path);
    // Unbuffered: each write reaches the system at once, and its failure is seen there.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw cannotSave(path, file.errorString());
    WholeWrites device(file);
    write(device);
    if (!device.failure().isEmpty()) throw cannotSave(path, device.failure());
    if (!file.commit()) throw cannotSave(path, file.errorString());
}

}  // namespace xtal
