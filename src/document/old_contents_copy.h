#pragma once

#include "document/file_failure.h"

#include <QString>

#include <optional>

// A file is written over in place only where its folder forbids the new file beside it. A
// crash part-way would leave neither the old contents nor the new, so the old bytes are
// first copied into the system's temporary folder (named after the file, with 保存前 and a
// random part: "笔记-保存前-a1B2c3.txt") and made to reach the disk. The copy is removed once
// the new bytes are on the disk; after a crash it is still there.
//
// The copy's path, or nothing when the copy could not be made whole; failure then says why
// (FailureReason::no_old_copy, with the underlying reason's words).
std::optional<QString> copy_old_contents(const QString &path, FileFailure &failure);
