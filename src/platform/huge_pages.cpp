/*
 * Advises huge pages only on Linux, and only for the aligned middle of the block.
 */
#include "platform/huge_pages.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <cstdint>
#include <sys/mman.h>
#endif

void prefer_huge_pages(void *start, std::size_t bytes)
{
#ifdef Q_OS_LINUX
    constexpr std::uintptr_t huge_page = 2 * 1024 * 1024;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(start);
    // Rounds the start up and the end down to 2 MB boundaries, so only whole huge pages inside the
    // block are advised: a 5 MB block at 1 MB gives 2 MB to 6 MB.
    const std::uintptr_t first = (begin + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t last = (begin + bytes) & ~(huge_page - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(start);
    Q_UNUSED(bytes);
#endif
}
