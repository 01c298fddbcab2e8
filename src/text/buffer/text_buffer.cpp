/*
 * Stores the text as one QString per line without its line feed; positions are a line from 1 and a
 * code-point column. lengths_ stays empty while every line's column count equals its UTF-16 size,
 * else holds every line's count; line_starts_ caches UTF-16 line-start offsets, counted lazily
 * from the front and dropped after an edit's first line. insert, remove and set_text update these
 * and then emit edited, and remove and set_text may first emit about_to_remove. find and find_all
 * split a term at line feeds: the first part must end a line, inner parts must be whole lines, the
 * last part must begin the next line.
 */
#include "text/buffer/text_buffer.h"

#include "platform/huge_pages.h"
#include "text/buffer/code_points.h"
#include "text/buffer/shared_lines.h"

#include <QStringView>

#include <algorithm>
#include <climits>
#include <optional>

namespace {

// The lines' sizes in UTF-16 units: their lengths in code points while none holds a
// surrogate pair.
std::vector<int> sizes_of(const std::vector<QString> &lines)
{
    std::vector<int> sizes;
    sizes.reserve(lines.size());
    for (const QString &line : lines)
        sizes.push_back(int(line.size()));
    return sizes;
}

// A line's first edit moves it out of the block that the file was read into; Qt would copy
// it then with no room to spare, and copy it again at the next key. From this size on a
// line moves once, with room for many keys, into memory that prefers huge pages: copying a
// line of hundreds of megabytes then takes hundreds of page faults, not hundreds of
// thousands, which on a virtual machine cost seconds a copy.
constexpr qsizetype long_line_units = qsizetype(1) << 20;

void make_room_in_long_line(QString &line, qsizetype extra)
{
    const qsizetype needed = line.size() + extra;
    // A line that still shares memory, such as one in the file's block, is not detached, so the
    // first edit of a long line always moves it.
    if (needed < long_line_units || (line.isDetached() && line.capacity() >= needed))
        return;
    QString moved;
    // An eighth to spare: for needed = 1,048,576 units the capacity is 1,179,648, room for 131,072
    // more units before the next move.
    moved.reserve(needed + needed / 8);
    prefer_huge_pages(moved.data(), size_t(moved.capacity()) * sizeof(char16_t));
    moved.append(line);
    line = std::move(moved);
}

// QString::startsWith and endsWith find no empty text in a null string, and an empty line
// may be one; here every line holds the empty text at both ends.
bool starts_with(QStringView text, QStringView part)
{
    return text.size() >= part.size() && text.first(part.size()) == part;
}

bool ends_with(QStringView text, QStringView part)
{
    return text.size() >= part.size() && text.last(part.size()) == part;
}

// Knuth-Morris-Pratt's table for a term of characters or of lines: border[i] is the length
// of the longest proper prefix of term[0..i] that ends at i.
template <typename Term> std::vector<qsizetype> border_table(const Term &term)
{
    std::vector<qsizetype> border(size_t(term.size()), 0);
    qsizetype k = 0;
    // For the term abab the table is 0, 0, 1, 2.
    for (qsizetype i = 1; i < term.size(); ++i) {
        // On a mismatch k falls back to the next shorter border instead of restarting, which keeps
        // building the table linear.
        while (k > 0 && term[i] != term[k])
            k = border[size_t(k - 1)];
        if (term[i] == term[k])
            ++k;
        border[size_t(i)] = k;
    }
    return border;
}

// Finds a term in line texts in time linear in both. QString::indexOf compares a long term
// almost in full at nearly every place of a text that the term nearly matches everywhere (a
// term of 100,000 characters took minutes in a line of 400,000), and the standard library's
// Boyer-Moore searcher takes quadratic time to prepare such a term; Knuth-Morris-Pratt does
// neither. Short terms keep QString::indexOf, which is faster for them.
class TermSearcher
{
public:
    explicit TermSearcher(QStringView term) : term_(term)
    {
        if (term.size() > short_term)
            border_ = border_table(term);
    }

    qsizetype index_in(QStringView text, qsizetype from) const
    {
        if (border_.empty())
            return text.indexOf(term_, from);
        qsizetype k = 0;
        // k is the length of the longest prefix of the term that ends just before i; a full match
        // returns its start i - k + 1.
        for (qsizetype i = std::max<qsizetype>(from, 0); i < text.size(); ++i) {
            while (k > 0 && text[i] != term_[k])
                k = border_[size_t(k - 1)];
            if (text[i] == term_[k] && ++k == term_.size())
                return i - k + 1;
        }
        return -1;
    }

private:
    static constexpr qsizetype short_term = 64;
    QStringView term_;
    std::vector<qsizetype> border_;
};

}  // namespace

