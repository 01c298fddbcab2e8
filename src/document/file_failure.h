#pragma once

#include "platform/system_error.h"

#include <QString>

#include <optional>

// Why a document command could not do its job, as the user is told it.
enum class FailureReason {
    access_denied,
    not_found,
    disk_full,
    path_too_long,
    is_folder,
    not_a_file,
    too_large,
    read_only_disk,
    in_use,
    changed_while_read,
    no_old_copy,  // the copy of the old contents before a save in place could not be made
    no_print_program,
    print_refused,
    cancelled,  // the user stopped it: nothing to tell
    system,     // only the system's own text says why
};

struct FileFailure
{
    FailureReason reason = FailureReason::system;
    QString system_text;  // the system's or the helper program's own words, where it gave any

    static FileFailure from(const SystemError &error);
    static FileFailure last_system_error();
    // The old contents could not be copied before a save in place, for the reason given.
    static FileFailure no_old_copy(const FileFailure &why);
};

// Why a file cannot be created or replaced at the path, from what the file system shows now:
// a folder in the way, a missing folder, no permission. Nothing when it shows nothing wrong.
// Qt refuses some targets by its own checks before any system call, so the system's error
// code alone may say nothing, or something stale.
std::optional<FileFailure> visible_refusal(const QString &path);

// The three commands that report failures.
enum class DocumentCommand { open, save, print };

// The box's title: the command's name as its menu item shows it.
QString failure_title(DocumentCommand command);

// One sentence that names the file and the reason in plain words, for example
// 无法保存“D:\笔记.txt”：拒绝访问。
QString failure_message(DocumentCommand command, const QString &path, const FileFailure &failure);
