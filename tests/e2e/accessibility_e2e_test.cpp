/*
 * Runs the editor under a private X server with a window manager, an accessibility bus and a
 * scripted screen-reader client, then checks what the editor reports over AT-SPI. Before each
 * test, init brings these up in order and waits until the main window is drawn and active. After
 * each test, cleanup tears them down in reverse and fails the test if the editor has exited. The
 * helpers ask the reader for events, the focused object, the text, all objects and the editing
 * area's ancestors. They reduce the answers to lines or yes/no checks that the tests compare.
 */
#include "support/accessibility_bus.h"
#include "support/main_window_view.h"
#include "support/mounted_disk.h"
#include "support/screen_reader.h"
#include "support/x_session.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// The longest wait, in milliseconds, for starting, asking and polling; menu steps use a much
// shorter limit of their own.
constexpr int wait_ms = 30000;

// Text-changed events of every kind and caret moves count. Selection, focus and showing events do
// not.
bool is_text_event(const QJsonObject &event)
{
    const QString type = event.value(QStringLiteral("event")).toString();
    return type.startsWith(QStringLiteral("object:text-changed")) ||
           type == QStringLiteral("object:text-caret-moved");
}

// A text or caret event as a line: "insert 0 1 a", "delete 2 1 b", "caret 3".
QString event_line(const QJsonObject &event)
{
    const QString type = event.value(QStringLiteral("event")).toString();
    const int detail1 = event.value(QStringLiteral("detail1")).toInt();
    if (type == QStringLiteral("object:text-caret-moved"))
        return QStringLiteral("caret %1").arg(detail1);
    // The third colon-separated field names the change, so "object:text-changed:insert" gives
    // "insert". It is followed by detail1 (the offset), detail2 (the length) and the changed text.
    // A caret line carries only detail1, the new offset.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(type.section(QLatin1Char(':'), 2), QString::number(detail1),
             QString::number(event.value(QStringLiteral("detail2")).toInt()),
             event.value(QStringLiteral("text")).toString());
}

// States are matched by their AT-SPI names, such as "active", "focused" or "multi-line".
bool has_state(const QJsonObject &object, const char *state)
{
    return object.value(QStringLiteral("states")).toArray().contains(QString::fromLatin1(state));
}

}  // namespace

// The editor as a screen reader meets it over AT-SPI, in a private X server and D-Bus
// session: a client that listens for text, caret and selection events while the editor is
// typed into, pasted into and made to select, and that asks for the names and roles of
// its entries and dialogs. The editor must survive all of it.
class AccessibilityE2eTest : public QObject
{
    Q_OBJECT

private:
    // These are made in init in this order and released in reverse by cleanup. The bus, reader and
    // view each take the session, so the session must outlive them.
    std::unique_ptr<XSession> session;
    std::unique_ptr<AccessibilityBus> bus;
    std::unique_ptr<ScreenReader> reader;
    std::unique_ptr<MainWindowView> view;
    // The handle that wait_for_window returned for the main window's title; init uses it to
    // activate the window and to build the view.
    QString main_window;

    // The text and caret events of the editing area so far, as lines.
    QStringList text_events()
    {
        QStringList lines;
        // Rebuilt from every event the reader has kept since its last forget_events, so each call
        // sees the whole list so far.
        for (const QJsonObject &event : reader->events()) {
            if (is_text_event(event))
                lines.append(event_line(event));
        }
        return lines;
    }

    // Waits until the editing area has sent the given text and caret events, in this order
    // (and no others); returns what it sent.
    QStringList wait_for_text_events(const QStringList &expected)
    {
        // Only the count is awaited; the expected strings are not looked at here. Callers may
        // therefore pass placeholders and do the comparison themselves.
        XSession::wait_until([&] { return text_events().size() >= expected.size(); }, wait_ms,
                             50);
        // Late extra events would show as a difference.
        QTest::qWait(300);
        return text_events();
    }

