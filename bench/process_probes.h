#pragma once

#include <QString>

#include <utility>

// Measurements that need a process of their own: start-up, memory, and the first open.
// Each probe runs as a child of the benchmark (editor_bench --...-probe) and prints its
// figures on standard output; the functions beside it start the children and read them.

// Start-up as the program does it, until the editing area first paints.
int startup_probe();
double startup_ms();
// Resident memory before and after opening the file, in the editor or in the baseline.
int memory_probe(const QString &path, bool baseline);
// Megabytes above the empty editor, and the peak.
std::pair<double, double> memory_mb(const QString &path, bool baseline);

// A first open as a user meets it: in a process of its own whose heap has never held a
// document, from the open command receiving the path to the first paint of the new text.
// Beside it the floor in the same kind of process: reading the file and decoding it with
// ICU into one buffer, nothing else.
struct FreshOpen
{
    double ms = 0;         // wall clock
    double cpu_ms = 0;     // user and system time
    double system_ms = 0;  // of which in the kernel
    double faults = 0;     // minor page faults
    double peak_mb = 0;    // peak resident memory above what the process held before
};

// Child processes; each prints one FreshOpen as numbers and returns the exit status.
int floor_probe(const QString &path);
int open_probe(const QString &path);

// Typing characters deep in the first line of the file (its middle), each key with its
// repaint, in a process of its own: milliseconds a character, the medians of runs.
struct TypingCost
{
    double ms = 0;      // wall clock
    double cpu_ms = 0;  // user and system time
};
int typing_probe(const QString &path, int characters);
TypingCost fresh_typing(const QString &program, const QString &path, int runs, int characters);

// The medians of runs child processes started as program --floor-probe or --open-probe.
FreshOpen fresh_floor(const QString &program, const QString &path, int runs);
FreshOpen fresh_open(const QString &program, const QString &path, int runs);
