#pragma once

#include <QtGlobal>

#include <optional>

// Bytes of memory that the program may still take without pushing other programs out: what
// the system reports as available (Linux: MemAvailable; Windows: free physical memory).
// Nothing where the system does not say.
std::optional<qint64> available_memory();
