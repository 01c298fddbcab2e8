/*
 * Turns system errors and document failures into reason codes and the Chinese sentence the user is
 * shown. reason_of maps each system error kind onto a FailureReason, with other becoming system.
 * reason_text gives each reason's plain words. failure_message joins the command's title, the
 * quoted native path and those words into one sentence. When a reason has no words of its own, the
 * system's text stands in, or a fixed unknown-error phrase when that is empty too.
 */
#include "document/file_failure.h"

#include <QDir>
#include <QFileInfo>

namespace {

// other leaves the switch and becomes system, as does any value the switch does not list.
FailureReason reason_of(SystemErrorKind kind)
{
    switch (kind) {
    case SystemErrorKind::access_denied:
        return FailureReason::access_denied;
    case SystemErrorKind::not_found:
        return FailureReason::not_found;
    case SystemErrorKind::disk_full:
        return FailureReason::disk_full;
    case SystemErrorKind::name_too_long:
        return FailureReason::path_too_long;
    case SystemErrorKind::is_directory:
        return FailureReason::is_folder;
    case SystemErrorKind::file_too_large:
        return FailureReason::too_large;
    case SystemErrorKind::read_only_disk:
        return FailureReason::read_only_disk;
    case SystemErrorKind::in_use:
        return FailureReason::in_use;
    case SystemErrorKind::other:
        break;
    }
    return FailureReason::system;
}

// The one table of the reasons' words.
QString reason_text(DocumentCommand command, const FileFailure &failure)
{
    // An empty result, given for cancelled and system, tells failure_message to use the system's
    // own text instead.
    switch (failure.reason) {
    case FailureReason::access_denied:
        return QStringLiteral("拒绝访问");
    case FailureReason::not_found:
        // Only an open names a file that must exist; a save or a print file needs its folder.
        return command == DocumentCommand::open ? QStringLiteral("找不到文件")
                                                : QStringLiteral("找不到文件夹");
    case FailureReason::disk_full:
        return QStringLiteral("磁盘已满");
    case FailureReason::path_too_long:
        return QStringLiteral("路径太长");
    case FailureReason::is_folder:
        return QStringLiteral("这是一个文件夹");
    case FailureReason::not_a_file:
        return QStringLiteral("这不是一个普通文件");
    case FailureReason::too_large:
        return QStringLiteral("文件太大");
    case FailureReason::read_only_disk:
        return QStringLiteral("磁盘是只读的");
    case FailureReason::in_use:
        return QStringLiteral("文件正被另一个程序使用");
    case FailureReason::changed_while_read:
        return QStringLiteral("文件在读取时被更改");
    case FailureReason::no_old_copy:
        return QStringLiteral("无法先在临时文件夹中留下旧内容的副本");
    case FailureReason::no_print_program:
        return QStringLiteral("没有可以打印文本文件的程序");
    case FailureReason::print_refused:
        return QStringLiteral("打印系统拒绝了打印请求");
    case FailureReason::cancelled:
    case FailureReason::system:
        break;
    }
    return QString();
}

// Trims and strips every trailing ASCII or ideographic full stop, so that a system text already
// ending in one does not double the stop that failure_message adds.
QString without_full_stop(QString words)
{
    words = words.trimmed();
    while (words.endsWith(u'.') || words.endsWith(u'。'))
        words.chop(1);
    return words;
}

}  // namespace

FileFailure FileFailure::from(const SystemError &error)
{
    return {reason_of(error.kind), error.text};
}

FileFailure FileFailure::last_system_error()
{
    return from(::last_system_error());
}

// Prefers the plain words for why the copy failed; where that reason has none, keeps the system's
// own text, which failure_message then shows in brackets.
FileFailure FileFailure::no_old_copy(const FileFailure &why)
{
    QString words = reason_text(DocumentCommand::save, why);
    return {FailureReason::no_old_copy, words.isEmpty() ? why.system_text : words};
}

// Checks in order: the path itself is a folder, then its folder is missing, then write permission
// on the existing file or, for a new file, on its folder.
std::optional<FileFailure> visible_refusal(const QString &path)
{
    const QFileInfo target(path);
    if (target.isDir())
        return FileFailure{FailureReason::is_folder, {}};
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir())
        return FileFailure{FailureReason::not_found, {}};
    if (target.exists() ? !target.isWritable() : !folder.isWritable())
        return FileFailure{FailureReason::access_denied, {}};
    return std::nullopt;
}

QString failure_title(DocumentCommand command)
{
    switch (command) {
    case DocumentCommand::open:
        return QStringLiteral("打开");
    case DocumentCommand::save:
        return QStringLiteral("保存");
    case DocumentCommand::print:
        return QStringLiteral("打印");
    }
    return QString();
}

QString failure_message(DocumentCommand command, const QString &path, const FileFailure &failure)
{
    QString reason = reason_text(command, failure);
    // Only print_refused and no_old_copy add the system's words, in full-width brackets, after
    // their own reason.
    if (reason.isEmpty())
        reason = failure.system_text.isEmpty() ? QStringLiteral("未知错误") : failure.system_text;
    else if ((failure.reason == FailureReason::print_refused ||
              failure.reason == FailureReason::no_old_copy) &&
             !failure.system_text.isEmpty())
        reason += QStringLiteral("（%1）").arg(without_full_stop(failure.system_text));
    // An empty path leaves out the quoted name, so the sentence goes straight from the command to
    // the colon.
    const QString subject =
        path.isEmpty() ? QString() : QStringLiteral("“%1”").arg(QDir::toNativeSeparators(path));
    return QStringLiteral("无法%1%2：%3。")
        .arg(failure_title(command), subject, without_full_stop(reason));
}