TextBuffer::TextBuffer(QObject *parent) : QObject(parent), lines_(1) {}

void TextBuffer::set_line_length(int line, int length)
{
    // While lengths_ is empty every line's column count is its size; the first line whose count
    // differs fills lengths_ with every size before its own count is stored.
    if (lengths_.empty() && length == lines_[size_t(line - 1)].size())
        return;
    keep_every_line_length();
    lengths_[size_t(line - 1)] = length;
}

void TextBuffer::keep_every_line_length()
{
    if (lengths_.empty())
        lengths_ = sizes_of(lines_);
}

qint64 TextBuffer::character_count() const
{
    qint64 count = 0;
    for (int line = 1; line <= line_count(); ++line)
        count += line_length(line) + 1;
    return count;
}

TextPosition TextBuffer::end_of_last_line() const
{
    return {line_count(), line_length(line_count())};
}

TextPosition TextBuffer::clamped(TextPosition position) const
{
    // A line before the first maps to its start, one after the last to end_of_text(); the column
    // is clamped into the line.
    if (position.line < 1)
        return {1, 0};
    if (position.line > line_count())
        return end_of_text();
    return {position.line, std::clamp(position.column, 0, line_length(position.line))};
}

TextPosition TextBuffer::clamped_to_last_line(TextPosition position) const
{
    const TextPosition p = clamped(position);
    return p == end_of_text() ? end_of_last_line() : p;
}

TextPosition TextBuffer::advanced(TextPosition position, qint64 n) const
{
    TextPosition p = clamped(position);
    const TextPosition end = end_of_text();
    // Each line feed counts as one step: with lines ab and cd, advancing 3 from (1, 1) passes b
    // and the line feed to (2, 0), then c, ending at (2, 1).
    while (n > 0 && p != end) {
        const qint64 remaining = line_length(p.line) - p.column;
        if (n <= remaining) {
            p.column += int(n);
            n = 0;
        } else {
            n -= remaining + 1;
            p = {p.line + 1, 0};
        }
    }
    while (n < 0) {
        if (p.column >= -n) {
            p.column += int(n);
            n = 0;
        } else if (p.line == 1) {
            p.column = 0;
            n = 0;
        } else {
            n += p.column + 1;
            p = {p.line - 1, line_length(p.line - 1)};
        }
    }
    return p;
}

qint64 TextBuffer::distance(TextPosition a, TextPosition b) const
{
    a = clamped(a);
    b = clamped(b);
    if (b < a)
        return -distance(b, a);
    if (a.line == b.line)
        return b.column - a.column;
    // The rest of the first line plus its line feed, whole middle lines with theirs, then b's
    // column: (1, 1) to (2, 1) over line ab gives 2 + 1 = 3.
    qint64 count = line_length(a.line) - a.column + 1;
    for (int line = a.line + 1; line < b.line; ++line)
        count += line_length(line) + 1;
    return count + b.column;
}

int TextBuffer::utf16_index(int line, int column) const
{
    const QString &text = lines_[size_t(line - 1)];
    // When line_has_surrogates is false a column equals a UTF-16 index; else the line is scanned
    // from its start, a column past the end giving its size.
    if (!line_has_surrogates(line))
        return std::clamp(column, 0, int(text.size()));
    return int(utf16_index_of_column(text, column));
}

int TextBuffer::column_of(int line, int utf16_index) const
{
    const QString &text = lines_[size_t(line - 1)];
    const int index = std::clamp(utf16_index, 0, int(text.size()));
    if (!line_has_surrogates(line))
        return index;
    // An index between the halves of a pair counts the high half as one: in a followed by an
    // emoji, index 2 gives column 2, after the emoji.
    return code_point_count(QStringView(text).left(index));
}

void TextBuffer::forget_line_starts_after(int line)
{
    if (line_starts_.size() > size_t(line))
        line_starts_.resize(size_t(line));
}

void TextBuffer::count_next_line_start() const
{
    const size_t counted = line_starts_.size();
    // Needs at least one entry; a line of size 3 starting at 0 puts the next line's start at 4,
    // past the line feed.
    line_starts_.push_back(line_starts_.back() + lines_[counted - 1].size() + 1);
}

