#pragma once

// The editor each widget test gets afresh: a main window and its TextEditor. A test class
// derives from EditorFixture, opens the editor in init() and closes it in cleanup().

#include "app/text_editor.h"
#include "text/view/text_area.h"

#include <QMainWindow>
#include <QTest>

#include <memory>

class EditorFixture
{
protected:
    enum class Shown {
        hidden,       // made only
        shown,        // shown, not waited for
        exposed,      // shown and exposed by the window system
        text_focused  // active, with the keyboard focus in the text
    };

    std::unique_ptr<QMainWindow> main_window;
    std::unique_ptr<TextEditor> editor;

    // Makes a new editor; false when the window did not reach the asked state in time.
    [[nodiscard]] bool open_editor(Shown shown)
    {
        main_window = std::make_unique<QMainWindow>();
        editor = std::make_unique<TextEditor>(main_window.get());
        if (shown == Shown::hidden)
            return true;
        main_window->show();
        switch (shown) {
        case Shown::hidden:
        case Shown::shown:
            return true;
        case Shown::exposed:
            return QTest::qWaitForWindowExposed(main_window.get());
        case Shown::text_focused:
            if (!QTest::qWaitForWindowActive(main_window.get()))
                return false;
            editor->text_area->setFocus();
            return QTest::qWaitFor([this] { return editor->text_area->hasFocus(); });
        }
        return true;
    }

    void close_editor()
    {
        editor.reset();
        main_window.reset();
    }
};
