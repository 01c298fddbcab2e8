#pragma once

#include <QString>

// The file that the open dialog's answer names, as Windows' own dialog reads a typed name:
// the name as typed where such a file exists, so that README, Makefile or LICENSE open as
// they are; otherwise a name without an extension gets ".txt". The last path component
// alone decides: a dot in a folder's name is no extension.
QString path_to_open(const QString &typed, bool typed_exists);
