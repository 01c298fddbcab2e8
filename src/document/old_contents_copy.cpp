/*
 * Copies a file's current bytes into a new temporary file, a megabyte at a time, and flushes them
 * to the disk before keeping the file, so a returned path names a whole copy. A failure to open,
 * read, write or flush gives no_old_copy wrapping the cause, and the QTemporaryFile then deletes
 * what it wrote.
 */
#include "document/old_contents_copy.h"

#include "platform/disk_flush.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

QString copy_template(const QString &path)
{
    const QFileInfo file(path);
    // For "notes.tar.gz" the suffix is "gz" and the base "notes.tar", giving
    // "notes.tar-保存前-XXXXXX.gz"; a name with no suffix keeps its whole name and gains no dot.
    const QString suffix = file.suffix().isEmpty() ? QString() : u'.' + file.suffix();
    const QString base = file.suffix().isEmpty() ? file.fileName() : file.completeBaseName();
    return QDir(QDir::tempPath()).filePath(base + QStringLiteral("-保存前-XXXXXX") + suffix);
}

// Why a copy step failed: the system's code, a full disk for Qt's resource error.
FileFailure copy_failure(const QFileDevice &file)
{
    FileFailure why = FileFailure::last_system_error();
    if (why.reason == FailureReason::system && file.error() == QFileDevice::ResourceError)
        why = {FailureReason::disk_full, {}};
    else if (why.reason == FailureReason::system && why.system_text.isEmpty())
        why.system_text = file.errorString();
    return why;
}

bool copy_bytes(QFile &from, QFile &to)
{
    constexpr qint64 piece = 1 << 20;
    QByteArray buffer(piece, Qt::Uninitialized);
    for (;;) {
        const qint64 count = from.read(buffer.data(), piece);
        if (count < 0)
            return false;
        // A read of 0 is the end of the file; a short write counts as a failure.
        if (count == 0)
            return true;
        if (to.write(buffer.constData(), count) != count)
            return false;
    }
}

}  // namespace

std::optional<QString> copy_old_contents(const QString &path, FileFailure &failure)
{
    QFile old_file(path);
    if (!old_file.open(QIODevice::ReadOnly)) {
        failure = FileFailure::no_old_copy(copy_failure(old_file));
        return std::nullopt;
    }
    QTemporaryFile copy(copy_template(path));
    if (!copy.open() || !copy_bytes(old_file, copy) || !flush_to_disk(copy)) {
        failure = FileFailure::no_old_copy(copy_failure(copy));
        return std::nullopt;  // the part written removes itself
    }
    copy.setAutoRemove(false);
    return copy.fileName();
}
