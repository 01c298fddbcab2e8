/*
 * The snapshot copies the line strings from the first range's start line to the last range's end
 * line, capped at the last line; this relies on the ranges being sorted. Each non-empty range
 * becomes a Piece of UTF-16 indexes counted from that first line. joined_text sizes its result
 * with size_of, then appends each piece line by line.
 */
#include "text/buffer/text_snapshot.h"

#include "text/buffer/text_buffer.h"

TextSnapshot::TextSnapshot(const TextBuffer &buffer, const std::vector<TextRange> &ranges)
{
    if (ranges.empty())
        return;
    const TextPosition first = buffer.clamped(ranges.front().start);
    const TextPosition last = buffer.clamped(ranges.back().end);
    // The end of the text is line_count() + 1, a line that does not exist, so the copied lines
    // stop at the last real line.
    const int last_line = std::min(last.line, buffer.line_count());
    lines_.reserve(size_t(last_line - first.line + 1));
    for (int line = first.line; line <= last_line; ++line)
        lines_.push_back(buffer.line_text(line));
    pieces_.reserve(ranges.size());
    // A position past the last line stands for the end of the text: the end of the last line
    // and its terminating line feed.
    const auto piece_end = [&](TextPosition p, int &line, int &index) {
        if (p.line > buffer.line_count()) {
            // One past the last kept line: size_of counts the last line's line feed, and
            // joined_text appends it and then stops there.
            line = last_line - first.line + 1;
            index = 0;
            return;
        }
        line = p.line - first.line;
        index = buffer.utf16_index(p.line, p.column);
    };
    for (const TextRange &range : ranges) {
        const TextPosition s = buffer.clamped(range.start);
        const TextPosition e = buffer.clamped(range.end);
        // Empty ranges give no piece, and so no separating line feed either.
        if (!(s < e))
            continue;
        Piece piece{s.line - first.line, buffer.utf16_index(s.line, s.column), 0, 0};
        piece_end(e, piece.end_line, piece.end_index);
        pieces_.push_back(piece);
    }
}

qsizetype TextSnapshot::size_of(const Piece &piece) const
{
    qsizetype size = -piece.start_index + piece.end_index;
    for (int line = piece.start_line; line < piece.end_line; ++line)
        size += lines_[size_t(line)].size() + 1;
    return size;
}

QString TextSnapshot::joined_text() const
{
    // One separating line feed between each pair of pieces.
    qsizetype size = pieces_.empty() ? 0 : qsizetype(pieces_.size()) - 1;
    for (const Piece &piece : pieces_)
        size += size_of(piece);
    QString text;
    text.reserve(size);
    bool first = true;
    for (const Piece &piece : pieces_) {
        if (!first)
            text.append(QLatin1Char('\n'));
        first = false;
        for (int line = piece.start_line; line <= piece.end_line; ++line) {
            if (size_t(line) == lines_.size())
                break;  // the end of the text, after the terminating line feed
            const QString &t = lines_[size_t(line)];
            const int from = line == piece.start_line ? piece.start_index : 0;
            // Only the piece's first and last lines are cut; the lines between are taken whole.
            const int to = line == piece.end_line ? piece.end_index : int(t.size());
            text.append(QStringView(t).mid(from, to - from));
            if (line < piece.end_line)
                text.append(QLatin1Char('\n'));
        }
    }
    return text;
}