    QJsonObject focused()
    {
        // If the answer has no "focused" member, this gives an empty object, which matches no
        // role.
        return reader->ask(QStringLiteral("focused"), wait_ms)
            .value(QStringLiteral("focused"))
            .toObject();
    }

    bool editing_area_focused()
    {
        const QJsonObject object = focused();
        // The editing area is told apart from single-line entries by the multi-line state on a
        // text role.
        return object.value(QStringLiteral("role")).toString() == QStringLiteral("text") &&
               has_state(object, "multi-line");
    }

    QString editing_area_text()
    {
        return reader->ask(QStringLiteral("text"), wait_ms)
            .value(QStringLiteral("text"))
            .toString();
    }

    // The name of the menu item that took the focus last, from the focus events.
    QString last_focused_menu_item()
    {
        // Scans all kept events and keeps the last match. The result is empty until a menu item
        // has gained the focus since forget_events.
        QString name;
        for (const QJsonObject &event : reader->events()) {
            if (event.value(QStringLiteral("event")).toString() ==
                    QStringLiteral("object:state-changed:focused") &&
                event.value(QStringLiteral("detail1")).toInt() == 1 &&
                event.value(QStringLiteral("role")).toString() == QStringLiteral("menu item"))
                name = event.value(QStringLiteral("name")).toString();
        }
        return name;
    }

    // Presses a key and waits until the menu item with the given name has the focus.
    bool step_to_menu_item(const QString &key, const QString &name)
    {
        // Taken before the key, so the wait ends at the first change of menu focus. The new item
        // must then be the named one. The 3000 ms limit lets a stray key fail quickly, so
        // select_all_by_keyboard can try again.
        const QString before = last_focused_menu_item();
        return session->key(key) &&
               XSession::wait_until([&] { return last_focused_menu_item() != before; }, 3000,
                                    50) &&
               last_focused_menu_item() == name;
    }

    // The editing area has the focus from the start.
    void wait_for_editing_area_focus()
    {
        QVERIFY2(XSession::wait_until([&] { return editing_area_focused(); }, wait_ms, 100),
                 "the editing area does not have the focus");
    }

    // "编辑" → "全选" with the keyboard only: Alt to the menu bar, Right to "编辑", Down
    // into its menu, Return on its first item.
    // "编辑" → "全选" with the keyboard only: Alt to the menu bar, Right to "编辑", Down
    // into its menu, Return on its first item. Now and then, just after the window became
    // active, the keys after Alt go astray (the toolkit seems to miss the release of the
    // synthetic Alt); Escape and a new start get past that.
    void select_all_by_keyboard()
    {
        // At most three tries; each try stops at its first step that fails.
        bool reached = false;
        for (int attempt = 0; attempt < 3 && !reached; ++attempt) {
            if (attempt > 0) {
                // Two Escapes, one to close an open menu and one to leave the menu bar, so the
                // next Alt starts afresh.
                QVERIFY(session->key(QStringLiteral("Escape")));
                QVERIFY(session->key(QStringLiteral("Escape")));
            }
            reached = step_to_menu_item(QStringLiteral("alt"), QStringLiteral("文件")) &&
                      step_to_menu_item(QStringLiteral("Right"), QStringLiteral("编辑")) &&
                      step_to_menu_item(QStringLiteral("Down"), QStringLiteral("全选"));
        }
        QVERIFY2(reached, "the keys did not lead to 编辑 → 全选");
        // Events are cleared before Return, so what follows comes only from choosing the item.
        reader->forget_events();
        QVERIFY(session->key(QStringLiteral("Return")));
    }

    QList<QJsonObject> objects()
    {
        QList<QJsonObject> found;
        // Each object is read below by its role, name and states.
        const QJsonArray all =
            reader->ask(QStringLiteral("objects"), wait_ms).value(QStringLiteral("objects")).toArray();
        for (const QJsonValue &value : all)
            found.append(value.toObject());
        return found;
    }

