/*
 * Drives one editor session through thousands of randomly chosen user actions and checks, after
 * every step, that the text and the editor agree with simple reference models. A seeded
 * std::mt19937 makes each session repeatable; pick_action draws an action from all_actions by
 * weight, and each action performs its step and, where the outcome can be predicted, checks it.
 * The main loop then checks that the text ends with a line feed, that its line feeds match the
 * buffer's line count, and whatever session->broken_invariant reports. The names of the last eight
 * actions go into every failure message, and a separate data-driven test replays a case the
 * sessions found.
 */
#include "document/document_format.h"
#include "find/match_search.h"
#include "support/document_test_support.h"
#include "support/text_position_testing.h"
#include "text/buffer/line_ends.h"
#include "text/buffer/text_motion.h"
#include "widgets/editor_session.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <random>

namespace {

// Steps of one session, and the time after which it stops early: a slow sanitized run still
// takes many steps, and none takes long.
constexpr int session_steps = 6000;
// The loop ends at whichever limit comes first, and the test still demands at least 100 steps.
constexpr qint64 session_milliseconds = 20000;

// Longer texts are emptied, so that each step stays quick.
constexpr qint64 largest_text = 20000;

// Typed as keys, which carry Latin-1 only; other text comes from the input method.
const QStringList typed_words = {
    QStringLiteral("a"),      QStringLiteral("word "), QStringLiteral("Hello, world."),
    QStringLiteral("  "),     QStringLiteral("x1 y2"), QStringLiteral("line"),
    QStringLiteral("(){}[]"), QStringLiteral("end."),
};
// Texts that keys cannot carry: CJK, characters outside the BMP that take surrogate pairs, a
// combining accent, and control or format characters such as tab, CR, U+2028, U+200B and U+FEFF.
const QStringList committed_texts = {
    QStringLiteral("中文"),     QStringLiteral("汉字输入法"), QStringLiteral("😀"),
    QStringLiteral("𠀀𠀁𪚥"),   QStringLiteral("e\u0301"),    QStringLiteral("\t"),
    QStringLiteral("\r"),       QStringLiteral("\u2028"),     QStringLiteral("\u3000全角"),
    QStringLiteral("a\u200Bb"), QStringLiteral("\uFEFF"),     QStringLiteral("👩‍👩‍👧"),
};
// paste expects pasted_line_ends of each entry to be inserted; they include CR LF, a lone NUL and
// one 400-character line.
const QStringList pasted_texts = {
    QStringLiteral("one\ntwo\n"),     QStringLiteral("\n"),
    QStringLiteral("中\r\n文"),       QStringLiteral("😀\n😀"),
    QStringLiteral("tab\there"),      QString(1, QChar(u'\0')),
    QStringLiteral("   \n \u3000\n"), QStringLiteral("long line ").repeated(40),
};
// open_generated_file joins 0 to 199 of these pieces at random, and the expected text is whatever
// decode_document makes of the result, so the editor's loading must match that decoder on any mix.
const QList<QByteArray> file_pieces = {
    "plain ",       "\n",       "\r\n",         "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",
    "\xFF",         "\xC0\xAF", "\xED\xA0\x80", "\xE4\xB8",     QByteArray(1, '\0'),
    "\xEF\xBB\xBF", "  \t",     "word",
};
// Padded, empty, whitespace-only and unknown names; change_font checks only that the dialog is
// answered and that no modal widget is left.
const QStringList family_entries = {
    QStringLiteral("Noto Sans CJK SC"),
    QStringLiteral("DejaVu Sans"),
    QStringLiteral("  Noto Serif CJK SC\u3000"),
    QStringLiteral("新宋体"),
    QString(),
    QStringLiteral(" \t"),
    QStringLiteral("No Such Family 字体"),
};
// Zero, a negative, leading zeros, padding, an exponent, full-width and Arabic-Indic digits, and
// non-numbers.
const QStringList size_entries = {
    QStringLiteral("12"),
    QStringLiteral("0"),
    QStringLiteral("abc"),
    QStringLiteral("１６"),
    QStringLiteral("007"),
    QStringLiteral("-3"),
    QString(),
    QStringLiteral(" 24 "),
    QStringLiteral("1e3"),
    QStringLiteral("9"),
    QStringLiteral("٣٠"),
};

struct Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// move_caret draws key and modifiers independently, so there are 8 × 4 = 32 combinations.
const QList<Qt::Key> moving_keys = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,     Qt::Key_Down,
                                    Qt::Key_Home, Qt::Key_End,   Qt::Key_PageUp, Qt::Key_PageDown};
