#pragma once

// What the editing area's widget tests share.

#include "support/text_position_testing.h"
#include "text/view/text_area.h"

#include <QKeySequence>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(QKeySequence::StandardKey)

// The text the user sees: the whole text without the terminating line feed.
inline QString shown_text(const TextArea &area)
{
    return area.buffer().text({1, 0}, area.buffer().end_of_last_line());
}

// Types the platform's first key binding of a standard key.
inline void press(QWidget *widget, QKeySequence::StandardKey key)
{
    const QKeyCombination combination = QKeySequence::keyBindings(key).value(0)[0];
    QTest::keyClick(widget, combination.key(), combination.keyboardModifiers());
}

// An editing area of the given size in a monospaced font, shown, with the keyboard focus.
inline std::unique_ptr<TextArea> shown_text_area(QSize size)
{
    auto area = std::make_unique<TextArea>();
    area->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 11));
    area->resize(size);
    area->show();
    if (!QTest::qWaitForWindowExposed(area.get()))
        return nullptr;
    area->setFocus();
    return area;
}
