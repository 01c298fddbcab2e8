#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// What a decoder keeps of the ill-formed bytes it met, so that they can be written back: for
// each run of the decoded text that holds U+FFFDs from ill-formed bytes (with the short
// well-formed gaps between them on the same line), where it starts and how many UTF-16
// units it covers, and how many bytes of the file it came from. The bytes of all runs lie
// one after another in one array, in the order of the runs.
class IllFormedRuns
{
public:
    struct Run
    {
        qint64 offset = 0;
        int count = 0;
        int length = 0;
    };

    // Adds count units at offset that came from bytes; a run that continues the last one
    // joins it, as long as its counts fit an int.
    void add(qint64 offset, int count, QByteArrayView bytes);

    bool is_empty() const { return runs_.empty(); }
    const std::vector<Run> &runs() const { return runs_; }
    const QByteArray &bytes() const { return bytes_; }
    // The memory held, allocated room included.
    qint64 memory() const;

private:
    std::vector<Run> runs_;
    QByteArray bytes_;
};
