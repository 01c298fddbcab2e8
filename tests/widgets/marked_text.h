#pragma once

// Caret and selection written into the text itself, for the editing area's widget tests.

#include "text_area_test_support.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QTest>

#include <optional>

// A text with marks that it never holds: `|` the caret, `[` and `]` the selection.
struct Marked
{
    QString text;
    TextPosition caret;
    std::optional<TextRange> selection;
};

inline Marked parse(const QString &marked)
{
    Marked m;
    TextPosition at{1, 0};
    TextPosition start;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        const QChar c = marked[i];
        if (c == u'|') {
            m.caret = at;
        } else if (c == u'[') {
            start = at;
        } else if (c == u']') {
            m.selection = TextRange{start, at};
        } else {
            m.text += c;
            if (c == u'\n')
                at = {at.line + 1, 0};
            else if (!c.isLowSurrogate() || i == 0 || !marked[i - 1].isHighSurrogate())
                ++at.column;
        }
    }
    return m;
}

// The area's state in the same notation.
inline QString marked_state(const TextArea &area)
{
    const QString text = shown_text(area);
    const QList<TextRange> ranges = area.selection_ranges();
    // No selection: marks that match no position.
    const TextRange selection = ranges.isEmpty() ? TextRange{{0, -1}, {0, -1}} : ranges.front();
    QString marked;
    TextPosition at{1, 0};
    const auto marks_at = [&](TextPosition p) {
        if (selection.start == p)
            marked += QLatin1Char('[');
        if (area.cursor_position() == p)
            marked += QLatin1Char('|');
        if (selection.end == p)
            marked += QLatin1Char(']');
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool second_half = text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate();
        if (!second_half)
            marks_at(at);
        marked += text[i];
        if (text[i] == u'\n')
            at = {at.line + 1, 0};
        else if (!second_half)
            ++at.column;
    }
    marks_at(at);
    return marked;
}

// Shows a marked text in the area: its text, selection and caret.
inline void show_marked(TextArea *area, const QString &marked)
{
    const Marked m = parse(marked);
    area->set_text(m.text);
    area->clear_selection();
    if (m.selection)
        area->add_selection(m.selection->start, m.selection->end);
    area->set_cursor_position(m.caret);
}

// Runs steps as the user does them: keys by their QKeySequence names ("Ctrl+Shift+Left"),
// "type:text" for typed characters, "commit:text" for what an input method commits.
inline void perform(TextArea *area, const QStringList &steps)
{
    for (const QString &step : steps) {
        if (step.startsWith(QLatin1String("type:"))) {
            QTest::keyClicks(area, step.mid(5));
        } else if (step.startsWith(QLatin1String("commit:"))) {
            QInputMethodEvent event(QString(), {});
            event.setCommitString(step.mid(7));
            QApplication::sendEvent(area, &event);
        } else {
            const QKeyCombination key = QKeySequence::fromString(step)[0];
            QTest::keyClick(area, key.key(), key.keyboardModifiers());
        }
    }
}
