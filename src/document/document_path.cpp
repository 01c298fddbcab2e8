/*
 * Decides which path an open uses from the typed name.
 */
#include "document/document_path.h"

namespace {

bool has_extension(const QString &path)
{
    // lastIndexOf gives -1 without a slash, so the name then starts at 0.
    const qsizetype name_start = path.lastIndexOf(u'/') + 1;
    return path.indexOf(u'.', name_start) >= 0;
}

}  // namespace

QString path_to_open(const QString &typed, bool typed_exists)
{
    if (typed_exists || typed.isEmpty() || typed.endsWith(u'/') || has_extension(typed))
        return typed;
    return typed + QStringLiteral(".txt");
}
