#pragma once

#include <QStringView>

#include <vector>

struct UBreakIterator;

// An ICU break iterator over UTF-16 text, opened once per kind and reused: opening one
// loads its rules, which costs far more than finding a few boundaries. Indices are UTF-16
// indices into the text last given to set_text, which must outlive the queries.
class BreakIterator
{
public:
    enum class Kind {
        grapheme,  // user-perceived characters (extended grapheme clusters)
        word,      // words, with ICU's dictionary for Chinese and other scripts without spaces
    };

    // What a word boundary ends: a word of letters, numbers, kana or ideographs, or
    // anything else (white space, punctuation, symbols, emoji).
    enum class Segment { word, other };

    // The program's one iterator of a kind; the editor runs on one thread.
    static BreakIterator &of(Kind kind);

    ~BreakIterator();
    BreakIterator(const BreakIterator &) = delete;
    BreakIterator &operator=(const BreakIterator &) = delete;

    void set_text(QStringView text);
    // The first boundary after index, or the end of the text.
    qsizetype following(qsizetype index);
    // The last boundary before index, or 0.
    qsizetype preceding(qsizetype index);
    bool is_boundary(qsizetype index);
    // What the segment that ends at the boundary last returned by following or preceding
    // holds; only meaningful for word iterators.
    Segment segment_before() const;

private:
    explicit BreakIterator(Kind kind);

    UBreakIterator *iterator = nullptr;
    qsizetype length = 0;
};
