/*
 * Drives the editor's new, open and save commands through the real file dialogs, which
 * FileDialogAnswer answers, on files in a fresh temporary folder for each test. It checks that
 * files come back byte for byte: line ends, BOM, ill-formed UTF-8, GBK and large files. It checks
 * that edits made with real keys, input-method commits and the clipboard are saved as expected. It
 * also checks that every failure leaves the text, caret, selection and find state exactly as
 * fill_editor set them, and shows a message box whose title, reason and path failure_box_mismatch
 * compares. init() opens and shows an editor before each test, and cleanup() closes it before the
 * folder is deleted.
 */
#include "app/text_editor.h"
#include "document/document_format.h"
#include "document/document_loading.h"
#include "document/document_size_limit.h"
#include "document/open_progress.h"
#include "file_dialog_answer.h"
#include "platform/available_memory.h"
#include "support/document_test_support.h"
#include "support/editor_fixture.h"
#include "support/text_position_testing.h"
#include "text/buffer/text_motion.h"
#include "text/view/text_area.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace {

// Makes UTF-8 for every Unicode scalar value in ascending order: all code points from U+0000 to
// U+10FFFF except the surrogates D800 to DFFF, 1,112,064 in all. The result holds one U+000A,
// which is why its round-trip row expects two lines, and one U+000D, which splits no line.
QByteArray every_scalar_value_utf8()
{
    std::u32string code_points;
    // char32_t can hold 0x110000, so the loop condition turns false and the loop ends.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c < 0xD800 || c > 0xDFFF)
            code_points.push_back(c);
    }
    return QString::fromUcs4(code_points.data(), qsizetype(code_points.size())).toUtf8();
}

// Read for everyone; used to make a file refuse writing.
constexpr QFile::Permissions read_only = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions read_write = read_only | QFile::WriteOwner;
// The owner has every right; others may list and enter the folder but not create files in it.
constexpr QFile::Permissions open_folder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
// Adds write for others, so the folder itself no longer stops another user from creating a file.
constexpr QFile::Permissions shared_folder = open_folder | QFile::WriteOther;

}  // namespace

class DocumentCommandsTest : public QObject, private EditorFixture
{
    Q_OBJECT

private:
    // Made anew in init() and reset in cleanup(), so each test starts with an empty folder.
    std::unique_ptr<QTemporaryDir> folder;

    QString path(const QString &name) const { return folder->filePath(name); }
    // The buffer's whole text. It ends with a line feed that the file lacks: opening "abc" gives
    // "abc\n", and new_file gives "\n".
    QString text() const { return editor->text_area->buffer().whole_text(); }

    // The message boxes that the last open or save showed.
    QList<FailureBoxAnswer::Shown> failures;

    // Both return whether the dialog accepted the path. The hook runs once it has.
    bool open(const QString &chosen, std::function<void()> on_accepted = {})
    {
        // The answer object exists only for this call, so it answers just the dialogs that this
        // one command opens.
        FileDialogAnswer answer(chosen, std::move(on_accepted));
        editor->open_file();
        // Copied out before the answer goes out of scope, for the failure_box_mismatch checks.
        failures = answer.failures.shown;
        // True only for exactly one acceptance; none, or more than one, counts as not accepted.
        return answer.accepted == 1;
    }

    bool save(const QString &chosen, std::function<void()> on_accepted = {})
    {
        FileDialogAnswer answer(chosen, std::move(on_accepted));
        editor->save_file();
        failures = answer.failures.shown;
        return answer.accepted == 1;
    }

    // A text with a caret, a selection and a find state that no failure may change.
    void fill_editor()
    {
        // set_text adds a final line feed, so whole_text() becomes "keep\nthis text\n", the value
        // checked later.
        editor->text_area->set_text(QStringLiteral("keep\nthis text"));
        editor->text_area->set_cursor_position({2, 3});
        editor->text_area->add_selection({1, 1}, {2, 2});
        editor->find_state().search_term = QStringLiteral("t");
        editor->find_state().matches = {{{2, 0}, 1}, {{2, 5}, 1}};
        editor->find_state().current_index = 1;
    }