qint64 TextBuffer::line_start(int line) const
{
    while (line_starts_.size() < size_t(line))
        count_next_line_start();
    return line_starts_[size_t(line - 1)];
}

qint64 TextBuffer::utf16_offset(TextPosition position) const
{
    const TextPosition p = clamped_to_last_line(position);
    // Offsets count one unit per line feed; a position past the last line is read as the end of
    // that line.
    return line_start(p.line) + utf16_index(p.line, p.column);
}

TextPosition TextBuffer::position_at_utf16_offset(qint64 offset) const
{
    offset = std::max<qint64>(offset, 0);
    // Only the lines up to the offset are counted.
    while (line_starts_.size() < lines_.size() && line_starts_.back() <= offset)
        count_next_line_start();
    const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
    const int line = int(after - line_starts_.begin());
    return {line, column_of(line, int(std::min<qint64>(offset - line_start(line), INT_MAX)))};
}

QString TextBuffer::text(TextPosition start, TextPosition end) const
{
    const TextPosition s = clamped(start);
    const TextPosition e = clamped(end);
    if (!(s < e))
        return {};
    QString result;
    // When e lies past the last line the loop stops at that line, takes it whole and adds its line
    // feed, since it is still before e.line.
    const int last = std::min(e.line, line_count());
    qsizetype size = 0;
    for (int line = s.line; line <= last; ++line)
        size += lines_[size_t(line - 1)].size() + 1;
    result.reserve(size);
    for (int line = s.line; line <= last; ++line) {
        const QString &t = lines_[size_t(line - 1)];
        const int from = line == s.line ? utf16_index(line, s.column) : 0;
        const int to = line == e.line ? utf16_index(line, e.column) : int(t.size());
        result.append(QStringView(t).mid(from, to - from));
        if (line < e.line)
            result.append(QLatin1Char('\n'));
    }
    return result;
}

QString TextBuffer::whole_text() const
{
    return text({1, 0}, end_of_text());
}

TextPosition TextBuffer::insert(TextPosition position, const QString &text)
{
    const TextPosition at = clamped_to_last_line(position);
    if (text.isEmpty())
        return at;
    forget_line_starts_after(at.line);
    const int old_length = line_length(at.line);
    QString &line = lines_[size_t(at.line - 1)];
    const int index = utf16_index(at.line, at.column);
    const qsizetype first_break = text.indexOf(QLatin1Char('\n'));
    TextPosition end;
    if (first_break < 0) {
        const int inserted = code_point_count(text);
        make_room_in_long_line(line, text.size());
        line.insert(index, text);
        // Recounts when the inserted text joins a surrogate half at either edge with one already
        // in the line; otherwise the old and inserted counts add up.
        set_line_length(at.line, splits_pair(line, index) || splits_pair(line, index + text.size())
                                     ? code_point_count(line)
                                     : old_length + inserted);
        end = {at.line, at.column + inserted};
    } else {
        // The part after the insertion point moves to the end of the last new line: inserting 1, a
        // line feed, 2, a line feed and 3 at column 2 of abXY gives ab1, 2 and 3XY.
        const QString tail = line.mid(index);
        line.truncate(index);
        line.append(QStringView(text).left(first_break));
        // A first part that begins with a low surrogate can join a high surrogate left before
        // index, so the line is recounted then.
        set_line_length(at.line,
                        splits_pair(line, index)
                            ? code_point_count(line)
                            : at.column + code_point_count(QStringView(text).left(first_break)));
        std::vector<QString> added;
        qsizetype from = first_break + 1;
        for (qsizetype next; (next = text.indexOf(QLatin1Char('\n'), from)) >= 0; from = next + 1)
            added.push_back(text.mid(from, next - from));
        const QStringView last_part = QStringView(text).mid(from);
        added.push_back(last_part.toString() + tail);
        std::vector<int> added_lengths;
        for (const QString &added_line : added)
            added_lengths.push_back(code_point_count(added_line));
        // lengths_ is filled only when a new line's count differs from its size, and before lines_
        // grows, so sizes_of covers the old lines alone and the new counts are inserted once.
        if (added_lengths != sizes_of(added))
            keep_every_line_length();
        if (!lengths_.empty())
            lengths_.insert(lengths_.begin() + at.line, added_lengths.begin(), added_lengths.end());
        end = {at.line + int(added.size()), code_point_count(last_part)};
        lines_.insert(lines_.begin() + at.line, std::make_move_iterator(added.begin()),
                      std::make_move_iterator(added.end()));
    }
    Q_EMIT edited({at, at, end});
    return end;
}