    bool main_window_active()
    {
        // The main window is looked for as a frame titled 文本编辑器 in the active state; the ancestors
        // test expects the same role and title.
        const QList<QJsonObject> all = objects();
        return std::any_of(all.cbegin(), all.cend(), [](const QJsonObject &object) {
            return object.value(QStringLiteral("role")).toString() == QStringLiteral("frame") &&
                   object.value(QStringLiteral("name")).toString() == QStringLiteral("文本编辑器") &&
                   has_state(object, "active");
        });
    }

    bool has_object(const QString &role, const QString &name)
    {
        const QList<QJsonObject> all = objects();
        return std::any_of(all.cbegin(), all.cend(), [&](const QJsonObject &object) {
            return object.value(QStringLiteral("role")).toString() == role &&
                   object.value(QStringLiteral("name")).toString() == name;
        });
    }

    QList<QJsonObject> editing_area_ancestors()
    {
        QList<QJsonObject> found;
        // The tests expect this list to end with the application, with the main window just before
        // it.
        const QJsonArray all = reader->ask(QStringLiteral("ancestors"), wait_ms)
                                   .value(QStringLiteral("ancestors"))
                                   .toArray();
        for (const QJsonValue &value : all)
            found.append(value.toObject());
        return found;
    }

private Q_SLOTS:
    void init()
    {
        // Each piece needs the one before it: the bus and the reader run in the session, the
        // editor starts once the reader listens, and the view reads the main window once it is
        // found.
        session = std::make_unique<XSession>();
        QVERIFY2(session->start(XSession::with_window_manager), session->last_error());
        bus = std::make_unique<AccessibilityBus>(*session);
        QVERIFY2(bus->start(wait_ms), bus->last_error());
        reader = std::make_unique<ScreenReader>(*session);
        QVERIFY2(reader->start(wait_ms), reader->last_error());
        QVERIFY2(session->start_editor(), session->last_error());
        // The anchored pattern matches only a window titled exactly 文本编辑器.
        main_window = session->wait_for_window(QStringLiteral("^文本编辑器$"), wait_ms);
        QVERIFY2(!main_window.isEmpty() && session->activate(main_window), session->last_error());
        view = std::make_unique<MainWindowView>(*session, main_window);
        QVERIFY2(view->wait_until_drawn(wait_ms), view->last_error());
        // Keys typed before the editor knows that its window is active go astray.
        QVERIFY2(XSession::wait_until([&] { return main_window_active(); }, wait_ms, 100),
                 "the main window did not become active");
        // Start-up events are dropped here, so each test counts only what its own keys cause.
        reader->forget_events();
    }

    void cleanup()
    {
        // This is read while the session still exists. The verdict comes only after everything is
        // released, so a failing check still leaves nothing running.
        const bool survived = session->editor_running();
        view.reset();
        reader.reset();
        bus.reset();
        session.reset();
        QVERIFY2(survived, "the editor ended while a screen reader listened");
    }

    void editing_area_has_the_focus_at_start_and_takes_tab_as_a_character()
    {
        wait_for_editing_area_focus();
        // Tab must go into the text as a character, not move the focus: a tab inserted at 0, the
        // caret at 1, and the editing area still focused.
        QVERIFY(session->key(QStringLiteral("Tab")));
        // Two empty placeholders: only a count of two events is awaited before the comparison.
        QCOMPARE(wait_for_text_events({{}, {}}),
                 QStringList({QStringLiteral("insert 0 1 \t"), QStringLiteral("caret 1")}));
        QVERIFY(editing_area_focused());
        QCOMPARE(editing_area_text(), QStringLiteral("\t"));
    }