const QList<Qt::KeyboardModifiers> moving_modifiers = {Qt::NoModifier, Qt::ShiftModifier,
                                                       Qt::ControlModifier,
                                                       Qt::ControlModifier | Qt::ShiftModifier};

}  // namespace

// A QVERIFY or QCOMPARE that fails inside an action returns only from that action, so the session
// loop checks QTest::currentTestFailed after each one.
class RandomSessionTest : public QObject
{
    Q_OBJECT

private:
    // Holds the files written by open and save; its contents are removed when it is reset.
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<EditorSession> session;
    std::mt19937 random;
    QStringList actions;  // the latest few, to say what led to a fault
    // Numbers every file of one test, shared by open and save, so that names such as "in 1.txt"
    // and "out 2.txt" never repeat.
    int files = 0;

    TextArea *area() const { return session->area(); }
    TextEditor &editor() const { return *session->editor; }

    // Uniform over 0 to count - 1; count must be positive.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
    template <typename T> const T &pick_from(const QList<T> &list)
    {
        return list[pick(int(list.size()))];
    }
    // True for draws 0 to percent - 1, i.e. percent times in 100.
    bool chance(int percent) { return pick(100) < percent; }

    // A character count from the start, comparable before and after an edit, unlike a line and
    // column.
    qint64 caret_offset() const
    {
        return area()->buffer().distance({1, 0}, area()->cursor_position());
    }
    // The end of the last line, before a CR that ends it.
    TextPosition last_caret_stop() const
    {
        return line_end(area()->buffer(), area()->buffer().end_of_last_line());
    }
    // Index in the whole text's UTF-16 string of a character offset.
    static qsizetype utf16_offset(const QString &text, qint64 characters)
    {
        // Steps one character at a time, taking two units for a surrogate pair: for "😀a" and 1
        // character the result is 2.
        qsizetype i = 0;
        for (; characters > 0 && i < text.size(); --characters)
            i += text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()
                     ? 2
                     : 1;
        return i;
    }

    // Inserting without a selection puts exactly the text at the caret and the caret after it,
    // or before a CR it puts at a line end, which makes a CR LF of it.
    void insert_checked(const QString &inserted, const std::function<void()> &insert)
    {
        // Only an insertion without a selection is predicted; with a selection the step is run
        // unchecked.
        const bool plain = !area()->has_selection();
        const QString before = session->text();
        // Taken before insert() moves the caret.
        const qint64 offset = caret_offset();
        insert();
        if (!plain)
            return;
        QString expected = before;
        expected.insert(utf16_offset(before, offset), inserted);
        QVERIFY2(session->text() == expected, "the text is not the old one with the insertion");
        const TextPosition after =
            area()->buffer().advanced({1, 0}, offset + term_length(inserted));
        QCOMPARE(area()->cursor_position(), caret_stop(area()->buffer(), after));
    }

    void type_text()
    {
        const QString word = pick_from(typed_words);
        insert_checked(word, [&] { QTest::keyClicks(area(), word); });
    }

    void commit_input_method_text()
    {
        const QString text = pick_from(committed_texts);
        // A preedit of the same text comes first, so the commit must replace the composing text
        // rather than add to it.
        insert_checked(text, [&] {
            QInputMethodEvent preedit(text, {});
            QApplication::sendEvent(area(), &preedit);
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(area(), &commit);
        });
    }

    void paste()
    {
        const QString text = pick_from(pasted_texts);
        // Set here as another program would: its CR LFs arrive as line feeds.
        QGuiApplication::clipboard()->setText(text);
        insert_checked(pasted_line_ends(text), [&] {
            // Context menu actions 0, 1 and 2 are used as copy, cut and paste throughout this
            // class.
            if (chance(50))
                QTest::keyClick(area(), Qt::Key_V, Qt::ControlModifier);
            else
                editor().context_menu->actions().at(2)->trigger();
        });
    }

