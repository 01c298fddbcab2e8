/*
 * Turns the buffer's match starts into stored matches that all carry the term's length in code
 * points, and turns a stored match back into a range.
 */
#include "find/match_search.h"

#include "text/buffer/code_points.h"
#include "text/buffer/text_buffer.h"

int term_length(QStringView term)
{
    return code_point_count(term);
}

QList<FindMatch> search_matches(const TextBuffer &buffer, const QString &term)
{
    const QList<TextPosition> starts = buffer.find_all(term);
    const int length = term_length(term);
    QList<FindMatch> matches;
    matches.reserve(starts.size());
    for (const TextPosition &start : starts)
        matches.append({start, length});
    return matches;
}

TextRange match_range(const TextBuffer &buffer, const FindMatch &match)
{
    // A start that edits have left invalid becomes the nearest existing position.
    const TextPosition start = buffer.clamped(match.start_pos);
    return {start, buffer.advanced(start, match.length)};
}