    void typing_and_deleting_send_their_changes_before_the_caret()
    {
        wait_for_editing_area_focus();
        // Cleared after the focus wait, so only the events of the keys below are compared.
        reader->forget_events();
        QVERIFY(session->type_text(QStringLiteral("ab")));
        QVERIFY(session->key(QStringLiteral("BackSpace")));
        QVERIFY(session->key(QStringLiteral("Home")));
        QVERIFY(session->key(QStringLiteral("Delete")));
        // Each change comes before its caret move. BackSpace removes b at 1, then the caret moves
        // to 1. Home only moves the caret to 0. Delete there removes a at 0 with no caret event,
        // as the caret stays put.
        const QStringList expected = {
            QStringLiteral("insert 0 1 a"), QStringLiteral("caret 1"),
            QStringLiteral("insert 1 1 b"), QStringLiteral("caret 2"),
            QStringLiteral("delete 1 1 b"), QStringLiteral("caret 1"),
            QStringLiteral("caret 0"),      QStringLiteral("delete 0 1 a")};
        QCOMPARE(wait_for_text_events(expected), expected);
        QCOMPARE(editing_area_text(), QString());
    }

    void copy_paste_and_cut_send_their_changes()
    {
        wait_for_editing_area_focus();
        QVERIFY(session->type_text(QStringLiteral("ab")));
        QVERIFY(session->key(QStringLiteral("shift+Home")));
        QVERIFY(session->key(QStringLiteral("ctrl+c")));
        QVERIFY(session->key(QStringLiteral("End")));
        // At least five text and caret events show that the typing and selecting have been handled
        // before the events are cleared.
        QVERIFY(XSession::wait_until([&] { return text_events().size() >= 5; }, wait_ms, 50));
        reader->forget_events();
        QVERIFY(session->key(QStringLiteral("ctrl+v")));
        QVERIFY(session->key(QStringLiteral("shift+Home")));
        QVERIFY(session->key(QStringLiteral("ctrl+x")));
        // Pasting ab at the end inserts 2 characters at offset 2, and the caret moves to 4.
        // Shift+Home moves it to 0, and cutting the selection removes all four characters from 0.
        const QStringList expected = {QStringLiteral("insert 2 2 ab"), QStringLiteral("caret 4"),
                                      QStringLiteral("caret 0"),
                                      QStringLiteral("delete 0 4 abab")};
        QCOMPARE(wait_for_text_events(expected), expected);
    }

    void select_all_by_keyboard_sends_one_selection_event_and_leaves_the_menu_bar()
    {
        wait_for_editing_area_focus();
        // Three lines of 3, 3 and 5 characters, each with its newline, make the 14 characters
        // awaited below.
        for (const char *line : {"one", "two", "three"}) {
            QVERIFY(session->type_text(QString::fromLatin1(line)));
            QVERIFY(session->key(QStringLiteral("Return")));
        }
        QVERIFY(XSession::wait_until([&] { return editing_area_text().size() == 14; }, wait_ms,
                                     100));
        select_all_by_keyboard();
        const auto is_selection_event = [](const QJsonObject &event) {
            return event.value(QStringLiteral("event")).toString() ==
                   QStringLiteral("object:text-selection-changed");
        };
        // Events were cleared just before Return in select_all_by_keyboard, so this sees only what
        // choosing the item caused.
        QVERIFY2(reader->wait_for_event(is_selection_event, wait_ms), "no selection event");
        // A pause, so that a second selection event, if one comes, arrives before the count.
        QTest::qWait(300);
        const QList<QJsonObject> events = reader->events();
        QCOMPARE(std::count_if(events.cbegin(), events.cend(), is_selection_event), 1);
        // The focus goes back where it was.
        QVERIFY2(XSession::wait_until([&] { return editing_area_focused(); }, wait_ms, 100),
                 "the focus did not return to the editing area");
    }

