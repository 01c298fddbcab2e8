#include "text/buffer/break_iterator.h"

#ifdef EDITOR_WINDOWS_ICU
#include <icu.h>
#else
#include <unicode/ubrk.h>
#endif

#include <memory>

BreakIterator &BreakIterator::of(Kind kind)
{
    static std::unique_ptr<BreakIterator> grapheme;
    static std::unique_ptr<BreakIterator> word;
    auto &slot = kind == Kind::grapheme ? grapheme : word;
    if (!slot)
        slot.reset(new BreakIterator(kind));
    return *slot;
}

BreakIterator::BreakIterator(Kind kind)
{
    UErrorCode status = U_ZERO_ERROR;
    // The Chinese locale's rules are the root's; its dictionary splits runs of Han
    // characters into words (我们的编辑器: 我们, 的, 编辑, 器).
    iterator =
        ubrk_open(kind == Kind::grapheme ? UBRK_CHARACTER : UBRK_WORD, "zh", nullptr, 0, &status);
    if (U_FAILURE(status))
        iterator = nullptr;
}

BreakIterator::~BreakIterator()
{
    if (iterator)
        ubrk_close(iterator);
}

void BreakIterator::set_text(QStringView text)
{
    length = text.size();
    if (!iterator)
        return;
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(iterator, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()),
                 &status);
    if (U_FAILURE(status)) {
        ubrk_close(iterator);
        iterator = nullptr;
    }
}

// Without ICU's data every code unit is its own segment, so that the caret still moves.
qsizetype BreakIterator::following(qsizetype index)
{
    if (index >= length)
        return length;
    if (!iterator)
        return index + 1;
    const int32_t next = ubrk_following(iterator, int32_t(index));
    return next == UBRK_DONE ? length : next;
}

qsizetype BreakIterator::preceding(qsizetype index)
{
    if (index <= 0)
        return 0;
    if (!iterator)
        return std::min(index, length + 1) - 1;
    const int32_t previous = ubrk_preceding(iterator, int32_t(std::min(index, length)));
    return previous == UBRK_DONE ? 0 : previous;
}

bool BreakIterator::is_boundary(qsizetype index)
{
    if (index <= 0 || index >= length || !iterator)
        return true;
    return ubrk_isBoundary(iterator, int32_t(index));
}

BreakIterator::Segment BreakIterator::segment_before() const
{
    if (!iterator)
        return Segment::other;
    // UBRK_WORD_NONE is [0, 100): everything that is not a letter, number, kana or ideograph.
    return ubrk_getRuleStatus(iterator) >= UBRK_WORD_NONE_LIMIT ? Segment::word : Segment::other;
}
