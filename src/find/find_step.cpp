#include "find/find_step.h"

FindStep find_step(FindCommand command, const QString &term, const QString &stored_term,
                   int match_count, int current_index)
{
    using Action = FindStep::Action;
    if (term.isEmpty())
        return command == FindCommand::find ? FindStep{Action::reset} : FindStep{};
    // "查找" always takes a new snapshot, so that it starts again at the first match.
    if (command == FindCommand::find)
        return {Action::search, -1, true};
    if (term != stored_term || match_count == 0)
        return {command == FindCommand::next ? Action::search : Action::search_last};
    const int delta = command == FindCommand::next ? 1 : -1;
    return {Action::step, wrapped_index(current_index, delta, match_count)};
}
