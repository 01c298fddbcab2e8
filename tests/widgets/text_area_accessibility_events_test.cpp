/*
 * Records what the editing area reports to assistive technology while it is edited, and checks it
 * against the expected event lines. An update handler receives every accessible event, keeps those
 * whose object is a TextArea, and turns them into short strings in the shared list "heard".
 * initTestCase installs the handler and activates platform accessibility, so events are produced
 * at all. Each test makes a fresh session and clipboard, sets text, caret and selection, clears
 * "heard", runs one edit, and compares the lines heard from that edit alone.
 */
#include "editor_session.h"

#include <QAccessible>
#include <QClipboard>
#include <QTemporaryDir>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

// What a screen reader hears from the editing area as it is edited: for each edit path
// the insert, remove or update event with its offset (in UTF-16 units, as the accessible
// text counts) and its text, before the caret event; and one selection event per command.
namespace {

// Kept at file scope because installUpdateHandler takes a plain function pointer, so hear() has no
// other way to reach the list.
QStringList heard;

// Formats text events as the kind, the change offset and the text; every other event type gives an
// empty string, which hear() drops.
QString event_line(QAccessibleEvent *event)
{
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto *insert = static_cast<QAccessibleTextInsertEvent *>(event);
        return QStringLiteral("insert %1 %2").arg(insert->changePosition()).arg(insert->textInserted());
    }
    case QAccessible::TextRemoved: {
        auto *remove = static_cast<QAccessibleTextRemoveEvent *>(event);
        return QStringLiteral("remove %1 %2").arg(remove->changePosition()).arg(remove->textRemoved());
    }
    case QAccessible::TextUpdated: {
        auto *update = static_cast<QAccessibleTextUpdateEvent *>(event);
        // The two-string arg() fills %2 and %3 in one pass, so a removed text that itself holds
        // "%3" is not substituted again.
        return QStringLiteral("update %1 %2|%3")
            .arg(update->changePosition())
            .arg(update->textRemoved(), update->textInserted());
    }
    case QAccessible::TextCaretMoved:
        return QStringLiteral("caret %1")
            .arg(static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition());
    case QAccessible::TextSelectionChanged: {
        auto *selection = static_cast<QAccessibleTextSelectionEvent *>(event);
        return QStringLiteral("selection %1 %2")
            .arg(selection->selectionStart())
            .arg(selection->selectionEnd());
    }
    default:
        return {};
    }
}

// Only what the editing area says: the file dialog's own widgets speak too.
void hear(QAccessibleEvent *event)
{
    // Events from any object other than a TextArea are ignored, which keeps dialog and menu events
    // out of the comparison.
    if (!qobject_cast<TextArea *>(event->object()))
        return;
    const QString line = event_line(event);
    if (!line.isEmpty())
        heard.append(line);
}

// One value per way the text can change; the data table names the edit and run() performs it.
enum class Edit {
    type_x,
    input_method_commit,
    backspace,
    delete_key,
    paste_key,
    paste_command,
    cut_key,
    program_insert,
    program_delete,
    set_text,
    new_file,
    open_file,
};

}  // namespace

// The macro has to stand at global scope, outside the anonymous namespace, so Edit can be used as
// a QTest data column.
Q_DECLARE_METATYPE(Edit)

class TextAreaAccessibilityEventsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<EditorSession> session;

    void run(Edit edit)
    {
        TextArea *area = session->area();
        switch (edit) {
        case Edit::type_x:
            QTest::keyClicks(area, QStringLiteral("x"));
            break;
        case Edit::input_method_commit: {
            // An event carrying only a commit string inserts the whole string as one piece, heard
            // as a single insertion.
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("中文"));
            QApplication::sendEvent(area, &commit);
            break;
        }
        case Edit::backspace:
            QTest::keyClick(area, Qt::Key_Backspace);
            break;
        case Edit::delete_key:
            QTest::keyClick(area, Qt::Key_Delete);
            break;
        case Edit::paste_key:
            QTest::keySequence(area, QKeySequence::Paste);
            break;
        case Edit::paste_command:
            session->editor->paste();
            break;
        case Edit::cut_key:
            QTest::keySequence(area, QKeySequence::Cut);
            break;
        case Edit::program_insert:
            area->insert_text({1, 1}, QStringLiteral("Z"));
            break;
        case Edit::program_delete:
            area->delete_text({1, 0}, {2, 0});
            break;
        case Edit::set_text:
            area->set_text(QStringLiteral("new\ntext"));
            break;
        case Edit::new_file:
            session->editor->new_file();
            break;
        case Edit::open_file: {
            // The temporary folder and its file are deleted when this block ends, after
            // session->open has returned.
            QTemporaryDir folder;
            const QString path = folder.filePath(QStringLiteral("opened.txt"));
            QFile file(path);
            // QVERIFY returns only from run(), not from the test function; a failure here still
            // leaves "heard" short of the expected lines.
            QVERIFY(file.open(QIODevice::WriteOnly));
            // These bytes are "x", a line feed, the UTF-8 form of the astral character the 打开 row
            // expects, and "y".
            file.write("x\n\xF0\x9F\x98\x80y");
            file.close();
            QVERIFY(session->open(path));
            break;
        }
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The handler is installed before accessibility is switched on, so no event can reach the
        // default handler in between.
        QAccessible::installUpdateHandler(&hear);
        // As when a screen reader runs: the events are made and sent, here to hear().
        QPlatformAccessibility *platform =
            QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
    }

    void init()
    {
        session = std::make_unique<EditorSession>();
        // The pasted "pq\nr" is four UTF-16 units, which is why a paste at offset 1 leaves the
        // caret at 5.
        QGuiApplication::clipboard()->setText(QStringLiteral("pq\nr"));
        // Creating the session can itself produce events, which would otherwise be counted.
        heard.clear();
    }

    void cleanup() { session.reset(); }

    void each_edit_is_heard_with_its_offset_and_text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextPosition>("caret");
        QTest::addColumn<TextRange>("selected");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("expected");
        const TextRange none{};
        // Lines of the text and offsets: "ab" is 0-2, its line feed 2, "cd" 3-5.
        QTest::newRow("typing") << QStringLiteral("ab\ncd") << TextPosition{2, 1} << none << Edit::type_x
                                << QStringList{"insert 4 x", "caret 5"};
        // The astral character is two UTF-16 units, so column 1 of its line is offset 2.
        QTest::newRow("typing after an astral character counts its two units")
            << QStringLiteral("\U0001F600b") << TextPosition{1, 1} << none << Edit::type_x
            << QStringList{"insert 2 x", "caret 3"};
        // The removal of the selected text is heard before the insertion, then the caret, and "-1
        // -1" reports that no selection is left.
        QTest::newRow("typing over a selection: its removal first")
            << QStringLiteral("abc") << TextPosition{1, 2} << TextRange{{1, 0}, {1, 2}} << Edit::type_x
            << QStringList{"remove 0 ab", "insert 0 x", "caret 1", "selection -1 -1"};
        QTest::newRow("input method commit")
            << QStringLiteral("ab") << TextPosition{1, 1} << none << Edit::input_method_commit
            << QStringList{"insert 1 中文", "caret 3"};
        QTest::newRow("Backspace") << QStringLiteral("ab\ncd") << TextPosition{2, 0} << none << Edit::backspace
                                   << QStringList{"remove 2 \n", "caret 2"};
        // The caret offset does not change, so no caret event follows the removal.
        QTest::newRow("Delete: the caret stays, no caret event")
            << QStringLiteral("ab") << TextPosition{1, 0} << none << Edit::delete_key
            << QStringList{"remove 0 a"};
        QTest::newRow("Delete of an astral character")
            << QStringLiteral("\U0001F600b") << TextPosition{1, 0} << none << Edit::delete_key
            << QStringList{"remove 0 \U0001F600"};
        QTest::newRow("paste key") << QStringLiteral("ab") << TextPosition{1, 1} << none << Edit::paste_key
                                   << QStringList{"insert 1 pq\nr", "caret 5"};
        // The selected "bc" goes first; the four pasted units after offset 1 put the caret at 5.
        QTest::newRow("paste command over a selection")
            << QStringLiteral("abc") << TextPosition{1, 1} << TextRange{{1, 1}, {1, 3}} << Edit::paste_command
            << QStringList{"remove 1 bc", "insert 1 pq\nr", "caret 5", "selection -1 -1"};
        QTest::newRow("cut key") << QStringLiteral("ab\ncd") << TextPosition{2, 1} << TextRange{{1, 1}, {2, 1}}
                                 << Edit::cut_key
                                 << QStringList{"remove 1 b\nc", "caret 1", "selection -1 -1"};
        // The caret at offset 0 lies before the insertion point and does not move, so no caret
        // event is heard.
        QTest::newRow("insertion by the program") << QStringLiteral("ab") << TextPosition{1, 0} << none
                                                  << Edit::program_insert
                                                  << QStringList{"insert 1 Z"};
        QTest::newRow("deletion by the program")
            << QStringLiteral("ab\ncd") << TextPosition{2, 2} << none << Edit::program_delete
            << QStringList{"remove 0 ab\n", "caret 2"};
        // Replacing a non-empty text is one update event; "new\ntext" is 8 units, and the caret
        // goes to its end.
        QTest::newRow("set_text replaces: one update")
            << QStringLiteral("old") << TextPosition{1, 0} << none << Edit::set_text
            << QStringList{"update 0 old|new\ntext", "caret 8"};
        QTest::newRow("set_text into an empty text: an insertion")
            << QStringLiteral("") << TextPosition{1, 0} << none << Edit::set_text
            << QStringList{"insert 0 new\ntext", "caret 8"};
        // The caret is already at offset 0, so clearing the text brings no caret event; with an
        // empty text nothing is heard.
        QTest::newRow("新建") << QStringLiteral("ab\ncd") << TextPosition{1, 0} << none << Edit::new_file
                              << QStringList{"remove 0 ab\ncd"};
        QTest::newRow("新建 of an empty text: nothing") << QStringLiteral("") << TextPosition{1, 0} << none
                                                        << Edit::new_file << QStringList{};
        // "x", line feed, the two-unit astral character and "y" make 5 units, and the caret goes
        // to the end.
        QTest::newRow("打开") << QStringLiteral("ab") << TextPosition{1, 0} << none << Edit::open_file
                              << QStringList{"update 0 ab|x\n\U0001F600y", "caret 5"};
    }

    void each_edit_is_heard_with_its_offset_and_text()
    {
        QFETCH(QString, text);
        QFETCH(TextPosition, caret);
        QFETCH(TextRange, selected);
        QFETCH(Edit, edit);
        QFETCH(QStringList, expected);
        TextArea *area = session->area();
        // Setting up text, caret and selection produces events of its own, cleared just before
        // run().
        area->set_text(text);
        area->set_cursor_position(caret);
        if (!selected.is_empty())
            area->add_selection(selected.start, selected.end);
        heard.clear();
        run(edit);
        QCOMPARE(heard, expected);
    }

    // Selecting 1000 trimmed ranges is heard as one selection event carrying only the first range.
    void select_all_is_heard_once()
    {
        TextArea *area = session->area();
        QString text;
        for (int line = 0; line < 1000; ++line)
            text += QStringLiteral("  line %1 \n").arg(line);
        area->set_text(text);
        area->add_selection({1, 0}, {1, 1});
        heard.clear();
        session->editor->select_all();
        QCOMPARE(area->selection_ranges().size(), 1000);
        // The first range: "line 0" after two spaces.
        QCOMPARE(heard, QStringList{"selection 2 8"});
    }
};

QTEST_MAIN(TextAreaAccessibilityEventsTest)
#include "text_area_accessibility_events_test.moc"
