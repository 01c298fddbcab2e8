#pragma once

#include <QStringList>

// Runs command (which sends the input that starts the work, e.g. an xdotool key) and then
// watches process pid until its resident memory has grown by growth_mb and it is idle:
// until it spends less than 5 ms of the next 500 ms on a CPU or waiting for one. Prints "wall_ms cpu_ms minor_faults peak_rss_mb rss_before_mb" and returns 0, or 1
// when the process cannot be watched. The wall time counts from the start of command.
int time_until_idle(qint64 pid, double growth_mb, const QStringList &command);