    void verify_editor_unchanged()
    {
        QCOMPARE(text(), QStringLiteral("keep\nthis text\n"));
        QCOMPARE(editor->text_area->cursor_position(), (TextPosition{2, 3}));
        QCOMPARE(editor->text_area->selection_ranges(), (QList<TextRange>{{{1, 1}, {2, 2}}}));
        verify_find_state_unchanged();
    }

    static QByteArray platform_line_end()
    {
        // The bytes of the platform's line end, "\r\n" or "\n", for building expected files.
        return platform_line_ending() == LineEnding::crlf ? "\r\n" : "\n";
    }

    // Each of keys in turn on the editing area: a key sequence, "type:" and the text typed
    // (Latin-1), "commit:" and a text that the input method commits, or "paste:" and the text
    // pasted with Ctrl+V.
    void press(const QStringList &keys)
    {
        for (const QString &key : keys) {
            // Each prefixed entry is handled and skipped with continue; anything else is parsed as
            // a key sequence at the end of the loop.
            if (key.startsWith(QLatin1String("type:"))) {
                QTest::keyClicks(editor->text_area, key.mid(5));
                continue;
            }
            if (key.startsWith(QLatin1String("commit:"))) {
                // An input-method event carrying only a commit string inserts text the way an
                // input method would, not through key presses.
                QInputMethodEvent commit;
                commit.setCommitString(key.mid(7));
                QCoreApplication::sendEvent(editor->text_area, &commit);
                continue;
            }
            if (key.startsWith(QLatin1String("paste:"))) {
                // The text goes through the system clipboard and is pasted with a real Ctrl+V on
                // the text area.
                QGuiApplication::clipboard()->setText(key.mid(6));
                QTest::keyClick(editor->text_area, Qt::Key_V, Qt::ControlModifier);
                continue;
            }
            // Only the first combination of the sequence is used, so an entry such as
            // "Ctrl+Shift+End" is one key press with its modifiers.
            const QKeyCombination combination = QKeySequence::fromString(key)[0];
            QTest::keyClick(editor->text_area, combination.key(), combination.keyboardModifiers());
        }
    }