    // A screen reader takes the nearest "frame" above an object for its window: only the
    // main window may be one, and only the editing area holds the focus.
    void editing_area_lies_in_the_main_window_with_no_frame_between()
    {
        wait_for_editing_area_focus();
        const QList<QJsonObject> above = editing_area_ancestors();
        QVERIFY(above.size() >= 2);
        // The application is the outermost ancestor, and the window just inside it must be the
        // main window's frame.
        QCOMPARE(above.back().value(QStringLiteral("role")).toString(),
                 QStringLiteral("application"));
        const QJsonObject window = above[above.size() - 2];
        QCOMPARE(window.value(QStringLiteral("role")).toString(), QStringLiteral("frame"));
        QCOMPARE(window.value(QStringLiteral("name")).toString(), QStringLiteral("文本编辑器"));
        // The condition i + 2 < size skips the last two entries, the window and the application;
        // every level nearer the editing area must be something other than a frame.
        for (qsizetype i = 0; i + 2 < above.size(); ++i) {
            const QString role = above[i].value(QStringLiteral("role")).toString();
            QVERIFY2(role != QStringLiteral("frame"),
                     qPrintable(
                         QStringLiteral("a frame at level %1 above the editing area").arg(i + 1)));
        }
        // Exactly one object in the whole tree may carry the focused state.
        const QList<QJsonObject> all = objects();
        QCOMPARE(
            std::count_if(all.cbegin(), all.cend(),
                          [](const QJsonObject &object) { return has_state(object, "focused"); }),
            1);
    }

    // After 编辑 → 全选 the window is activated again; the caret moves after it must come
    // from the window that is then active, or a screen reader drops them.
    void caret_moves_after_select_all_come_from_the_active_main_window()
    {
        wait_for_editing_area_focus();
        // Seven characters, which the wait below checks for before the menu is used.
        QVERIFY(session->type_text(QStringLiteral("one two")));
        QVERIFY(
            XSession::wait_until([&] { return editing_area_text().size() == 7; }, wait_ms, 100));
        select_all_by_keyboard();
        QVERIFY2(XSession::wait_until([&] { return editing_area_focused(); }, wait_ms, 100),
                 "the focus did not return to the editing area");
        QTest::qWait(300);
        // Cleared once the focus is back, so only the caret events of Left and Right are looked
        // at.
        reader->forget_events();
        // Left ends the selection at its start, Right moves on from there.
        QVERIFY(session->key(QStringLiteral("Left")) && session->key(QStringLiteral("Right")));
        const auto caret_events = [&] {
            QList<QJsonObject> found;
            for (const QJsonObject &event : reader->events()) {
                if (event.value(QStringLiteral("event")).toString() ==
                    QStringLiteral("object:text-caret-moved"))
                    found.append(event);
            }
            return found;
        };
        QVERIFY2(XSession::wait_until([&] { return caret_events().size() >= 2; }, wait_ms, 50),
                 "the caret events did not arrive");
        const QList<QJsonObject> carets = caret_events();
        // The selection starts at 0 and Right moves one on from there, so the last caret offset is
        // 1.
        QCOMPARE(carets.back().value(QStringLiteral("detail1")).toInt(), 1);
        for (const QJsonObject &caret : carets) {
            // Every caret event must name the active main window as its window, not only the last
            // one.
            const QJsonObject window = caret.value(QStringLiteral("window")).toObject();
            QCOMPARE(window.value(QStringLiteral("role")).toString(), QStringLiteral("frame"));
            QCOMPARE(window.value(QStringLiteral("name")).toString(), QStringLiteral("文本编辑器"));
            QVERIFY2(window.value(QStringLiteral("active")).toBool(),
                     "the caret's window is not active");
        }
    }

