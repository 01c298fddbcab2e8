#pragma once

#include <QMetaType>
#include <QString>

// The three commands of the find window.
enum class FindCommand { find, next, previous };

// What a find command does, decided from the term in the entry and the stored search.
struct FindStep
{
    enum class Action {
        none,         // change nothing
        reset,        // remove the highlight and forget the search
        search,       // search the term anew; its first match becomes current
        search_last,  // search the term anew; its last match becomes current
        step,         // make the stored match at index current
    };

    Action action = Action::none;
    // The new current match, for step.
    int index = -1;
    // Whether the find window is restored and raised after the search, also when it found
    // nothing ("查找" does this; the stepping commands raise it only by showing a match).
    bool raise_window = false;

    friend constexpr bool operator==(const FindStep &, const FindStep &) = default;
};

Q_DECLARE_METATYPE(FindCommand)
Q_DECLARE_METATYPE(FindStep::Action)

// index moved by delta among count items, wrapping at either end. count must be positive.
constexpr int wrapped_index(int index, int delta, int count)
{
    const int moved = (index + delta) % count;
    return moved < 0 ? moved + count : moved;
}

// The step for command, given the entry's term, the stored term, the number of stored
// matches and the current index. The term is compared exactly, never trimmed.
FindStep find_step(FindCommand command, const QString &term, const QString &stored_term,
                   int match_count, int current_index);
