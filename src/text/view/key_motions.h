#pragma once

#include <QtCore/qnamespace.h>

#include <optional>

class QKeyEvent;

// The caret motions the editing area's keys run, and which standard key runs which.
enum class Motion {
    next_character,
    previous_character,
    next_word,
    previous_word,
    next_row,
    previous_row,
    next_page,
    previous_page,
    row_start,
    row_end,
    line_start,
    line_end,
    text_start,
    text_end,
};

// A motion and whether it extends the selection instead of ending it.
struct KeyMotion
{
    Motion motion = Motion::next_character;
    bool select = false;
    friend constexpr bool operator==(const KeyMotion &, const KeyMotion &) = default;
};

// The motion the platform's binding of the key event runs, if any, in a paragraph of the
// given direction: in a right-to-left one, Left and Right (alone, with Shift or Ctrl) go
// the way they point on screen, that is forward and back the other way round, as in the
// toolkit's own text controls. Home and End stay logical.
std::optional<KeyMotion> motion_for_key(const QKeyEvent &event,
                                        Qt::LayoutDirection paragraph_direction);

// Whether the motion keeps the remembered x, as moving by rows and pages does.
constexpr bool keeps_remembered_x(Motion motion)
{
    return motion == Motion::next_row || motion == Motion::previous_row ||
           motion == Motion::next_page || motion == Motion::previous_page;
}