    // A refused size appears as a notification that carries its message, which Orca speaks
    // as it is shown.
    void refused_font_size_is_shown_as_a_notification()
    {
        // Menu 2, item 1 opens the font-size dialog, as the data rows of the naming test show.
        QVERIFY2(view->choose(2, 1, wait_ms), view->last_error());
        const QString dialog = session->wait_for_window(QStringLiteral("^选择字体大小$"), wait_ms);
        QVERIFY(!dialog.isEmpty() && session->activate(dialog));
        // The dialog must be exposed before keys are typed into it.
        QVERIFY(XSession::wait_until(
            [&] { return has_object(QStringLiteral("dialog"), QStringLiteral("选择字体大小")); },
            wait_ms, 100));
        // Replacing the entry's content with letters gives a size that is refused.
        QVERIFY(session->key(QStringLiteral("ctrl+a")) &&
                session->type_text(QStringLiteral("abc")));
        // Cleared before Return, so the showing event found below belongs to the message.
        reader->forget_events();
        QVERIFY(session->key(QStringLiteral("Return")));
        const auto is_message_shown = [](const QJsonObject &event) {
            return event.value(QStringLiteral("event")).toString() ==
                       QStringLiteral("object:state-changed:showing") &&
                   event.value(QStringLiteral("detail1")).toInt() == 1 &&
                   event.value(QStringLiteral("role")).toString() == QStringLiteral("notification");
        };
        QVERIFY2(reader->wait_for_event(is_message_shown, wait_ms), "no notification was shown");
        const QList<QJsonObject> events = reader->events();
        const QJsonObject shown = *std::find_if(events.cbegin(), events.cend(), is_message_shown);
        // The notification is named by the message text itself.
        QCOMPARE(shown.value(QStringLiteral("name")).toString(), QStringLiteral("请输入正整数。"));
        QVERIFY(has_object(QStringLiteral("notification"), QStringLiteral("请输入正整数。")));
        QVERIFY(session->key(QStringLiteral("Escape")));
    }

    void current_find_match_is_read_with_its_background_colour()
    {
        wait_for_editing_area_focus();
        // "one two", a newline and "two one" make the 15 characters awaited below.
        QVERIFY(session->type_text(QStringLiteral("one two")));
        QVERIFY(session->key(QStringLiteral("Return")));
        QVERIFY(session->type_text(QStringLiteral("two one")));
        QVERIFY(XSession::wait_until([&] { return editing_area_text().size() == 15; }, wait_ms,
                                     100));
        // Menu 1, item 1 opens the find window, as the data rows show.
        QVERIFY2(view->choose(1, 1, wait_ms), view->last_error());
        const QString find_window = session->wait_for_window(QStringLiteral("^查找$"), wait_ms);
        QVERIFY2(!find_window.isEmpty() && session->activate(find_window), session->last_error());
        QVERIFY(session->type_text(QStringLiteral("two")));
        QVERIFY(session->key(QStringLiteral("Return")));

        // The first "two", at offsets 4 to 7, is the current match.
        QJsonObject run;
        QVERIFY2(XSession::wait_until(
                     [&] {
                         // Offset 5 lies inside the first "two". Its attributes appear only once
                         // the search has run, so they are polled.
                         run = reader->ask(QStringLiteral("attributes 5"), wait_ms);
                         return !run.value(QStringLiteral("attributes")).toObject().isEmpty();
                     },
                     wait_ms, 100),
                 "the match has no attributes");
        QCOMPARE(run.value(QStringLiteral("attributes")).toObject().value(QStringLiteral("bg-color")),
                 QJsonValue(QStringLiteral("205,232,255")));
        QCOMPARE(run.value(QStringLiteral("start")).toInt(), 4);
        QCOMPARE(run.value(QStringLiteral("end")).toInt(), 7);
        // Offset 9 lies in the second line's "two", which is not the current match and so has no
        // attributes.
        const QJsonObject plain = reader->ask(QStringLiteral("attributes 9"), wait_ms);
        QVERIFY(plain.value(QStringLiteral("attributes")).toObject().isEmpty());

        // A line is read as one line of the text.
        const QJsonObject line = reader->ask(QStringLiteral("line 10"), wait_ms);
        QCOMPARE(line.value(QStringLiteral("line")).toString(), QStringLiteral("two one"));
        QCOMPARE(line.value(QStringLiteral("start")).toInt(), 8);
        QCOMPARE(line.value(QStringLiteral("end")).toInt(), 15);
    }

