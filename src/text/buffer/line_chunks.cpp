#include "text/buffer/line_chunks.h"

#include "text/buffer/code_points.h"

#include <algorithm>

namespace {

// How far back from the nominal boundary a white space character is looked for.
constexpr int break_search = line_chunk_size / 2;

}  // namespace

int line_chunk_count(qsizetype length)
{
    return int(std::max<qsizetype>(1, (length + line_chunk_size - 1) / line_chunk_size));
}

int line_chunk_start(QStringView line, int chunk)
{
    if (chunk <= 0)
        return 0;
    const int nominal = chunk * line_chunk_size;
    if (nominal >= line.size())
        return int(line.size());
    for (int i = nominal; i > nominal - break_search; --i) {
        if (line[i - 1].isSpace() && !line[i].isSpace())
            return i;
    }
    if (splits_pair(line, nominal))
        return nominal - 1;
    return nominal;
}
