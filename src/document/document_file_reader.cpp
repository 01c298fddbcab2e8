#include "document/document_file_reader.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX

struct DocumentFileReader::Handle
{
    int fd = -1;
    ~Handle()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

DocumentFileReader::DocumentFileReader(const QString &path) : handle_(std::make_unique<Handle>())
{
    // Non-blocking, so that opening a FIFO does not wait for a writer; the type is checked
    // on the opened file itself, so nothing can swap it in between.
    handle_->fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status = {};
    if (handle_->fd >= 0 && (::fstat(handle_->fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(handle_->fd);
        handle_->fd = -1;
    }
    size_ = handle_->fd >= 0 ? qint64(status.st_size) : 0;
}

bool DocumentFileReader::is_open() const
{
    return handle_->fd >= 0;
}

qint64 DocumentFileReader::read(char *to, qint64 max)
{
    for (;;) {
        const ssize_t count = ::read(handle_->fd, to, size_t(max));
        if (count >= 0 || errno != EINTR)
            return count < 0 ? -1 : qint64(count);
    }
}

#else

struct DocumentFileReader::Handle
{
    QFile file;
};

DocumentFileReader::DocumentFileReader(const QString &path) : handle_(std::make_unique<Handle>())
{
    if (!QFileInfo(path).isFile())
        return;
    handle_->file.setFileName(path);
    if (handle_->file.open(QIODevice::ReadOnly))
        size_ = handle_->file.size();
}

bool DocumentFileReader::is_open() const
{
    return handle_->file.isOpen();
}

qint64 DocumentFileReader::read(char *to, qint64 max)
{
    return handle_->file.read(to, max);
}

#endif

DocumentFileReader::~DocumentFileReader() = default;