    void copy_or_cut()
    {
        const bool cutting = chance(50);
        const QString selected = area()->selected_text();
        const bool had_selection = area()->has_selection();
        const qint64 length = area()->buffer().character_count();
        qint64 removed = 0;
        // A selection can have several ranges; the removed length is their sum in characters.
        for (const TextRange &range : area()->selection_ranges())
            removed += area()->buffer().distance(range.start, range.end);
        // A known value, so after a copy or cut with a selection the clipboard can hold the
        // selected text only if the command wrote it.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        if (chance(50))
            editor().context_menu->actions().at(cutting ? 1 : 0)->trigger();
        else
            QTest::keyClick(area(), cutting ? Qt::Key_X : Qt::Key_C, Qt::ControlModifier);
        // Without a selection nothing about the clipboard or the text is predicted.
        if (!had_selection)
            return;
        QCOMPARE(QGuiApplication::clipboard()->text(), selected);
        QCOMPARE(area()->buffer().character_count(), cutting ? length - removed : length);
        QCOMPARE(area()->has_selection(), !cutting);
    }

    void delete_characters()
    {
        const bool backwards = chance(50);
        const bool had_selection = area()->has_selection();
        const qint64 length = area()->buffer().character_count();
        // Backspace at offset 0, or Delete at the last caret stop, changes nothing; anywhere else
        // without a selection it must remove something.
        const bool at_edge =
            backwards ? caret_offset() == 0 : area()->cursor_position() == last_caret_stop();
        QTest::keyClick(area(), backwards ? Qt::Key_Backspace : Qt::Key_Delete);
        const qint64 now = area()->buffer().character_count();
        QVERIFY(now <= length);
        if (!had_selection)
            QCOMPARE(now < length, !at_edge);
    }

    void move_caret()
    {
        QTest::keyClick(area(), pick_from(moving_keys), pick_from(moving_modifiers));
    }

    QPoint random_point()
    {
        const QSize size = area()->viewport()->size();
        // The viewport must have a positive size, as pick requires.
        return {pick(size.width()), pick(size.height())};
    }

    void click()
    {
        const QPoint point = random_point();
        // 20% of clicks are double clicks; 30% of the single clicks carry Shift.
        if (chance(20))
            QTest::mouseDClick(area()->viewport(), Qt::LeftButton, {}, point);
        else
            QTest::mouseClick(area()->viewport(), Qt::LeftButton,
                              chance(30) ? Qt::ShiftModifier : Qt::NoModifier, point);
    }

    void right_click_menu_item()
    {
        // A fresh clipboard text, so the menu's paste has something to insert.
        QGuiApplication::clipboard()->setText(pick_from(pasted_texts));
        QTest::mouseClick(area()->viewport(), Qt::RightButton, {}, random_point());
        QVERIFY(editor().context_menu->isVisible());
        // Triggers copy, cut or paste; the menu is hidden afterwards so the next step starts
        // without it open.
        editor().context_menu->actions().at(pick(3))->trigger();
        editor().context_menu->hide();
    }

    void select_all()
    {
        editor().select_all();
        // The selection from select_all is split so that no range contains a line feed.
        for (const TextRange &range : area()->selection_ranges()) {
            const QString line = area()->buffer().text(range);
            QVERIFY(!line.contains(u'\n'));
        }
    }

    QString random_term()
    {
        const QString text = session->text();
        // One time in five a committed text, which may not occur in the document at all.
        if (chance(20))
            return pick_from(committed_texts);
        // The text is at least the terminating line feed, so pick gets a positive count; the term
        // is 1 to 5 UTF-16 units, fewer near the end.
        const qsizetype start = pick(int(text.size()));
        QString term = text.mid(start, 1 + pick(4));
        // A term never splits a character in two.
        if (!term.isEmpty() && term.front().isLowSurrogate())
            term.remove(0, 1);
        if (!term.isEmpty() && term.back().isHighSurrogate())
            term.chop(1);
        return term;
    }

    // Non-overlapping occurrences of term in the whole text, as a plain reference.
    static int occurrences(const QString &text, const QString &term)
    {
        int count = 0;
        // Matching resumes after each occurrence, so "aaa" holds "aa" once; find never calls this
        // with an empty term.
        for (qsizetype i = text.indexOf(term); i >= 0; i = text.indexOf(term, i + term.size()))
            ++count;
        return count;
    }

