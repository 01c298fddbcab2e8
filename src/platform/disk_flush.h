#pragma once

class QFileDevice;

// Waits until the bytes written to the open file are on the disk, not only in the system's
// cache, so that they survive a crash of the system or a power loss. False when the system
// reports that they could not be written.
bool flush_to_disk(QFileDevice &file);
