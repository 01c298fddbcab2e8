/*
 * Opens a document as a reader that hands its bytes out in pieces, until a read returns 0. On Unix
 * the Handle holds a raw descriptor; elsewhere it holds a QFile, and callers see one interface.
 * The constructor alone decides whether the reader is open and records size_ or the reason for
 * refusal in failure_. After that, read fills the caller's buffer, and a failing read overwrites
 * failure_ with its own reason.
 */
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
    // On failure fd stays -1, so is_open reports false and failure_ keeps the system's reason.
    if (handle_->fd < 0) {
        failure_ = FileFailure::last_system_error();
        return;
    }
    struct stat status = {};
    // If fstat fails, status stays zeroed and S_ISDIR is false, so the refusal reads not_a_file.
    if (::fstat(handle_->fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        failure_ = S_ISDIR(status.st_mode) ? FileFailure{FailureReason::is_folder, {}}
                                           : FileFailure{FailureReason::not_a_file, {}};
        ::close(handle_->fd);
        handle_->fd = -1;
        return;
    }
    size_ = qint64(status.st_size);
}

bool DocumentFileReader::is_open() const
{
    return handle_->fd >= 0;
}

std::optional<OpenFileState> DocumentFileReader::state() const
{
    return open_file_state(handle_->fd);
}

qint64 DocumentFileReader::read(char *to, qint64 max)
{
    for (;;) {
        // A read interrupted by a signal (EINTR) is retried; any other error is recorded and gives
        // -1.
        const ssize_t count = ::read(handle_->fd, to, size_t(max));
        if (count >= 0)
            return qint64(count);
        if (errno != EINTR) {
            failure_ = FileFailure::last_system_error();
            return -1;
        }
    }
}

#else

struct DocumentFileReader::Handle
{
    QFile file;
};

DocumentFileReader::DocumentFileReader(const QString &path) : handle_(std::make_unique<Handle>())
{
    const QFileInfo info(path);
    // The reasons are checked in order: nothing at the path, then a folder, then any other
    // non-regular entry.
    if (!info.isFile()) {
        failure_ = !info.exists() ? FileFailure{FailureReason::not_found, {}}
                   : info.isDir() ? FileFailure{FailureReason::is_folder, {}}
                                  : FileFailure{FailureReason::not_a_file, {}};
        return;
    }
    handle_->file.setFileName(path);
    if (handle_->file.open(QIODevice::ReadOnly)) {
        size_ = handle_->file.size();
        return;
    }
    failure_ = FileFailure::last_system_error();
    // Where the system code gives only the general system reason, Qt's error text is recorded to
    // say more.
    if (failure_.reason == FailureReason::system)
        failure_.system_text = handle_->file.errorString();
}

bool DocumentFileReader::is_open() const
{
    return handle_->file.isOpen();
}

std::optional<OpenFileState> DocumentFileReader::state() const
{
    return open_file_state(handle_->file.handle());
}

qint64 DocumentFileReader::read(char *to, qint64 max)
{
    const qint64 count = handle_->file.read(to, max);
    if (count < 0)
        failure_ = {FailureReason::system, handle_->file.errorString()};
    return count;
}

#endif

// Defined here, where Handle is complete, because unique_ptr needs the full type to destroy it.
DocumentFileReader::~DocumentFileReader() = default;
