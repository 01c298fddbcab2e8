#pragma once

#include "find/find_match.h"

#include <QList>
#include <QString>

// The last search: its term, its matches in text order and the one shown, -1 for none.
struct FindState
{
    QList<FindMatch> matches;
    int current_index = -1;
    QString search_term;
};