void TextBuffer::remove(TextPosition start, TextPosition end)
{
    const TextPosition s = clamped_to_last_line(start);
    const TextPosition e = clamped_to_last_line(end);
    if (!(s < e))
        return;
    // Emitted before anything changes, while the text from s to e can still be read.
    Q_EMIT about_to_remove(s, e);
    forget_line_starts_after(s.line);
    const int from = utf16_index(s.line, s.column);
    const int to = utf16_index(e.line, e.column);
    // Taken before the lines change: columns kept before s plus those after e, e.g. 2 + 3 - 1 = 4
    // for s at column 2 and e at column 1 of a three-column line.
    const int length = s.column + line_length(e.line) - e.column;
    QString &first = lines_[size_t(s.line - 1)];
    if (s.line == e.line) {
        // Zero extra still moves a long line that shares its memory into a buffer of its own
        // before removing in place.
        make_room_in_long_line(first, 0);
        first.remove(from, to - from);
    } else {
        first.truncate(from);
        first.append(QStringView(lines_[size_t(e.line - 1)]).mid(to));
        lines_.erase(lines_.begin() + s.line, lines_.begin() + e.line);
        if (!lengths_.empty())
            lengths_.erase(lengths_.begin() + s.line, lengths_.begin() + e.line);
    }
    // Joining can pair a high surrogate before from with a low one after it, so the line is
    // recounted then.
    set_line_length(s.line, splits_pair(first, from) ? code_point_count(first) : length);
    Q_EMIT edited({s, e, s});
}

void TextBuffer::set_text(QString text, std::optional<TextShape> known_shape)
{
    const TextShape shape = known_shape ? *known_shape : shape_of(text);
    const TextPosition old_end = end_of_last_line();
    if (TextPosition{1, 0} < old_end)
        Q_EMIT about_to_remove({1, 0}, old_end);
    std::vector<QString> lines;
    std::vector<int> lengths;
    const qsizetype count = shape.line_feeds + 1;
    lines.reserve(size_t(count));
    prefer_huge_pages(lines.data(), size_t(count) * sizeof(QString));
    bool keep_lengths = false;
    split_into_shared_lines(std::move(text), shape, [&](QString &&line, int length) {
        // lengths stays empty until the first line whose count differs from its size; then the
        // sizes of the lines before it are filled in.
        if (!keep_lengths && length != line.size()) {
            keep_lengths = true;
            lengths = sizes_of(lines);
            lengths.reserve(size_t(count));
        }
        if (keep_lengths)
            lengths.push_back(length);
        lines.push_back(std::move(line));
    });
    lines_ = std::move(lines);
    lengths_ = std::move(lengths);
    forget_line_starts_after(1);
    Q_EMIT edited({{1, 0}, old_end, end_of_last_line()});
}

std::optional<TextPosition> TextBuffer::find(const QString &term, TextPosition start,
                                             TextPosition stop) const
{
    if (term.isEmpty())
        return std::nullopt;
    const TextPosition s = clamped(start);
    const TextPosition limit = clamped(stop);
    if (s == end_of_text())
        return std::nullopt;
    // A term with line feeds is matched across lines: for ab, a line feed, cd, a line must end in
    // ab and the next begin with cd.
    const QList<QStringView> parts = QStringView(term).split(QLatin1Char('\n'));
    const int breaks = int(parts.size()) - 1;
    const QStringView head = parts.front();
    const QStringView tail = parts.back();
    const TermSearcher searcher(head);

    for (int line = s.line; line <= line_count() && line <= limit.line; ++line) {
        const QString &text = lines_[size_t(line - 1)];
        const qsizetype min_index = line == s.line ? utf16_index(line, s.column) : 0;
        if (breaks == 0) {
            for (qsizetype i = searcher.index_in(text, min_index); i >= 0;
                 i = searcher.index_in(text, i + 1)) {
                if (splits_pair(text, i))
                    continue;
                const TextPosition end{line, column_of(line, int(i + head.size()))};
                if (limit < end)
                    return std::nullopt;
                return TextPosition{line, column_of(line, int(i))};
            }
            continue;
        }
        // With line feeds in the term the head can only sit at the line's end, so this is its one
        // candidate start.
        const qsizetype i = text.size() - head.size();
        if (i < min_index || !ends_with(text, head) || splits_pair(text, i))
            continue;
        const int last = line + breaks;
        // The term's last line may lie past the text's last line only when the tail is empty: ab
        // and a line feed then matches a last line ending in ab.
        bool matches = last <= line_count() || (last == line_count() + 1 && tail.isEmpty());
        for (int k = 1; matches && k < breaks; ++k)
            matches = lines_[size_t(line + k - 1)] == parts[k];
        if (matches && last <= line_count())
            matches = starts_with(lines_[size_t(last - 1)], tail);
        if (!matches)
            continue;
        const TextPosition end = last > line_count()
                                     ? end_of_text()
                                     : TextPosition{last, column_of(last, int(tail.size()))};
        if (limit < end)
            return std::nullopt;
        return TextPosition{line, column_of(line, int(i))};
    }
    return std::nullopt;
}

