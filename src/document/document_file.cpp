#include "document/document_file.h"

#include "document/document_file_reader.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#ifdef Q_OS_LINUX
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_LINUX

namespace {

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

#endif

std::optional<QByteArray> read_document_file(const QString &path)
{
    DocumentFileReader file(path);
    if (!file.is_open())
        return std::nullopt;
    // One byte more than the size, so that the end is seen without growing; a file that
    // grows while it is read is still read to its end.
    QByteArray bytes(qsizetype(file.size()) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const qint64 count = file.read(bytes.data() + filled, bytes.size() - filled);
        if (count == 0) {
            bytes.truncate(filled);
            return bytes;
        }
        if (count < 0)
            return std::nullopt;
        filled += count;
    }
}

#ifdef Q_OS_LINUX

namespace {

// Writes over an existing regular file where the folder forbids the temporary file beside
// it. The room for all the bytes is reserved before the first byte is written, so that a full
// disk or a file size limit refuses the save with the old contents still intact.
bool write_in_place(const QString &path, const QByteArray &bytes)
{
    // Read access too where allowed, for the C library's reservation where the file system
    // has none.
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const FileDescriptor file(fd);
    if (file.get() < 0)
        return false;
    struct stat status = {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    if (!bytes.isEmpty() && ::posix_fallocate(file.get(), 0, off_t(bytes.size())) != 0)
        return false;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t count = ::pwrite(file.get(), bytes.constData() + done,
                                       size_t(bytes.size() - done), off_t(done));
        if (count < 0 && errno != EINTR)
            return false;
        done += std::max<ssize_t>(count, 0);
    }
    return ::ftruncate(file.get(), off_t(bytes.size())) == 0;
}

}  // namespace

#endif

bool write_document_file(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
#ifdef Q_OS_LINUX
    // Qt's own fallback truncates the old file before writing, so a write that fails part-way
    // would leave neither the old contents nor the new.
    if (!file.open(QIODevice::WriteOnly))
        return write_in_place(path, bytes);
#else
    // Writes in place only where the folder forbids the temporary file beside the target;
    // everywhere else the target is replaced only after the whole write succeeded.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
#endif
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QString> write_print_file(const QString &folder, const QByteArray &bytes)
{
    // A new file that stays behind: the printing application reads it after the print
    // command has ended, and nothing tells us when it is done.
    QTemporaryFile handle(folder + QStringLiteral("/XXXXXX.txt"));
    handle.setAutoRemove(false);
    if (!handle.open())
        return std::nullopt;
    const QString path = handle.fileName();

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return std::nullopt;
    if (file.write(bytes) != bytes.size())
        return std::nullopt;
    file.close();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return path;
}
