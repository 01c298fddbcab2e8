#include "document/document_file.h"

#include "document/document_file_reader.h"
#include "document/old_contents_copy.h"
#include "platform/disk_flush.h"

#include <QFile>
#include <QFileInfo>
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

namespace {

// Why a write through Qt failed: the system's code, else Qt's own words.
FileFailure failure_of(const QFileDevice &file)
{
    FileFailure why = FileFailure::last_system_error();
    if (why.reason == FailureReason::system) {
        if (file.error() == QFileDevice::ResourceError)
            return {FailureReason::disk_full, {}};
        why.system_text = file.errorString();
    }
    return why;
}

}  // namespace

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

namespace {

// The copy of the old contents goes once the new bytes are on the disk, or once it is certain
// that nothing was written over; after a failure part-way it stays, holding the old bytes.
void remove_old_copy(const std::optional<QString> &old_copy)
{
    if (old_copy)
        QFile::remove(*old_copy);
}

}  // namespace

#ifdef Q_OS_LINUX

namespace {

// Writes over an existing regular file where the folder forbids the temporary file beside
// it. The old contents are copied first (see copy_old_contents), and the room for all the
// bytes is reserved before the first byte is written, so that a full disk or a file size
// limit refuses the save with the old contents still intact.
bool write_in_place(const QString &path, const QByteArray &bytes, FileFailure &failure)
{
    const auto refuse = [&failure](FileFailure why) {
        failure = std::move(why);
        return false;
    };
    // Read access too where allowed, for the copy of the old contents and for the C
    // library's reservation where the file system has none. A file that only its owner's
    // writes may reach cannot be copied, and is written over as it is.
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const bool readable = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse(FileFailure::last_system_error());
    const FileDescriptor file(fd);
    struct stat status = {};
    if (::fstat(file.get(), &status) != 0)
        return refuse(FileFailure::last_system_error());
    if (!S_ISREG(status.st_mode))
        return refuse({FailureReason::not_a_file, {}});
    std::optional<QString> old_copy;
    if (readable && !(old_copy = copy_old_contents(path, failure)))
        return false;
    if (!bytes.isEmpty()) {
        // posix_fallocate returns its error instead of setting errno.
        if (const int error = ::posix_fallocate(file.get(), 0, off_t(bytes.size())); error != 0) {
            remove_old_copy(old_copy);  // nothing written: the old file is whole
            return refuse(FileFailure::from(system_error(error)));
        }
    }
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t count = ::pwrite(file.get(), bytes.constData() + done,
                                       size_t(bytes.size() - done), off_t(done));
        if (count < 0 && errno != EINTR)
            return refuse(FileFailure::last_system_error());
        done += std::max<ssize_t>(count, 0);
    }
    // A file system may report a lost write only when the data reaches the disk.
    if (::ftruncate(file.get(), off_t(bytes.size())) != 0 || ::fdatasync(file.get()) != 0)
        return refuse(FileFailure::last_system_error());
    remove_old_copy(old_copy);
    return true;
}

}  // namespace

#else

namespace {

// The same with Qt's files: Qt's own fallback would truncate the old file before writing.
bool write_in_place(const QString &path, const QByteArray &bytes, FileFailure &failure)
{
    const auto refuse = [&failure](FileFailure why) {
        failure = std::move(why);
        return false;
    };
    if (!QFileInfo(path).isFile())
        return refuse(QFileInfo::exists(path) ? FileFailure{FailureReason::not_a_file, {}}
                                              : FileFailure{FailureReason::not_found, {}});
    // A read-only file is refused as Windows refuses it, whoever asks.
    if (const std::optional<FileFailure> refusal = visible_refusal(path))
        return refuse(*refusal);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return refuse(failure_of(file));
    const std::optional<QString> old_copy = copy_old_contents(path, failure);
    if (!old_copy)
        return false;
    // Growing the file first reserves its room, so that a full disk refuses before the first
    // byte of the old contents is written over.
    if (bytes.size() > file.size() && !file.resize(bytes.size())) {
        const FileFailure why = failure_of(file);
        if (file.resize(QFileInfo(*old_copy).size()))
            remove_old_copy(old_copy);
        return refuse(why);
    }
    if (!file.seek(0) || file.write(bytes) != bytes.size() || !file.resize(bytes.size()) ||
        !flush_to_disk(file))
        return refuse(failure_of(file));
    remove_old_copy(old_copy);
    return true;
}

}  // namespace

#endif

namespace {

bool fail(FileFailure *failure, FileFailure why)
{
    if (failure != nullptr)
        *failure = std::move(why);
    return false;
}

// Why the target could not be opened for writing.
FileFailure refusal_of(const QString &path, const QFileDevice &file)
{
    return visible_refusal(path).value_or(failure_of(file));
}

}  // namespace

bool write_document_file(const QString &path, const QByteArray &bytes, FileFailure *failure)
{
    // Unbuffered, so that every write reaches the system at once and its error is seen.
    QSaveFile file(path);
    // Qt's own fallback truncates the old file before writing, so a write that fails part-way
    // would leave neither the old contents nor the new: the save in place is our own.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const FileFailure refused = refusal_of(path, file);
        FileFailure in_place;
        if (write_in_place(path, bytes, in_place))
            return true;
        // With no old file to write over, the folder's refusal is the reason.
        return fail(failure, in_place.reason == FailureReason::not_found ? refused : in_place);
    }
    // Qt 6.4's commit() ignores a failure of its last buffered write and then renames a short
    // file over the old one, so every byte is written and flushed, and checked, before it.
    if (file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        const FileFailure why = failure_of(file);
        file.cancelWriting();
        return fail(failure, why);
    }
    if (!file.commit())
        return fail(failure, failure_of(file));
    return true;
}

std::optional<QString> write_print_file(const QString &folder, const QByteArray &bytes,
                                        FileFailure *failure, QString *made)
{
    // A new file that stays behind: the printing application reads it after the print
    // command has ended, and nothing tells us when it is done.
    QTemporaryFile handle(folder + QStringLiteral("/XXXXXX.txt"));
    handle.setAutoRemove(false);
    if (!handle.open()) {
        // The name is made up from the template, so any such name shows why the folder
        // refused it.
        const FileFailure why = FileFailure::last_system_error();
        fail(failure, visible_refusal(handle.fileTemplate()).value_or(why));
        return std::nullopt;
    }
    const QString path = handle.fileName();
    if (made != nullptr)
        *made = path;

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        fail(failure, failure_of(file));
        return std::nullopt;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        fail(failure, failure_of(file));
        return std::nullopt;
    }
    return path;
}
