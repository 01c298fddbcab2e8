#pragma once

#include "app/text_editor.h"
#include "support/text_position_testing.h"
#include "text/view/text_area.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QStringList>
#include <QTest>

// A shown main window with its editor, the text set, and helpers that read what the find
// commands left behind.
struct FindFixture
{
    QMainWindow main_window;
    TextEditor editor{&main_window};

    explicit FindFixture(const QString &text = {})
    {
        editor.text_area->set_text(text);
        editor.text_area->set_cursor_position({1, 0});
        main_window.resize(800, 600);
        main_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main_window));
    }

    TextArea *area() const { return editor.text_area; }

    // The highlighted text, one part per range.
    QString highlighted() const
    {
        QStringList parts;
        for (const TextRange &range : area()->highlight_ranges())
            if (!range.is_empty())
                parts << area()->buffer().text(range);
        return parts.join(QLatin1Char('|'));
    }

    QString cursor() const
    {
        const TextPosition p = area()->cursor_position();
        return QStringLiteral("%1:%2").arg(p.line).arg(p.column);
    }

    // Opens a find window and puts term in its entry.
    QWidget *open_find_window(const QString &term = {})
    {
        editor.find_text();
        editor.find_window().entry()->setText(term);
        return editor.find_window().window();
    }

    // Lets a closed window's deferred deletion happen.
    static void process_deletions()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