std::vector<bool> TextBuffer::whole_lines_at(const QList<QStringView> &lines) const
{
    // Knuth-Morris-Pratt over lines: comparing the lines afresh at each start took time
    // proportional to the lines of the text times the lines of the term.
    std::vector<bool> found(lines_.size(), false);
    if (lines.isEmpty())
        return found;
    const std::vector<qsizetype> border = border_table(lines);
    qsizetype k = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        while (k > 0 && QStringView(lines_[i]) != lines[k])
            k = border[size_t(k - 1)];
        if (QStringView(lines_[i]) == lines[k] && ++k == lines.size()) {
            // found[i] marks a match starting at line i + 1; falling back by the border finds
            // overlapping runs too: term x, x in lines x, x, x marks 0 and 1.
            found[i + 1 - size_t(k)] = true;
            k = border[size_t(k - 1)];
        }
    }
    return found;
}

QList<TextPosition> TextBuffer::find_all(const QString &term) const
{
    QList<TextPosition> matches;
    if (term.isEmpty())
        return matches;
    const QList<QStringView> parts = QStringView(term).split(QLatin1Char('\n'));
    const int breaks = int(parts.size()) - 1;
    const QStringView head = parts.front();
    const QStringView tail = parts.back();

    if (breaks == 0) {
        const TermSearcher searcher(head);
        for (int line = 1; line <= line_count(); ++line) {
            const QString &text = lines_[size_t(line - 1)];
            const bool surrogates = line_has_surrogates(line);
            // Columns are counted on from the previous hit, so a line with surrogates is scanned
            // once however many hits it holds.
            int counted_index = 0;
            int counted_column = 0;
            for (qsizetype i = searcher.index_in(text, 0); i >= 0;) {
                if (splits_pair(text, i)) {
                    i = searcher.index_in(text, i + 1);
                    continue;
                }
                if (surrogates) {
                    counted_column +=
                        code_point_count(QStringView(text).mid(counted_index, i - counted_index));
                    counted_index = int(i);
                } else {
                    counted_column = int(i);
                }
                matches.append({line, counted_column});
                // The next search starts at this hit's end, so hits never overlap: aa in aaaa
                // gives columns 0 and 2.
                i = searcher.index_in(text, i + head.size());
            }
        }
        return matches;
    }

    // inner_lines_at is indexed from 0, so index line stands for the line after line, where the
    // inner parts begin.
    const std::vector<bool> inner_lines_at = whole_lines_at(parts.mid(1, breaks - 1));
    qsizetype min_index = 0;
    for (int line = 1; line <= line_count(); ++line) {
        const QString &text = lines_[size_t(line - 1)];
        const qsizetype i = text.size() - head.size();
        const qsizetype floor = min_index;
        min_index = 0;
        if (i < floor || !ends_with(text, head) || splits_pair(text, i))
            continue;
        const int last = line + breaks;
        bool matches_here = last <= line_count() || (last == line_count() + 1 && tail.isEmpty());
        // With one line feed there are no inner lines and whole_lines_at marks nothing, so the
        // table is not consulted.
        matches_here = matches_here && (breaks == 1 || inner_lines_at[size_t(line)]);
        if (matches_here && last <= line_count())
            matches_here = starts_with(lines_[size_t(last - 1)], tail);
        if (!matches_here)
            continue;
        matches.append({line, column_of(line, int(i))});
        // The next match may begin no earlier than this one's end.
        line = last - 1;
        min_index = tail.size();
    }
    return matches;
}
