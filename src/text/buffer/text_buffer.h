#pragma once

#include "text/buffer/shared_lines.h"
#include "text/buffer/text_position.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// The exact text of the editing area as a list of lines. Only the line feed ends a line;
// every other character (CR, U+2028, NUL, ...) is stored as it came. The text always ends
// with one terminating line feed, implicit after the last line, that cannot be deleted.
//
// Public positions count columns in code points. Line strings are UTF-16; the
// conversions between the two are fast on lines without surrogates.
class TextBuffer : public QObject
{
    Q_OBJECT

public:
    explicit TextBuffer(QObject *parent = nullptr);

    // Number of lines, at least 1; the last one is ended by the terminating line feed.
    int line_count() const { return int(lines_.size()); }
    // The line's text without its line feed (UTF-16). Lines count from 1.
    const QString &line_text(int line) const { return lines_[size_t(line - 1)]; }
    // Length of a line in code points.
    int line_length(int line) const
    {
        return lengths_.empty() ? int(lines_[size_t(line - 1)].size()) : lengths_[size_t(line - 1)];
    }
    // Number of code points of the whole text, the terminating line feed included.
    qint64 character_count() const;

    // The position just after the terminating line feed.
    TextPosition end_of_text() const { return {line_count() + 1, 0}; }
    // The end of the last line, the place of the terminating line feed.
    TextPosition end_of_last_line() const;
    // The nearest existing position: the end of its line, or the end of the text.
    TextPosition clamped(TextPosition position) const;
    // As clamped, but never after the terminating line feed (where the caret may stand).
    TextPosition clamped_to_last_line(TextPosition position) const;
    // The nearest position plus n characters, each line end counting one, stopping at the
    // end of the text. A negative n counts backwards, stopping at the start.
    TextPosition advanced(TextPosition position, qint64 n) const;
    // Number of characters from a to b (both taken as nearest positions); negative if b < a.
    qint64 distance(TextPosition a, TextPosition b) const;

    // The text from start up to end, line ends as line feeds.
    QString text(TextPosition start, TextPosition end) const;
    QString text(const TextRange &range) const { return text(range.start, range.end); }
    // The whole text, the terminating line feed included.
    QString whole_text() const;

    // Inserts text at the nearest position (the end of the text means before the
    // terminating line feed) and returns the position just after the inserted text.
    TextPosition insert(TextPosition position, const QString &text);
    // Deletes the text between two positions; the terminating line feed stays.
    void remove(TextPosition start, TextPosition end);
    // Replaces the whole text by text followed by the terminating line feed, in one edit.
    // A decoder may give the text's shape (shape_of(text)), found on the way.
    void set_text(QString text, std::optional<TextShape> known_shape = std::nullopt);

    // Conversions between code-point columns and UTF-16 indexes inside one line.
    int utf16_index(int line, int column) const;
    int column_of(int line, int utf16_index) const;
    // True when the line holds surrogate pairs, so that columns and UTF-16 indexes differ.
    bool line_has_surrogates(int line) const
    {
        return line_length(line) != lines_[size_t(line - 1)].size();
    }

    // Offsets count UTF-16 units from the start of the text, each line end counting one, as
    // accessibility tools count them. The offset of the nearest position before the
    // terminating line feed, and the position at an offset: a negative offset gives the
    // start, one past the last line its end. Cost: O(log lines) once the starts of the
    // lines up to there are counted; an edit makes the lines after it count again.
    qint64 utf16_offset(TextPosition position) const;
    TextPosition position_at_utf16_offset(qint64 offset) const;

    // Exact, case-sensitive, literal search for term from start up to stop, a line feed in
    // the term matching a line end. Returns the start of the first occurrence that begins
    // at or after start and ends at or before stop.
    std::optional<TextPosition> find(const QString &term, TextPosition start,
                                     TextPosition stop) const;
    // Every non-overlapping occurrence of term from the start of the text, in one pass: the
    // same list as repeating find from the end of each match.
    QList<TextPosition> find_all(const QString &term) const;

Q_SIGNALS:
    // Emitted just before text between two positions is removed (by remove or set_text),
    // while it can still be read.
    void about_to_remove(TextPosition start, TextPosition end);
    // Emitted after every change, set_text included.
    void edited(const TextEdit &edit);

private:
    // For each line index, whether the given whole lines stand in the text from there on.
    std::vector<bool> whole_lines_at(const QList<QStringView> &lines) const;

    // The texts of the lines, without their line feeds.
    std::vector<QString> lines_;
    // The length of each line in code points, kept with every edit so that no edit recounts
    // a line. Empty while every length is the line's size in UTF-16 units, as in texts
    // without surrogate pairs: most texts, whose line table is then a quarter smaller.
    std::vector<int> lengths_;

    void set_line_length(int line, int length);
    // Fills lengths_ while every length is still the line's size.
    void keep_every_line_length();
    // line_starts_[i]: UTF-16 offset where line i + 1 starts, for the lines counted so far.
    mutable std::vector<qint64> line_starts_{0};

    // The starts of the lines after this one are no longer known.
    void forget_line_starts_after(int line);
    qint64 line_start(int line) const;
    void count_next_line_start() const;
};
