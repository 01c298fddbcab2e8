#include "text/buffer/grapheme_boundaries.h"

#include "text/buffer/break_iterator.h"
#include "text/buffer/code_points.h"

#include <algorithm>

namespace {

// ICU's character iterator finds a boundary from a safe point close by, so handing it the
// whole line costs nothing even on a line of megabytes.
BreakIterator &iterator_over(QStringView line)
{
    BreakIterator &iterator = BreakIterator::of(BreakIterator::Kind::grapheme);
    iterator.set_text(line);
    return iterator;
}

}  // namespace

qsizetype next_grapheme_boundary(QStringView line, qsizetype index)
{
    if (index >= line.size())
        return line.size();
    return iterator_over(line).following(std::max<qsizetype>(index, 0));
}

qsizetype previous_grapheme_boundary(QStringView line, qsizetype index)
{
    if (index <= 0)
        return 0;
    // ICU takes an index between the halves of a surrogate pair as the pair's start.
    if (splits_pair(line, index))
        return grapheme_start_at(line, index - 1);
    return iterator_over(line).preceding(std::min(index, line.size()));
}

qsizetype grapheme_start_at(QStringView line, qsizetype index)
{
    index = std::clamp<qsizetype>(index, 0, line.size());
    if (splits_pair(line, index))
        --index;
    BreakIterator &iterator = iterator_over(line);
    return iterator.is_boundary(index) ? index : iterator.preceding(index);
}