    void find()
    {
        // Opens the find window when there is none, and reopens it one time in ten anyway.
        if (!editor().find_window().window() || chance(10))
            editor().find_text();
        QVERIFY(editor().find_window().entry());
        // 60% of the time a new term; otherwise whatever the entry already holds is searched
        // again.
        if (chance(60))
            editor().find_window().entry()->setText(random_term());
        const QString term = editor().find_window().entry()->text();
        // find_next and find_previous are expected to search again only for a non-empty term that
        // differs from the last search or found nothing; otherwise they step through the existing
        // matches and nothing is checked.
        const bool searches_anew = !term.isEmpty() && (term != editor().find_state().search_term ||
                                                       editor().find_state().matches.isEmpty());
        switch (pick(3)) {
        case 0:
            editor().execute_find();
            if (term.isEmpty()) {
                // Executing an empty search clears both the matches and the highlights.
                QVERIFY(editor().find_state().matches.isEmpty());
                QVERIFY(area()->highlight_ranges().isEmpty());
                return;
            }
            break;
        case 1:
            editor().find_next();
            if (!searches_anew)
                return;
            break;
        default:
            editor().find_previous();
            if (!searches_anew)
                return;
            break;
        }
        // After a search, the matches are those of the text, and each holds the term.
        QCOMPARE(editor().find_state().search_term, term);
        QCOMPARE(int(editor().find_state().matches.size()), occurrences(session->text(), term));
        // At most the first 50 matches are compared, to keep each step quick.
        for (qsizetype i = 0; i < std::min<qsizetype>(editor().find_state().matches.size(), 50);
             ++i) {
            const TextRange range = match_range(area()->buffer(), editor().find_state().matches[i]);
            QCOMPARE(area()->buffer().text(range), term);
        }
        if (!editor().find_state().matches.isEmpty()) {
            const FindMatch &current =
                editor().find_state().matches[editor().find_state().current_index];
            // The caret rests at the current match's start, after caret_stop adjusts it.
            QCOMPARE(area()->cursor_position(), caret_stop(area()->buffer(), current.start_pos));
        }
    }

    void close_find_window()
    {
        if (editor().find_window().window())
            editor().find_window().window()->close();
        // Runs pending deferred deletions, so a closed window that deletes itself is gone before
        // the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The entry may exist only while its window does.
        QVERIFY(!editor().find_window().entry() || editor().find_window().window());
    }

    void new_file()
    {
        editor().new_file();
        // An empty document is one line feed, the terminating one that every text keeps.
        QCOMPARE(session->text(), QStringLiteral("\n"));
    }

    void open_generated_file()
    {
        QByteArray bytes;
        for (int n = pick(200); n > 0; --n)
            bytes += pick_from(file_pieces);
        const QString path = folder->filePath(QStringLiteral("in %1.txt").arg(++files));
        QVERIFY(write_bytes(path, bytes));
        // The loaded text is decode_document of the bytes plus the terminating line feed, with the
        // caret at the last caret stop.
        QVERIFY(session->open(path));
        QVERIFY(session->text() == decode_document(bytes) + u'\n');
        QCOMPARE(area()->cursor_position(), last_caret_stop());
    }

    void save_and_reopen()
    {
        const QString saved = session->text();
        const QString path = folder->filePath(QStringLiteral("out %1.txt").arg(++files));
        // Saving must not change the text in the editor.
        QVERIFY(session->save(path));
        QCOMPARE(session->text(), saved);
        // The file holds the text without the terminating line feed.
        const QString written = saved.chopped(1);
        const QByteArray bytes = read_bytes(path);
        QVERIFY(written_as(written, bytes));
        if (chance(50)) {
            // The reopened text is compared with the decoded bytes, not with the saved text, since
            // bytes written for a U+FFFD need not decode as one.
            QVERIFY(session->open(path));
            QVERIFY(session->text() == decode_document(bytes) + u'\n');
        }
    }