    void verify_find_state_unchanged()
    {
        QCOMPARE(editor->find_state().search_term, QStringLiteral("t"));
        QCOMPARE(editor->find_state().matches, (QList<FindMatch>{{{2, 0}, 1}, {{2, 5}, 1}}));
        QCOMPARE(editor->find_state().current_index, 1);
    }

private Q_SLOTS:
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        // Others get read and search access to the folder, which the tests that run open or save
        // inside UnprivilegedScope need in order to reach their files.
        QVERIFY(QFile::setPermissions(folder->path(), open_folder));
        // The editor is opened hidden, then sized and shown, so each test starts from the same 600
        // by 400 window.
        QVERIFY(open_editor(Shown::hidden));
        main_window->resize(600, 400);
        main_window->show();
    }

    void cleanup()
    {
        // The editor closes first, while the folder and any file it has open still exist.
        close_editor();
        folder.reset();
    }

    void new_file_empties_the_text_and_keeps_the_find_state_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::newRow("text with caret and selection") << false;
        QTest::newRow("already empty") << true;
    }

    void new_file_empties_the_text_and_keeps_the_find_state()
    {
        QFETCH(bool, empty);
        fill_editor();
        if (empty)
            editor->text_area->set_text(QString());
        editor->new_file();
        // The new text is one empty line and nothing else, so even an already empty text ends the
        // same way.
        QCOMPARE(text(), QStringLiteral("\n"));
        QCOMPARE(editor->text_area->cursor_position(), (TextPosition{1, 0}));
        QVERIFY(!editor->text_area->has_selection());
        // The find state from fill_editor survives new_file, unlike the text, caret and selection.
        verify_find_state_unchanged();
    }

    void dialogs_offer_the_two_file_types_and_cancel_changes_nothing_data()
    {
        QTest::addColumn<bool>("saving");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }

    void dialogs_offer_the_two_file_types_and_cancel_changes_nothing()
    {
        QFETCH(bool, saving);
        fill_editor();
        // A null path makes the answer cancel the dialog.
        FileDialogAnswer cancel{QString()};
        if (saving)
            editor->save_file();
        else
            editor->open_file();

        // Exactly one dialog must appear, with no second question after the cancel.
        QCOMPARE(cancel.seen.size(), 1);
        const FileDialogAnswer::Seen &dialog = cancel.seen.first();
        QCOMPARE(dialog.accept_mode, saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
#ifdef Q_OS_WIN
        // Windows' own dialog lists every file under "*.*".
        const QString all_files = QStringLiteral("所有文件 (*.*)");
#else
        // Qt's own dialog matches "*.*" literally: "所有文件" is "*" for it.
        const QString all_files = QStringLiteral("所有文件 (*)");
#endif
        QCOMPARE(dialog.name_filters, (QStringList{QStringLiteral("文本文件 (*.txt)"), all_files}));
        QCOMPARE(dialog.selected_name_filter, QStringLiteral("文本文件 (*.txt)"));
        // Opening adds ".txt" by a rule of its own, only where the typed name is missing.
        QCOMPARE(dialog.default_suffix, saving ? QStringLiteral("txt") : QString());
        QCOMPARE(dialog.parent, main_window.get());
        verify_editor_unchanged();
        // The folder must stay empty, hidden entries included, so cancelling creates no file,
        // temporary or otherwise.
        QVERIFY(
            QDir(folder->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    void open_and_save_round_trip_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QByteArray>("saved");

        // Opened and saved unchanged, a file keeps its bytes.
        QTest::newRow("empty file") << QByteArray() << QString() << 1 << QByteArray();
        // The text becomes "abc\n\n", since the buffer adds its own line feed after the file's.
        QTest::newRow("abc and a line feed: two lines, one line end")
            << QByteArray("abc\n") << QStringLiteral("abc\n") << 2 << QByteArray("abc\n");
        QTest::newRow("abc alone gains no line end")
            << QByteArray("abc") << QStringLiteral("abc") << 1 << QByteArray("abc");
        QTest::newRow("CR LF line ends come back unchanged")
            << QByteArray("one\r\ntwo\r\n") << QStringLiteral("one\r\ntwo\r\n") << 3
            << QByteArray("one\r\ntwo\r\n");
        QTest::newRow("CR-only line ends are one line")
            << QByteArray("one\rtwo\r") << QStringLiteral("one\rtwo\r") << 1
            << QByteArray("one\rtwo\r");
        QTest::newRow("BOM stays first")
            << QByteArray("\xEF\xBB\xBFhi") << QStringLiteral("\uFEFFhi") << 1
            << QByteArray("\xEF\xBB\xBFhi");
        // \xFF becomes one U+FFFD, and the cut-short \xE4\xB8 becomes one more. Saving writes back
        // the file's bytes, not the replacement character's UTF-8.
        QTest::newRow("ill-formed bytes show as U+FFFD and are saved as they were")
            << QByteArray("\xFF"
                          "a\xE4\xB8")
            << QStringLiteral("\uFFFDa\uFFFD") << 1
            << QByteArray("\xFF"
                          "a\xE4\xB8");
        // The first U+FFFD was real UTF-8 in the file and the second stands for \xFF; saving tells
        // them apart and writes each as it came.
        QTest::newRow("U+FFFD in UTF-8 stays UTF-8")
            << QByteArray("\xEF\xBF\xBD\xFF") << QStringLiteral("\uFFFD\uFFFD") << 1
            << QByteArray("\xEF\xBF\xBD\xFF");
        const QByteArray all = every_scalar_value_utf8();
        QTest::newRow("every scalar value") << all << QString::fromUtf8(all) << 2 << all;
    }

    void open_and_save_round_trip()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, opened);
        QFETCH(int, lines);
        QFETCH(QByteArray, saved);
        // The expected bytes assume LF line ends; the text added on Return would differ on a CR LF
        // platform.
        if (platform_line_ending() != LineEnding::lf)
            QSKIP("the saved bytes are those of a platform whose line ending is LF");

        fill_editor();
        QVERIFY(write_bytes(path("in.txt"), file));
        QVERIFY(open(path("in.txt")));
        // Opening replaces the text, caret and selection, but not the find state.
        QCOMPARE(text(), opened + u'\n');
        QCOMPARE(editor->text_area->buffer().line_count(), lines);
        // At the end of the last line, before a CR that ends it.
        const TextBuffer &buffer = editor->text_area->buffer();
        // The caret goes to the end of the last line's text, before a CR that closes it.
        QCOMPARE(editor->text_area->cursor_position(), line_end(buffer, buffer.end_of_last_line()));
        // After opening, the view is scrolled to the top.
        QCOMPARE(editor->text_area->verticalScrollBar()->value(), 0);
        verify_find_state_unchanged();

        QVERIFY(save(path("out.txt")));
        QCOMPARE(read_bytes(path("out.txt")), saved);
        // Saving leaves the text as it was.
        QCOMPARE(text(), opened + u'\n');
    }

    void unchanged_file_keeps_its_bytes_data()
    {
        QTest::addColumn<QByteArray>("file");
        // Written with the platform's line end where "\n" stands: LF here, CR LF on Windows.
        const auto lines = [](QByteArray text) { return text.replace("\n", platform_line_end()); };
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a line end at the end") << lines("abc\n");
        QTest::newRow("no line end at the end") << lines("abc\ndef");
        QTest::newRow("blank lines at the end") << lines("abc\n\n\n");
        QTest::newRow("CR LF line ends") << QByteArray("a\r\nb\r\n");
        QTest::newRow("a CR at the end") << QByteArray("x\r");
        QTest::newRow("Chinese") << lines(
            "\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87\n\xF0\x9F\x98\x80 \xE5\xAD\x97");
        QByteArray large;
        // Lines are added until the data reaches 20 << 20 bytes, 20 MiB.
        for (int line = 0; large.size() < 20 << 20; ++line)
            large += "\xE8\xA1\x8C " + QByteArray::number(line) + " of a large file\n";
        QTest::newRow("20 MB") << lines(large);
        // GBK, as Chinese Windows writes text: 中文 and 文本, each byte ill-formed as UTF-8;
        // D6 B0 happens to be well-formed UTF-8.
        QTest::newRow("GBK") << lines("\xD6\xD0\xCE\xC4 GBK\n\xCE\xC4\xB1\xBE\xD6\xB0\n");
        QTest::newRow("every kind of ill-formed sequence") << lines(
            "lone continuation bytes \x80\xBF\n"
            "cut short: \xC3 \xE4\xB8 \xF0\x9F\x98\n"
            "overlong: \xC0\xAF \xC1\x80 \xE0\x80\xAF \xF0\x80\x80\x80\n"
            "surrogates: \xED\xA0\x80\xED\xBF\xBF\n"
            "beyond U+10FFFF and never used: \xF4\x90\x80\x80 \xF5 \xF8\x88\x80\x80\x80 \xFE\xFF\n"
            "cut short at the very end: \xF0\x9F\x98");
        QByteArray large_gbk;
        // The same for 4 << 20 bytes, 4 MiB of GBK lines.
        for (int line = 0; large_gbk.size() < 4 << 20; ++line)
            large_gbk +=
                "\xB5\xDA " + QByteArray::number(line) + " \xD0\xD0\xA3\xAC\xD6\xD0\xCE\xC4\n";
        QTest::newRow("4 MB of GBK") << lines(large_gbk);
    }

    // Opened and saved through the real dialogs, nothing edited: the same bytes come back.
    void unchanged_file_keeps_its_bytes()
    {
        QFETCH(QByteArray, file);
        QVERIFY(write_bytes(path("in.txt"), file));
        QVERIFY(open(path("in.txt")));
        QVERIFY(save(path("out.txt")));
        // Nothing is edited between open and save, so every byte must come back, whatever its
        // encoding.
        QVERIFY(read_bytes(path("out.txt")) == file);
    }

    void gbk_file_edited_keeps_its_other_bytes_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QByteArray>("saved");
        const QString replacement(QChar::ReplacementCharacter);
        // Opened from 中文 and 文本 in GBK: one U+FFFD for each byte, but for C4 B1, which is
        // UTF-8 for U+0131.
        QTest::newRow("nothing") << QStringList{}
                                 << QByteArray("\xD6\xD0\xCE\xC4\n\xCE\xC4\xB1\xBE");
        // Right moves over one U+FFFD, so "-" lands between the first two file bytes, and the
        // bytes around each insertion keep their values.
        QTest::newRow("ASCII typed between and around the U+FFFDs")
            << QStringList{"Ctrl+Home", "type:<", "Right", "type:-", "End", "type:>"}
            << QByteArray("<\xD6-\xD0\xCE\xC4>\n\xCE\xC4\xB1\xBE");
        QTest::newRow("U+FFFDs deleted in the middle of a run, with Backspace and Delete")
            << QStringList{"Ctrl+Home", "Right", "Right", "Backspace", "Delete"}
            << QByteArray("\xD6\xC4\n\xCE\xC4\xB1\xBE");
        // The new line end is written as \n here; the test replaces it with the platform's line
        // end before comparing.
        QTest::newRow("Return inside a run") << QStringList{"Ctrl+Home", "Right", "Right", "Return"}
                                             << QByteArray("\xD6\xD0\n\xCE\xC4\n\xCE\xC4\xB1\xBE");
        // The pasted U+FFFD stands for no file byte, so it is written as EF BF BD between D6 and
        // D0.
        QTest::newRow("a U+FFFD pasted inside a run is UTF-8")
            << QStringList{"Ctrl+Home", "Right", "paste:" + replacement}
            << QByteArray("\xD6\xEF\xBF\xBD\xD0\xCE\xC4\n\xCE\xC4\xB1\xBE");
        QTest::newRow("a U+FFFD typed through the input method is UTF-8")
            << QStringList{"Ctrl+Home", "commit:" + replacement}
            << QByteArray("\xEF\xBF\xBD\xD6\xD0\xCE\xC4\n\xCE\xC4\xB1\xBE");
        QTest::newRow("a selected U+FFFD replaced by a pasted one")
            << QStringList{"Ctrl+End", "Shift+Left", "paste:" + replacement}
            << QByteArray("\xD6\xD0\xCE\xC4\n\xCE\xC4\xB1\xEF\xBF\xBD");
        QTest::newRow("the line end between two runs deleted")
            << QStringList{"Ctrl+Home", "End", "Delete"}
            << QByteArray("\xD6\xD0\xCE\xC4\xCE\xC4\xB1\xBE");
        // With every file byte gone, the only thing left to write is the committed character's
        // UTF-8.
        QTest::newRow("everything selected and deleted, then U+FFFD typed")
            << QStringList{"Ctrl+Home", "Ctrl+Shift+End", "Delete", "commit:" + replacement}
            << QByteArray("\xEF\xBF\xBD");
    }

    // A GBK file opened, edited with real keys and the clipboard, and saved: the U+FFFDs
    // that are still those of the file are written as the file's bytes, every other one as
    // UTF-8.
    void gbk_file_edited_keeps_its_other_bytes()
    {
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, saved);
        QVERIFY(write_bytes(path("gbk.txt"), QByteArray("\xD6\xD0\xCE\xC4\n\xCE\xC4\xB1\xBE")));
        QVERIFY(open(path("gbk.txt")));
        press(keys);
        QVERIFY(save(path("out.txt")));
        const QByteArray line_end = platform_line_end();
        // The expected bytes are copied before replace(), and each \n in them becomes the
        // platform's line end.
        QCOMPARE(read_bytes(path("out.txt")), QByteArray(saved).replace("\n", line_end));
    }

    // What was typed is saved, and nothing more.
    void typed_text_is_saved_exactly()
    {
        editor->text_area->set_text(QString());
        QTest::keyClicks(editor->text_area, QStringLiteral("typed"));
        QTest::keyClick(editor->text_area, Qt::Key_Return);
        QTest::keyClicks(editor->text_area, QStringLiteral("two"));
        QVERIFY(save(path("typed.txt")));
        // The buffer's own final line feed is not written; the file ends with "two".
        QCOMPARE(read_bytes(path("typed.txt")), "typed" + platform_line_end() + "two");
    }

    void editing_at_cr_lf_line_ends_keeps_them_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QByteArray>("saved_lf");
        QTest::addColumn<QByteArray>("saved_crlf");
        const QByteArray file("abc\r\ndef\r\nghi\r\n");

        // End and "x" give "abcx". Down, End and Delete then join "def" and "ghi" across their CR
        // LF, so CR and LF go together.
        QTest::newRow("End and typing, End and Delete")
            << file << QStringList{"Ctrl+Home", "End", "type:x", "Down", "End", "Delete"}
            << QByteArray("abcx\r\ndefghi\r\n") << QByteArray("abcx\r\ndefghi\r\n");
        QTest::newRow("Backspace at a line start")
            << file << QStringList{"Ctrl+Home", "Down", "Backspace"}
            << QByteArray("abcdef\r\nghi\r\n") << QByteArray("abcdef\r\nghi\r\n");
        QTest::newRow("Return at a line end and inside a line")
            << file
            << QStringList{"Ctrl+Home", "End", "Return", "type:x", "Ctrl+Home", "Right", "Return"}
            << QByteArray("a\r\nbc\r\nx\r\ndef\r\nghi\r\n")
            << QByteArray("a\r\nbc\r\nx\r\ndef\r\nghi\r\n");
        // Opening leaves the caret before the final CR, so "x" lands before it.
        QTest::newRow("typing where open leaves the caret, before a last CR")
            << QByteArray("abc\r\ndef\r") << QStringList{"type:x"} << QByteArray("abc\r\ndefx\r")
            << QByteArray("abc\r\ndefx\r");
        // On a CR LF platform the expected file also has "\r\n" after "a", where the original had
        // a bare "\n"; on an LF platform the new line end is a bare "\n".
        QTest::newRow("Return in a line feed line beside CR LF lines")
            << QByteArray("a\nb\r\n") << QStringList{"Ctrl+Home", "End", "Return"}
            << QByteArray("a\n\nb\r\n") << QByteArray("a\r\n\r\nb\r\n");
    }

    // Opened, edited with real keys and saved through the real dialogs, a CR LF file keeps
    // one CR before each of its line feeds.
    void editing_at_cr_lf_line_ends_keeps_them()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, saved_lf);
        QFETCH(QByteArray, saved_crlf);
        QVERIFY(write_bytes(path("in.txt"), file));
        QVERIFY(open(path("in.txt")));
        press(keys);
        QVERIFY(save(path("out.txt")));
        QCOMPARE(read_bytes(path("out.txt")),
                 platform_line_ending() == LineEnding::crlf ? saved_crlf : saved_lf);
    }

    void save_replaces_an_existing_file_after_the_question()
    {
        // The old content is longer than the new, so a leftover tail of the old file would show in
        // the comparison.
        QVERIFY(write_bytes(path("old.txt"), "old contents that are longer"));
        editor->text_area->set_text(QStringLiteral("new"));
        QVERIFY(save(path("old.txt")));
        QCOMPARE(read_bytes(path("old.txt")), QByteArray("new"));
    }

    void save_adds_the_default_extension_to_a_bare_name()
    {
        editor->text_area->set_text(QStringLiteral("x"));
        // The dialog's default suffix "txt" turns "bare" into "bare.txt", and no file named "bare"
        // appears.
        QVERIFY(save(path("bare")));
        QCOMPARE(read_bytes(path("bare.txt")), QByteArray("x"));
        QVERIFY(!QFileInfo::exists(path("bare")));
    }

    void open_failure_changes_nothing_and_says_why_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unreadable file")
            << QStringLiteral("secret.txt") << QStringLiteral("拒绝访问");
        QTest::newRow("FIFO without a writer")
            << QStringLiteral("fifo.txt") << QStringLiteral("这不是一个普通文件");
        QTest::newRow("file gone since the dialog closed")
            << QStringLiteral("gone.txt") << QStringLiteral("找不到文件");
    }

    void open_failure_changes_nothing_and_says_why()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString chosen = path(name);
        // The unreadable and FIFO cases depend on POSIX permissions and special files; the
        // vanished-file case runs everywhere.
        const bool unreadable = name == QStringLiteral("secret.txt");
        if (unreadable || name == QStringLiteral("fifo.txt"))
            SKIP_WITHOUT_POSIX_FILES();
        if (name == QStringLiteral("fifo.txt")) {
            // The FIFO has no writer, and opening a FIFO for reading waits for one, so the test
            // finishes only if open refuses it without reading it.
            QCOMPARE(mkfifo(QFile::encodeName(chosen).constData(), 0644), 0);
        } else {
            QVERIFY(write_bytes(chosen, "not for the editor"));
            if (unreadable)
                QVERIFY(QFile::setPermissions(chosen, QFile::WriteOwner));
        }
        fill_editor();
        {
            // The scope is made only for the unreadable case and ends at the closing brace, before
            // the checks run.
            std::optional<UnprivilegedScope> nobody;
            if (unreadable)
                nobody.emplace();
            // For gone.txt the hook deletes the file after the dialog accepted it, so the failure
            // happens in the editor's own read.
            QVERIFY(open(chosen, [&] {
                if (name == QStringLiteral("gone.txt"))
                    QFile::remove(chosen);
            }));
        }
        verify_editor_unchanged();
        // An empty string means the box matched the title, the reason and the path with native
        // separators.
        QCOMPARE(failure_box_mismatch(failures, main_window.get(), QStringLiteral("打开"), reason,
                                      QDir::toNativeSeparators(chosen)),
                 QString());
    }

    void refused_save_leaves_the_old_file_data()
    {
        QTest::addColumn<QFile::Permissions>("folder_permissions");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("reason");
        // open_folder gives others no write right, so for the unprivileged user this folder
        // refuses any new file.
        QTest::newRow("new file in a read-only folder")
            << open_folder << QString() << QStringLiteral("拒绝访问");
        QTest::newRow("read-only file in a read-only folder")
            << open_folder << QStringLiteral("old") << QStringLiteral("拒绝访问");
        // Here the folder would let a file be created, but the file itself is read-only, and the
        // save must still be refused.
        QTest::newRow("read-only file in a writable folder")
            << shared_folder << QStringLiteral("old") << QStringLiteral("拒绝访问");
    }

    void refused_save_leaves_the_old_file()
    {
        SKIP_WITHOUT_POSIX_FILES();
        QFETCH(QFile::Permissions, folder_permissions);
        QFETCH(QString, existing);
        QFETCH(QString, reason);
        QDir(folder->path()).mkdir(QStringLiteral("target"));
        const QString target_folder = path(QStringLiteral("target"));
        const QString target = target_folder + QStringLiteral("/file.txt");
        if (!existing.isNull()) {
            QVERIFY(write_bytes(target, existing.toUtf8()));
            QVERIFY(QFile::setPermissions(target, read_only));
        }
        QVERIFY(QFile::setPermissions(target_folder, folder_permissions));
        // Hidden entries are listed as well, so a temporary file left behind after the refusal
        // would change the list.
        const QStringList before = QDir(target_folder).entryList(QDir::AllEntries | QDir::Hidden);

        fill_editor();
        {
            UnprivilegedScope unprivileged;
            // The dialog still accepts the path; the refusal comes when the editor writes.
            QVERIFY(save(target));
        }
        verify_editor_unchanged();
        QCOMPARE(QDir(target_folder).entryList(QDir::AllEntries | QDir::Hidden), before);
        if (!existing.isNull())
            QCOMPARE(read_bytes(target), existing.toUtf8());
        QCOMPARE(failure_box_mismatch(failures, main_window.get(), QStringLiteral("保存"), reason,
                                      QDir::toNativeSeparators(target)),
                 QString());
    }

    void save_into_a_vanished_folder_says_so()
    {
        QDir(folder->path()).mkdir(QStringLiteral("vanishing"));
        const QString target = path(QStringLiteral("vanishing/file.txt"));
        fill_editor();
        QVERIFY(
            save(target, [this] { QDir(path(QStringLiteral("vanishing"))).removeRecursively(); }));
        verify_editor_unchanged();
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("vanishing"))));
        QCOMPARE(failure_box_mismatch(failures, main_window.get(), QStringLiteral("保存"),
                                      QStringLiteral("找不到文件夹"),
                                      QDir::toNativeSeparators(target)),
                 QString());
    }

    // A sparse file larger than the memory the system has: refused from its size alone.
    void file_larger_than_the_memory_is_refused()
    {
        const std::optional<qint64> available = available_memory();
        if (!available)
            QSKIP("the system does not say how much memory it has available");
        const QString huge = path(QStringLiteral("huge.txt"));
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is sized so that its size times memory_per_byte is more than twice the
        // available memory, with 1 MiB to spare. resize writes no data, so the file can be far
        // larger than the disk space it takes.
        if (!file.resize(*available * 2 / DocumentSizeLimit::memory_per_byte + (1 << 20)))
            QSKIP("the file system takes no file that large");
        file.close();
        fill_editor();
        // The file is refused from its size alone, before its contents are read.
        QVERIFY(open(huge));
        verify_editor_unchanged();
        QCOMPARE(failure_box_mismatch(failures, main_window.get(), QStringLiteral("打开"),
                                      QStringLiteral("文件太大"), QDir::toNativeSeparators(huge)),
                 QString());
        QFile::remove(huge);
    }

    // The dialog shows at once here; 取消 is chosen as soon as it is there.
    void cancelled_open_keeps_the_text()
    {
        const QString big = path(QStringLiteral("big.txt"));
        // 20 bytes times 2^20, a 20 MiB file.
        QVERIFY(write_bytes(big, QByteArray("line of a long file\n").repeated(1 << 20)));
        fill_editor();
        QString title;
        QString label;
        QTimer cancel;
        cancel.callOnTimeout([&] {
            auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            auto *button = dialog ? dialog->findChild<QPushButton *>() : nullptr;
            // The check runs at every pass of the event loop. It waits until a progress dialog
            // with a button is the active modal widget, and after the first click the filled-in
            // title stops any second one.
            if (button == nullptr || !title.isEmpty())
                return;
            title = dialog->windowTitle();
            label = dialog->labelText();
            QTest::mouseClick(button, Qt::LeftButton);
        });
        // An interval of 0 fires at every turn of the event loop that loading runs, so the button
        // is clicked soon after the dialog appears.
        cancel.start(0);
        OpenProgress progress(main_window.get(), big, 0);
        FileFailure failure;
        // The callback passes on what progress.advance returns; that is how the click on the
        // button reaches load_document and stops it.
        QVERIFY(!load_document(*editor->text_area, big, &failure, [&](qint64 read, qint64 size) {
            return progress.advance(read, size);
        }));
        // Cancelling is reported as a failure with its own reason, and the editor keeps what
        // fill_editor set.
        QCOMPARE(failure.reason, FailureReason::cancelled);
        verify_editor_unchanged();
        QCOMPARE(title, QStringLiteral("打开"));
        QCOMPARE(label, QStringLiteral("正在打开“big.txt”……"));
    }

    void successful_commands_show_nothing()
    {
        fill_editor();
        QVERIFY(save(path("saved.txt")));
        QVERIFY(open(path("saved.txt")));
        // Neither command showed a failure box, and no modal widget is left open.
        QCOMPARE(failures.size(), 0);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void save_failing_part_way_leaves_the_old_file()
    {
        SKIP_WITHOUT_POSIX_FILES();
        const QByteArray old("old contents\r\n");
        QVERIFY(write_bytes(path("old.txt"), old));
        QVERIFY(QFile::setPermissions(path("old.txt"), read_write));
        fill_editor();
        // A 1 MiB text, far over the 64 KiB limit set below, so writing stops part way.
        editor->text_area->set_text(QString(1 << 20, u'x'));
        {
            FileSizeLimitScope limit(64 * 1024);
            QVERIFY(save(path("old.txt")));
        }
        // The old file keeps its bytes, and no temporary file is left beside it, hidden ones
        // included.
        QCOMPARE(read_bytes(path("old.txt")), old);
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("old.txt")});
        // The 1 MiB of x plus the buffer's final line feed are still in the editor.
        QCOMPARE(text().size(), (1 << 20) + 1);
        // The path argument is left out of this check.
        QCOMPARE(failure_box_mismatch(failures, main_window.get(), QStringLiteral("保存"),
                                      QStringLiteral("文件太大")),
                 QString());
    }

    void save_through_a_symbolic_link_keeps_the_link()
    {
        SKIP_WITHOUT_POSIX_FILES();
        QVERIFY(write_bytes(path("target.txt"), "old"));
        QVERIFY(QFile::link(path("target.txt"), path("link.txt")));
        editor->text_area->set_text(QStringLiteral("new"));
        QVERIFY(save(path("link.txt")));
        // Saving through the link keeps the link as a link and writes the new bytes into its
        // target.
        QVERIFY(QFileInfo(path("link.txt")).isSymLink());
        QCOMPARE(read_bytes(path("target.txt")), QByteArray("new"));
    }
};

// Builds main() with a full QApplication, which the widgets, dialogs and clipboard need.
QTEST_MAIN(DocumentCommandsTest)
#include "document_commands_test.moc"
