#include "text/buffer/word_units.h"

#include "text/buffer/break_iterator.h"
#include "text/buffer/code_points.h"

#include <algorithm>

namespace {

// How far on each side of an index the units are looked for. Dictionary segmentation
// runs over a whole run of Chinese at once, so a line of megabytes is never handed over
// whole; a word longer than this is crossed in steps.
constexpr qsizetype word_window = 512;
// How far a window's edge moves to reach white space, where a unit surely begins.
constexpr qsizetype edge_search = 64;

char32_t code_point_at(QStringView text, qsizetype index)
{
    if (splits_pair(text, index + 1))
        return QChar::surrogateToUcs4(text[index], text[index + 1]);
    return text[index].unicode();
}

// A segment that ICU does not count as a word is white space or punctuation by its first
// code point; letters and numbers that ICU leaves out still make a word.
WordUnit::Kind kind_of(QStringView text, qsizetype start, BreakIterator::Segment segment)
{
    if (segment == BreakIterator::Segment::word)
        return WordUnit::Kind::word;
    const char32_t c = code_point_at(text, start);
    if (QChar::isSpace(c))
        return WordUnit::Kind::space;
    if (QChar::isLetterOrNumber(c))
        return WordUnit::Kind::word;
    return WordUnit::Kind::punctuation;
}

struct Window
{
    qsizetype from = 0;
    qsizetype to = 0;
};

// A stretch of the line around index whose edges, where they are not the line's own,
// stand before white space if there is some nearby and never inside a surrogate pair.
Window window_around(QStringView line, qsizetype index)
{
    Window w{std::max<qsizetype>(0, index - word_window),
             std::min(line.size(), index + word_window)};
    if (w.from > 0) {
        for (qsizetype i = w.from; i < std::min(index, w.from + edge_search); ++i) {
            if (line[i].isSpace()) {
                w.from = i;
                break;
            }
        }
        if (splits_pair(line, w.from))
            --w.from;
    }
    if (w.to < line.size()) {
        for (qsizetype i = w.to; i > std::max(index + 1, w.to - edge_search); --i) {
            if (line[i].isSpace()) {
                w.to = i;
                break;
            }
        }
        if (splits_pair(line, w.to))
            ++w.to;
    }
    return w;
}

std::vector<WordUnit> units_around(QStringView line, qsizetype index)
{
    const Window w = window_around(line, index);
    std::vector<WordUnit> units = word_units(line.mid(w.from, w.to - w.from));
    for (WordUnit &unit : units) {
        unit.start += w.from;
        unit.end += w.from;
    }
    return units;
}

// The unit with start <= index < end; the last one when index is at the end.
std::vector<WordUnit>::const_iterator unit_holding(const std::vector<WordUnit> &units,
                                                   qsizetype index)
{
    const auto it = std::upper_bound(units.begin(), units.end(), index,
                                     [](qsizetype i, const WordUnit &u) { return i < u.end; });
    return it == units.end() && !units.empty() ? std::prev(it) : it;
}

}  // namespace

std::vector<WordUnit> word_units(QStringView text)
{
    std::vector<WordUnit> units;
    BreakIterator &iterator = BreakIterator::of(BreakIterator::Kind::word);
    iterator.set_text(text);
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = iterator.following(start);
        const WordUnit::Kind kind = kind_of(text, start, iterator.segment_before());
        // Punctuation and white space come from ICU one character at a time; a run of
        // them is one unit, as in the platform's text fields.
        if (!units.empty() && units.back().kind == kind && kind != WordUnit::Kind::word)
            units.back().end = end;
        else
            units.push_back({start, end, kind});
        start = end;
    }
    return units;
}

qsizetype next_word_start(QStringView line, qsizetype index)
{
    if (index >= line.size())
        return line.size();
    const std::vector<WordUnit> units = units_around(line, std::max<qsizetype>(0, index));
    auto it = unit_holding(units, index);
    if (it->kind != WordUnit::Kind::space && std::next(it) != units.end() &&
        std::next(it)->kind == WordUnit::Kind::space)
        ++it;
    return it->end;
}

qsizetype previous_word_start(QStringView line, qsizetype index)
{
    if (index <= 0)
        return 0;
    index = std::min(index, line.size());
    const std::vector<WordUnit> units = units_around(line, index);
    // The unit of the character before index; white space there is passed over.
    auto it = unit_holding(units, index - 1);
    if (it->kind == WordUnit::Kind::space && it != units.begin())
        --it;
    return it->start;
}

WordUnit word_unit_at(QStringView line, qsizetype index)
{
    index = std::clamp<qsizetype>(index, 0, line.size());
    if (line.isEmpty())
        return {index, index, WordUnit::Kind::space};
    const std::vector<WordUnit> units = units_around(line, index);
    return *unit_holding(units, index);
}