    void windows_and_entries_are_named_data()
    {
        // Each row names the menu and item that open a window, the role and title the window must
        // have, and the name its entry must take from its label.
        QTest::addColumn<int>("menu");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("window_role");
        QTest::addColumn<QString>("window_name");
        QTest::addColumn<QString>("entry_name");
        QTest::newRow("find window") << 1 << 1 << QStringLiteral("dialog") << QStringLiteral("查找")
                                     << QStringLiteral("查找:");
        QTest::newRow("family dialog") << 2 << 0 << QStringLiteral("dialog")
                                       << QStringLiteral("选择字体")
                                       << QStringLiteral("字体名称：");
        QTest::newRow("size dialog") << 2 << 1 << QStringLiteral("dialog")
                                     << QStringLiteral("选择字体大小")
                                     << QStringLiteral("字体大小（数字）：");
    }

    void windows_and_entries_are_named()
    {
        QFETCH(int, menu);
        QFETCH(int, item);
        QFETCH(QString, window_role);
        QFETCH(QString, window_name);
        QFETCH(QString, entry_name);
        QVERIFY2(view->choose(menu, item, wait_ms), view->last_error());
        // The title is anchored at both ends, so only a window with exactly that title matches.
        QVERIFY(!session->wait_for_window(QLatin1Char('^') + window_name + QLatin1Char('$'), wait_ms)
                     .isEmpty());
        QVERIFY2(XSession::wait_until([&] { return has_object(window_role, window_name); },
                                      wait_ms, 100),
                 "the window is not exposed with its role and title");
        // The entry's accessible name must be its label's text, colon included.
        QVERIFY2(has_object(QStringLiteral("text"), entry_name), "the entry has not its label's name");
    }

    // A save onto a read-only disk: the box that says why is an alert whose words a screen
    // reader can read.
    void refused_save_is_read_as_an_alert()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A small read-only file system is mounted on the temporary folder. Where mounting is not
        // allowed, the test is skipped rather than failed.
        const MountedDisk disk(folder.path(), "size=64k", MS_RDONLY);
        if (!disk.mounted())
            QSKIP("no read-only file system of our own can be mounted here");

        // Menu 0, item 2 opens the 另存为 dialog.
        QVERIFY2(view->choose(0, 2, wait_ms), view->last_error());
        const QString dialog = session->wait_for_window(QStringLiteral("^另存为$"), wait_ms);
        QVERIFY(!dialog.isEmpty() && session->activate(dialog));
        // The folder first (the dialog goes there), then the name.
        QVERIFY(session->key(QStringLiteral("ctrl+a")) &&
                session->type_text(folder.path() + u'/') &&
                session->key(QStringLiteral("Return")) && session->key(QStringLiteral("ctrl+a")) &&
                session->type_text(QStringLiteral("note.txt")) &&
                session->key(QStringLiteral("Return")));

        // The message holds the full path that was typed, so the expected label is built from the
        // folder's path.
        const QString said = QStringLiteral("无法保存“%1/note.txt”：拒绝访问。").arg(folder.path());
        QVERIFY2(XSession::wait_until(
                     [&] { return has_object(QStringLiteral("alert"), QStringLiteral("保存")); },
                     wait_ms, 100),
                 "no alert named 保存");
        QVERIFY2(has_object(QStringLiteral("label"), said), qPrintable(said));
        QVERIFY(has_object(QStringLiteral("push button"), QStringLiteral("确定")));
        QVERIFY(session->key(QStringLiteral("Return")));
        // Return presses 确定, and the alert must then leave the tree.
        QVERIFY2(XSession::wait_until(
                     [&] { return !has_object(QStringLiteral("alert"), QStringLiteral("保存")); },
                     wait_ms, 100),
                 "the box stayed open");
    }
};

QTEST_MAIN(AccessibilityE2eTest)
#include "accessibility_e2e_test.moc"