    // Whether bytes are what a save of text may write: its UTF-8 with the platform's line
    // ends, where each U+FFFD is either EF BF BD or the bytes of one U+FFFD of an opened file,
    // which decode alone to one U+FFFD. Those bytes may continue a sequence begun before them
    // where the text between was deleted, so every way to read them is followed: the byte
    // offsets where the text up to here may end.
    static bool written_as(QStringView text, QByteArrayView bytes)
    {
        const QString replacement(QChar::ReplacementCharacter);
        // The byte offsets where the text read so far may end; several are kept because a
        // replacement can be read as 1, 2 or 3 bytes.
        QList<qsizetype> ends{0};
        for (qsizetype from = 0;;) {
            const qsizetype found = text.indexOf(replacement, from);
            const qsizetype upto = found < 0 ? text.size() : found;
            // The text up to the next U+FFFD, or to the end, encoded as a save writes it.
            const QByteArray plain =
                encode_document(text.sliced(from, upto - from), platform_line_ending());
            QList<qsizetype> next;
            for (const qsizetype end : std::as_const(ends)) {
                if (bytes.sliced(end).startsWith(plain))
                    next += end + plain.size();
            }
            // With no U+FFFD left, the bytes match only if some reading ends exactly at their end;
            // for text "x" with no U+FFFD, ends is {0}, next is {1} if the bytes start with "x",
            // and the result is whether the bytes have length 1.
            if (found < 0)
                return next.contains(bytes.size());
            ends.clear();
            for (const qsizetype end : std::as_const(next)) {
                // From each end, every 1- to 3-byte piece that alone decodes to one U+FFFD gives a
                // new end, each end kept once.
                for (qsizetype length = 1; length <= 3 && end + length <= bytes.size(); ++length) {
                    const QByteArrayView part = bytes.sliced(end, length);
                    if (decode_document(part) == replacement && !ends.contains(end + length))
                        ends += end + length;
                }
            }
            // Skips the U+FFFD, one UTF-16 unit, and goes on with the text after it.
            from = found + 1;
        }
    }

    // Mostly entries from the table, else characters drawn at random from letters, digits of
    // several scripts and white space.
    QString font_entry(const QStringList &entries)
    {
        if (chance(60))
            return pick_from(entries);
        static const QString characters = QStringLiteral("aZ 09１٣\u3000\t字-+.");
        QString entry;
        for (int n = pick(8); n > 0; --n)
            entry += characters[pick(int(characters.size()))];
        return entry;
    }

    void change_font()
    {
        // 15% of dialogs are cancelled; families and sizes are equally likely.
        const bool cancel = chance(15);
        const bool family = chance(50);
        const QString entry = font_entry(family ? family_entries : size_entries);
        // The command opens its dialog, the entry is answered, and the run must report success.
        QVERIFY(session->answer_font_dialog(
            family ? &TextEditor::select_font : &TextEditor::select_font_size, entry, cancel));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    struct Action
    {
        const char *name;
        int weight;
        void (RandomSessionTest::*run)();
    };

    // The weights sum to 92, so moving the caret is chosen 18 times in 92 on average and each file
    // or font action once in 92.
    const QList<Action> all_actions = {
        {"type", 15, &RandomSessionTest::type_text},
        {"commit input method text", 8, &RandomSessionTest::commit_input_method_text},
        {"paste", 8, &RandomSessionTest::paste},
        {"copy or cut", 6, &RandomSessionTest::copy_or_cut},
        {"delete", 12, &RandomSessionTest::delete_characters},
        {"move the caret", 18, &RandomSessionTest::move_caret},
        {"click", 6, &RandomSessionTest::click},
        {"right-click menu item", 2, &RandomSessionTest::right_click_menu_item},
        {"select all", 3, &RandomSessionTest::select_all},
        {"find", 8, &RandomSessionTest::find},
        {"close the find window", 2, &RandomSessionTest::close_find_window},
        {"new", 1, &RandomSessionTest::new_file},
        {"open", 1, &RandomSessionTest::open_generated_file},
        {"save", 1, &RandomSessionTest::save_and_reopen},
        {"font", 1, &RandomSessionTest::change_font},
    };

    const Action &pick_action()
    {
        // Weighted choice: with chosen = 20, "type" (15) leaves 5, which falls within "commit
        // input method text" (8).
        int total = 0;
        for (const Action &action : all_actions)
            total += action.weight;
        int chosen = pick(total);
        for (const Action &action : all_actions) {
            if (chosen < action.weight)
                return action;
            chosen -= action.weight;
        }
        // Reached only if the loop never returns, which cannot happen while all weights are
        // positive, since chosen is below total.
        return all_actions.front();
    }

    QString history() const { return actions.join(QStringLiteral(", ")); }

private Q_SLOTS:
    void init()
    {
        // Each test function and each data row gets a fresh folder, session, history and file
        // count.
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        session = std::make_unique<EditorSession>();
        actions.clear();
        files = 0;
    }
    void cleanup()
    {
        // The session goes before the folder that holds its files.
        session.reset();
        folder.reset();
    }

    // Found by the sessions: an empty line left by "新建" hid the line ends around it.
    void terms_with_line_feeds_match_at_empty_lines_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("matches");
        QTest::newRow("the terminating line feed alone") << QString() << QStringLiteral("\n") << 1;
        QTest::newRow("two line feeds") << QStringLiteral("\n") << QStringLiteral("\n\n") << 1;
        QTest::newRow("a line end before an empty line")
            << QStringLiteral("a\n\nb") << QStringLiteral("a\n") << 1;
        QTest::newRow("an empty line between")
            << QStringLiteral("a\n\nb") << QStringLiteral("a\n\nb") << 1;
    }

