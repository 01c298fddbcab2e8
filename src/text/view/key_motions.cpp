/*
 * Maps a key event to a caret motion by trying each standard key of a fixed table in turn and
 * returning the first one whose platform binding the event matches, together with that entry's
 * select flag. In a right-to-left paragraph the character and word motions are swapped for their
 * opposites. Row, page, line and text motions pass through unchanged whatever the direction.
 */
#include "text/view/key_motions.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

// One table entry: a standard key and the motion, with its select flag, that the key runs.
struct MotionBinding
{
    QKeySequence::StandardKey key;
    KeyMotion motion;
};

// Looked up in this order; the platform's key bindings decide which key matches.
constexpr MotionBinding motion_bindings[] = {
    {QKeySequence::MoveToNextChar, {Motion::next_character, false}},
    {QKeySequence::MoveToPreviousChar, {Motion::previous_character, false}},
    {QKeySequence::SelectNextChar, {Motion::next_character, true}},
    {QKeySequence::SelectPreviousChar, {Motion::previous_character, true}},
    {QKeySequence::SelectNextWord, {Motion::next_word, true}},
    {QKeySequence::MoveToNextWord, {Motion::next_word, false}},
    {QKeySequence::SelectPreviousWord, {Motion::previous_word, true}},
    {QKeySequence::MoveToPreviousWord, {Motion::previous_word, false}},
    {QKeySequence::SelectNextLine, {Motion::next_row, true}},
    {QKeySequence::MoveToNextLine, {Motion::next_row, false}},
    {QKeySequence::SelectPreviousLine, {Motion::previous_row, true}},
    {QKeySequence::MoveToPreviousLine, {Motion::previous_row, false}},
    {QKeySequence::SelectNextPage, {Motion::next_page, true}},
    {QKeySequence::MoveToNextPage, {Motion::next_page, false}},
    {QKeySequence::SelectPreviousPage, {Motion::previous_page, true}},
    {QKeySequence::MoveToPreviousPage, {Motion::previous_page, false}},
    {QKeySequence::SelectStartOfLine, {Motion::row_start, true}},
    {QKeySequence::MoveToStartOfLine, {Motion::row_start, false}},
    {QKeySequence::SelectEndOfLine, {Motion::row_end, true}},
    {QKeySequence::MoveToEndOfLine, {Motion::row_end, false}},
    {QKeySequence::SelectStartOfBlock, {Motion::line_start, true}},
    {QKeySequence::MoveToStartOfBlock, {Motion::line_start, false}},
    {QKeySequence::SelectEndOfBlock, {Motion::line_end, true}},
    {QKeySequence::MoveToEndOfBlock, {Motion::line_end, false}},
    {QKeySequence::SelectStartOfDocument, {Motion::text_start, true}},
    {QKeySequence::MoveToStartOfDocument, {Motion::text_start, false}},
    {QKeySequence::SelectEndOfDocument, {Motion::text_end, true}},
    {QKeySequence::MoveToEndOfDocument, {Motion::text_end, false}},
};

// The same motion the other way along the line, for the horizontal ones.
Motion mirrored(Motion motion)
{
    // Only these four cases change, each into its partner, so mirroring twice gives back the
    // motion it started from.
    switch (motion) {
    case Motion::next_character:
        return Motion::previous_character;
    case Motion::previous_character:
        return Motion::next_character;
    case Motion::next_word:
        return Motion::previous_word;
    case Motion::previous_word:
        return Motion::next_word;
    // Rows, pages, row and line starts and ends and the text ends keep their logical meaning in
    // either direction.
    default:
        return motion;
    }
}

}  // namespace

std::optional<KeyMotion> motion_for_key(const QKeyEvent &event,
                                        Qt::LayoutDirection paragraph_direction)
{
    // The first match wins, so the table's order decides the result when an event matches more
    // than one standard key.
    for (const MotionBinding &binding : motion_bindings) {
        if (!event.matches(binding.key))
            continue;
        // A copy of the entry, so the constexpr table is never touched; mirroring changes only the
        // motion and keeps the select flag.
        KeyMotion motion = binding.motion;
        // For example Right matches MoveToNextChar, giving next_character; in a right-to-left
        // paragraph that becomes previous_character, which moves the caret toward the right on
        // screen.
        if (paragraph_direction == Qt::RightToLeft)
            motion.motion = mirrored(motion.motion);
        return motion;
    }
    // No standard key in the table matches the event.
    return std::nullopt;
}
