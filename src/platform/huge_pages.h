#pragma once

#include <cstddef>

// Asks the system to back the 2 MB stretches inside a large block of fresh memory with huge
// pages where it can, so that filling the block takes a handful of page faults instead of
// one for every 4 kB: on a virtual machine a fault costs several microseconds, and a 20 MB
// document fills about 10,000 pages. Harmless on memory from malloc; does nothing on
// systems without transparent huge pages.
void prefer_huge_pages(void *start, std::size_t bytes);