    void terms_with_line_feeds_match_at_empty_lines()
    {
        QFETCH(QString, typed);
        QFETCH(QString, term);
        QFETCH(int, matches);
        // Starts from a document made by "新建", the state that showed the case.
        editor().new_file();
        area()->setFocus();
        // Typed text is split on line feeds and Return pressed between pieces: "a\n\nb" is a,
        // Return, Return, b.
        const QStringList lines = typed.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(area(), Qt::Key_Return);
            QTest::keyClicks(area(), lines[i]);
        }
        editor().find_text();
        editor().find_window().entry()->setText(term);
        editor().execute_find();
        QCOMPARE(editor().find_state().matches.size(), matches);
        // value(0) gives a default range when there is no highlight, so the first highlight must
        // exist and hold exactly the term.
        QCOMPARE(area()->buffer().text(area()->highlight_ranges().value(0)), term);
    }

    void invariants_hold_through_a_random_session_data()
    {
        QTest::addColumn<unsigned>("seed");
        // Each seed replays the same session every run.
        for (const unsigned seed : {1u, 2u, 3u})
            QTest::addRow("seed %u", seed) << seed;
    }

    void invariants_hold_through_a_random_session()
    {
        QFETCH(unsigned, seed);
        random.seed(seed);
        area()->setFocus();
        QMap<QString, int> taken;
        QElapsedTimer clock;
        clock.start();
        int step = 0;
        for (; step < session_steps && clock.elapsed() < session_milliseconds; ++step) {
            // Past largest_text characters the document is replaced by a new one.
            if (area()->buffer().character_count() > largest_text)
                editor().new_file();
            const Action &action = pick_action();
            ++taken[QString::fromLatin1(action.name)];
            actions.append(QString::fromLatin1(action.name));
            // Only the last eight action names are kept for the failure message.
            if (actions.size() > 8)
                actions.removeFirst();
            (this->*action.run)();
            // Stops at the first failed step, naming the step and the actions before it.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("step %1 after: %2").arg(step).arg(history())));
            // Lets posted events run before the invariants are checked.
            QCoreApplication::processEvents();

            const QString text = session->text();
            // The checks run in order and the first broken one is reported; an empty string means
            // all hold.
            const QString broken = !text.endsWith(u'\n')
                                       ? QStringLiteral("the text does not end with a line feed")
                                   : text.count(u'\n') != area()->buffer().line_count()
                                       ? QStringLiteral("the lines and the line feeds disagree")
                                       : session->broken_invariant();
            if (!broken.isEmpty())
                QFAIL(qPrintable(
                    QStringLiteral("step %1: %2, after: %3").arg(step).arg(broken, history())));
        }
        QStringList counts;
        for (auto it = taken.cbegin(); it != taken.cend(); ++it)
            counts << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
        // Reports the steps reached, the time taken and how often each action ran.
        qInfo("%d steps in %lld ms: %s", step, clock.elapsed(), qPrintable(counts.join(u", ")));
        // Even a slow run must have taken at least 100 steps before the time limit.
        QVERIFY(step >= 100);
    }
};

QTEST_MAIN(RandomSessionTest)
#include "random_session_test.moc"
