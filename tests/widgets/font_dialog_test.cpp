/*
 * Tests the font family and font size dialogs opened by the editor's select_font and
 * select_font_size commands. with_dialog runs a command and, through with_active_dialog, answers
 * the dialog from inside its wait once it is the active window. It fails if the dialog stays open
 * or the steps never ran. Small helpers find the dialog's named widgets, commit text as an input
 * method would and press keys on the focused widget; set_family, set_size and shown_value build on
 * them. Each test opens a fresh exposed editor in init and closes it in cleanup.
 */
#include "app/text_editor.h"
#include "fonts/font_size.h"
#include "support/active_dialog.h"
#include "support/editor_fixture.h"
#include "text/view/text_area.h"
#include "ui/centred_placement.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

using Command = void (TextEditor::*)();
using Steps = std::function<void(QWidget *dialog)>;

// Inherits EditorFixture privately for editor and main_window, which every helper below uses.
class FontDialogTest : public QObject, private EditorFixture
{
    Q_OBJECT

    // Runs a font command; from inside its wait, once the dialog is the active window, the
    // steps answer it.
    void with_dialog(Command command, const Steps &steps)
    {
        // The steps run while the command is still waiting on its dialog. left_open reports that
        // the dialog did not close, and answered that the steps were reached at all.
        const ActiveDialogRun run =
            with_active_dialog([&] { (editor.get()->*command)(); }, steps, main_window.get());
        QVERIFY2(!run.left_open, "the dialog was left open");
        QVERIFY(run.answered);
    }

    // The dialog's widgets are found by object name; message returns null when a dialog has no
    // "error_label".
    static QLineEdit *entry(QWidget *dialog) { return dialog->findChild<QLineEdit *>("entry"); }
    static QLabel *message(QWidget *dialog) { return dialog->findChild<QLabel *>("error_label"); }
    static QPushButton *button(QWidget *dialog, const char *name)
    {
        return dialog->findChild<QPushButton *>(name);
    }
    // Replaces the entry's text as an input method commits it, white space and all.
    static void type(QWidget *dialog, const QString &text)
    {
        // The entry is cleared first and the text then committed in one event. Characters such as
        // the ideographic space or a tab therefore arrive as given and replace the whole entry.
        entry(dialog)->clear();
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(entry(dialog), &commit);
        // Confirms that the entry holds exactly the committed text.
        QCOMPARE(entry(dialog)->text(), text);
    }
    static void press(QWidget *dialog, Qt::Key key)
    {
        // Keys go to whichever widget has focus, such as a button, and fall back to the dialog
        // when none does.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
        QTest::keyClick(target, key);
    }

    void set_family(const QString &text)
    {
        with_dialog(&TextEditor::select_font, [&](QWidget *d) {
            type(d, text);
            press(d, Qt::Key_Return);
        });
    }
    void set_size(const QString &text)
    {
        with_dialog(&TextEditor::select_font_size, [&](QWidget *d) {
            type(d, text);
            press(d, Qt::Key_Return);
        });
    }
    // Opens the dialog only to read its pre-filled entry, then closes it with Escape so nothing is
    // applied.
    QString shown_value(Command command)
    {
        QString shown;
        with_dialog(command, [&](QWidget *d) {
            shown = entry(d)->text();
            press(d, Qt::Key_Escape);
        });
        return shown;
    }

private Q_SLOTS:
    void init()
    {
        // Each test starts with a new, exposed editor window, so dialogs can become active over
        // it.
        QVERIFY(open_editor(Shown::exposed));
    }
    void cleanup() { close_editor(); }

    void prefilled_at_start()
    {
        // The defaults before any change are the family 新宋体 and the size 18.
        QCOMPARE(shown_value(&TextEditor::select_font), QStringLiteral("新宋体"));
        QCOMPARE(shown_value(&TextEditor::select_font_size), QStringLiteral("18"));
    }

    // The pre-filled value is selected when the dialog opens, so that keys typed into it
    // replace it: "24" over 18 is 24, not 2424.
    void typed_keys_replace_the_prefilled_value_data()
    {
        QTest::addColumn<bool>("size_dialog");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        // Typed with key clicks, so each row passes only if the pre-filled text was selected and
        // gets replaced.
        QTest::newRow("24 over the size 18") << true << u"24"_qs << u"新宋体"_qs << 24;
        QTest::newRow("18 over the same size 18") << true << u"18"_qs << u"新宋体"_qs << 18;
        // Changing the family keeps the default size 18.
        QTest::newRow("X over the family 新宋体") << false << u"X"_qs << u"X"_qs << 18;
    }

    void typed_keys_replace_the_prefilled_value()
    {
        QFETCH(bool, size_dialog);
        QFETCH(QString, keys);
        QFETCH(QString, family);
        QFETCH(int, size);
        with_dialog(size_dialog ? &TextEditor::select_font_size : &TextEditor::select_font,
                    [&](QWidget *d) {
                        // The entry must have focus as soon as the dialog opens.
                        QCOMPARE(QApplication::focusWidget(), entry(d));
                        QTest::keyClicks(entry(d), keys);
                        press(d, Qt::Key_Return);
                    });
        QCOMPARE(editor->current_font_family, family);
        QCOMPARE(editor->current_font_size, size);
        QCOMPARE(editor->custom_font.pointSize(), size);
    }

    void family_is_trimmed_and_keeps_the_size()
    {
        // An ideographic space and a space lead, and a tab and a space trail; all of them are
        // trimmed.
        set_family(u"\u3000 Noto Serif CJK SC\t "_qs);
        QCOMPARE(editor->current_font_family, u"Noto Serif CJK SC"_qs);
        QCOMPARE(editor->custom_font.family(), u"Noto Serif CJK SC"_qs);
        QCOMPARE(editor->custom_font.pointSize(), 18);
        QCOMPARE(editor->current_font_size, 18);
        QCOMPARE(editor->text_area->font(), editor->custom_font);
        // The next dialog shows the trimmed name.
        QCOMPARE(shown_value(&TextEditor::select_font), u"Noto Serif CJK SC"_qs);
    }

    void blank_family_changes_nothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("white space only") << u" \u3000\t"_qs;
    }
    void blank_family_changes_nothing()
    {
        QFETCH(QString, text);
        const QFont before = editor->custom_font;
        set_family(text);  // the dialog closes: with_dialog would fail otherwise
        // A blank family is dropped: the family stays the default and the font is unchanged.
        QCOMPARE(editor->current_font_family, u"新宋体"_qs);
        QCOMPARE(editor->custom_font, before);
        QCOMPARE(editor->text_area->font(), before);
    }

    void accepted_sizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("shown_next");
        // Leading zeros are ignored, so 007 is read as 7 and the next dialog shows 7.
        QTest::newRow("leading zeros") << u"007"_qs << 7 << u"7"_qs;
        // Full-width digits are read as their values.
        QTest::newRow("full-width digits") << u"１８"_qs << 18 << u"18"_qs;
        // The ideographic spaces around the number are trimmed, and its digits from two different
        // scripts are read together as 24.
        QTest::newRow("ideographic spaces around, scripts mixed")
            << u"\u3000\u0662\uFF14\u3000"_qs << 24 << u"24"_qs;
        // A hundred nines is clamped to max_font_size rather than rejected.
        QTest::newRow("beyond the largest size")
            << u"9"_qs.repeated(100) << max_font_size << QString::number(max_font_size);
    }
    void accepted_sizes()
    {
        QFETCH(QString, text);
        QFETCH(int, points);
        QFETCH(QString, shown_next);
        // A family other than the default is set first, so the test can show that a size change
        // keeps the family.
        set_family(u"Noto Sans CJK SC"_qs);
        const QSize window_size = main_window->size();
        set_size(text);
        QCOMPARE(editor->current_font_size, points);
        QCOMPARE(editor->custom_font.pointSize(), points);
        QCOMPARE(editor->custom_font.family(), u"Noto Sans CJK SC"_qs);
        QCOMPARE(editor->text_area->font(), editor->custom_font);
        // Changing the font size must not resize the main window.
        QCOMPARE(main_window->size(), window_size);
        QCOMPARE(shown_value(&TextEditor::select_font_size), shown_next);
    }

    void rejections_keep_the_dialog_open()
    {
        with_dialog(&TextEditor::select_font_size, [](QWidget *d) {
            QCOMPARE(message(d)->text(), QString());
            // All zeros parse but are not above 0, which gives the greater-than-zero message.
            type(d, u"000"_qs);
            press(d, Qt::Key_Return);
            QCOMPARE(message(d)->text(), u"字体大小必须大于 0。"_qs);
            type(d, u"abc"_qs);
            press(d, Qt::Key_Return);
            QCOMPARE(message(d)->text(), u"请输入正整数。"_qs);
            // A space between the digits makes the entry not a positive integer.
            type(d, u"1 8"_qs);
            press(d, Qt::Key_Return);
            QCOMPARE(message(d)->text(), u"请输入正整数。"_qs);
            type(d, u"0"_qs);
            // OK checks the entry just as Return does.
            QTest::mouseClick(button(d, "btn_ok"), Qt::LeftButton);
            QCOMPARE(message(d)->text(), u"字体大小必须大于 0。"_qs);
            // Rejections leave the dialog open with the entry as typed; only Cancel closes it
            // here.
            QVERIFY(d->isVisible());
            QCOMPARE(entry(d)->text(), u"0"_qs);
            QTest::mouseClick(button(d, "btn_cancel"), Qt::LeftButton);
        });
        // After cancelling, the size remains 18.
        QCOMPARE(editor->current_font_size, 18);
        QCOMPARE(editor->custom_font.pointSize(), 18);
        // A new dialog starts without a message.
        with_dialog(&TextEditor::select_font_size, [](QWidget *d) {
            QCOMPARE(message(d)->text(), QString());
            press(d, Qt::Key_Escape);
        });
    }

    // Return or Enter applies the entry even when the Cancel button has focus.
    void return_on_cancel_button_applies()
    {
        with_dialog(&TextEditor::select_font_size, [](QWidget *d) {
            type(d, u"30"_qs);
            button(d, "btn_cancel")->setFocus();
            QCOMPARE(QApplication::focusWidget(), button(d, "btn_cancel"));
            press(d, Qt::Key_Return);
        });
        QCOMPARE(editor->current_font_size, 30);
        with_dialog(&TextEditor::select_font, [](QWidget *d) {
            type(d, u"Noto Sans Mono"_qs);
            button(d, "btn_cancel")->setFocus();
            press(d, Qt::Key_Enter);
        });
        QCOMPARE(editor->current_font_family, u"Noto Sans Mono"_qs);
    }

    void closing_without_ok_changes_nothing_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("how");
        // Four ways of closing for each of the two dialogs, each tried after typing 24.
        for (const auto &[name, command] : {std::pair{"family", &TextEditor::select_font},
                                            std::pair{"size", &TextEditor::select_font_size}}) {
            QTest::addRow("%s: Escape in the entry", name) << command << u"escape"_qs;
            QTest::addRow("%s: Escape on OK", name) << command << u"escape on ok"_qs;
            QTest::addRow("%s: Cancel", name) << command << u"cancel"_qs;
            QTest::addRow("%s: title bar", name) << command << u"title bar"_qs;
        }
    }
    void closing_without_ok_changes_nothing()
    {
        QFETCH(Command, command);
        QFETCH(QString, how);
        const QFont before = editor->custom_font;
        with_dialog(command, [&](QWidget *d) {
            type(d, u"24"_qs);
            if (how == u"escape") {
                entry(d)->setFocus();
                press(d, Qt::Key_Escape);
            } else if (how == u"escape on ok") {
                button(d, "btn_ok")->setFocus();
                press(d, Qt::Key_Escape);
            } else if (how == u"cancel") {
                QTest::mouseClick(button(d, "btn_cancel"), Qt::LeftButton);
            } else {
                // Closes the dialog through its window handle, as the title bar's close does.
                d->windowHandle()->close();
            }
        });
        // None of the four ways applies the typed 24.
        QCOMPARE(editor->custom_font, before);
        QCOMPARE(editor->current_font_family, u"新宋体"_qs);
        QCOMPARE(editor->current_font_size, 18);
    }

    void dialogs_keep_their_fonts_size_and_place_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("row_space");
        QTest::newRow("family") << Command(&TextEditor::select_font) << QSize(300, 110)
                                << u"字体名称："_qs << 15;
        QTest::newRow("size") << Command(&TextEditor::select_font_size) << QSize(300, 130)
                              << u"字体大小（数字）："_qs << 1;
    }
    void dialogs_keep_their_fonts_size_and_place()
    {
        QFETCH(Command, command);
        QFETCH(QSize, size);
        QFETCH(QString, prompt);
        QFETCH(int, row_space);
        const QFont menu_font = editor->menu_font;
        // The editor font is changed first, to show that the dialogs and menus keep the menu font
        // rather than follow the editor font.
        set_family(u"Noto Sans CJK SC"_qs);
        set_size(u"40"_qs);
        QCOMPARE(editor->menu_font, menu_font);
        for (const QWidget *menu : std::initializer_list<const QWidget *>{
                 editor->menu_bar, editor->file_menu, editor->edit_menu, editor->font_menu,
                 editor->context_menu})
            QCOMPARE(menu->font(), menu_font);
        // An odd offset and size, so centring is checked on uneven values.
        main_window->move(37, 21);
        main_window->resize(701, 433);
        with_dialog(command, [&](QWidget *d) {
            QCOMPARE(d->size(), size);
            // The minimum and maximum equal the size, so the dialog cannot be resized.
            QCOMPARE(d->minimumSize(), size);
            QCOMPARE(d->maximumSize(), size);
            QCOMPARE(d->geometry().topLeft(),
                     centred_position(main_window_area(main_window.get()), size));
            QCOMPARE(d->findChild<QLabel *>("label")->text(), prompt);
            for (const char *name : {"label", "entry", "btn_ok", "btn_cancel"})
                QCOMPARE(d->findChild<QWidget *>(name)->font(), menu_font);

            // Returns the rectangle of a named child in the dialog's own coordinates, whatever
            // widgets lie between them.
            const auto place = [d](const char *name) {
                const QWidget *widget = d->findChild<QWidget *>(name);
                return QRect(widget->mapTo(d, QPoint(0, 0)), widget->size());
            };
            const QRect label = place("label");
            const QRect entry = place("entry");
            // The label sits 16 pixels from the left and 8 from the top. The entry is 2 pixels
            // below the label and as wide as the dialog minus 16 on each side, so 268 for 300.
            QCOMPARE(label.topLeft(), QPoint(16, 8));
            QCOMPARE(entry.topLeft(), QPoint(16, label.bottom() + 1 + 2));
            QCOMPARE(entry.width(), size.width() - 2 * 16);
            int above_row = entry.bottom() + 1;
            // Only a dialog with an error label gets this row. The label is placed 2 pixels below
            // the entry with its own font and colour, and the button row goes below it.
            if (QLabel *m = message(d)) {
                QCOMPARE(place("error_label").topLeft(), QPoint(16, above_row + 2));
                QVERIFY(m->height() > 0);
                above_row = place("error_label").bottom() + 1;
                QCOMPARE(m->font().family(), u"Microsoft YaHei UI"_qs);
                QCOMPARE(m->font().pointSize(), 9);
                QCOMPARE(m->palette().color(QPalette::WindowText), QColor(0xd1, 0x34, 0x38));
            }
            const QRect row = place("btn_frame");
            // row_space separates the button row from the row above: 15 for the family dialog and
            // 1 for the size dialog. At least as much space must remain below the button row.
            QCOMPARE(row.topLeft(), QPoint(16, above_row + row_space));
            QCOMPARE(row.width(), size.width() - 2 * 16);
            QVERIFY(row.bottom() + 1 + row_space <= size.height());

            const QRect ok = place("btn_ok");
            const QRect cancel = place("btn_cancel");
            QCOMPARE(ok.size(), cancel.size());
            // OK and Cancel are the same size, with 30 pixels between them.
            QCOMPARE(cancel.left() - ok.right() - 1, 30);
            QVERIFY(ok.top() >= row.top() && ok.bottom() <= row.bottom());
            // The pair stands in the middle of the row.
            const int left = ok.left() - row.left();
            const int right = row.right() - cancel.right();
            // A one-pixel difference is allowed for an odd leftover width.
            QVERIFY2(qAbs(left - right) <= 1, qPrintable(u"%1 %2"_qs.arg(left).arg(right)));
            press(d, Qt::Key_Escape);
        });
    }

    // At the largest size lines still get their full height (Qt's line metrics overflow
    // above it, first for DejaVu Sans), and a long text lays out and paints at once.
    void largest_size_lays_out_and_paints()
    {
        // Builds 2000 numbered lines of mixed Chinese and Latin text, then one long line of 5000
        // characters and 5000 words, to give layout and painting real work.
        QString text;
        for (int line = 0; line < 2000; ++line)
            text += u"第%1行 line of text 你好，世界。\n"_qs.arg(line);
        text += u"长"_qs.repeated(5000) + u"word "_qs.repeated(5000);
        TextArea *area = editor->text_area;
        area->set_text(text);
        set_family(u"DejaVu Sans"_qs);
        const int small_height = area->cursor_rect({1, 0}).height();
        // Thirty nines is clamped to max_font_size.
        set_size(u"9"_qs.repeated(30));
        QCOMPARE(editor->current_font_size, max_font_size);
        const int large_height = area->cursor_rect({1, 0}).height();
        // The height must grow with the point size, to more than 90 percent of the 18-point height
        // times max_font_size/18.
        const double ratio = double(max_font_size) / 18;
        QVERIFY2(
            large_height > small_height * ratio * 0.9,
            qPrintable(
                u"%1 px at 18 pt, %2 px at the largest"_qs.arg(small_height).arg(large_height)));
        main_window->grab();
        area->set_cursor_position(area->buffer().end_of_last_line());
        area->ensure_visible(area->cursor_position());
        main_window->grab();
        area->ensure_visible({1000, 3});
        main_window->grab();
    }

    void other_windows_take_no_pointer_input()
    {
        editor->find_text();
        QWidget *find_window = editor->find_window().window();
        QVERIFY(find_window);
        QVERIFY(QTest::qWaitForWindowExposed(find_window));
        // widget receives the counted presses. point is where its window is clicked, given in that
        // window's coordinates because mouseClick on a QWindow takes them so.
        struct Target
        {
            QWidget *widget;
            QPoint point;  // in its window
            int presses = 0;
        };
        Target targets[] = {{editor->text_area->viewport(), editor->text_area->viewport()->mapTo(
                                                                main_window.get(), QPoint(20, 20))},
                            {editor->find_window().entry(),
                             editor->find_window().entry()->mapTo(find_window, QPoint(5, 5))}};
        // Counts the presses reaching a widget without consuming them, since it returns false.
        struct Counter : QObject
        {
            int *count;
            explicit Counter(int *count) : count(count) {}
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::MouseButtonPress)
                    ++*count;
                return false;
            }
        };
        // The counters are owned here rather than by the widgets, and they stay alive until the
        // test ends.
        std::vector<std::unique_ptr<Counter>> counters;
        const auto click_all = [&] {
            for (Target &target : targets)
                QTest::mouseClick(target.widget->window()->windowHandle(), Qt::LeftButton, {},
                                  target.point);
        };
        for (Target &target : targets) {
            counters.push_back(std::make_unique<Counter>(&target.presses));
            target.widget->installEventFilter(counters.back().get());
        }
        // Without a dialog, each widget receives exactly one press.
        click_all();
        for (const Target &target : targets)
            QCOMPARE(target.presses, 1);
        // While the font dialog waits, the same clicks must reach neither the text area nor the
        // find entry, so both counts stay at 1.
        with_dialog(&TextEditor::select_font, [&](QWidget *d) {
            click_all();
            press(d, Qt::Key_Escape);
        });
        for (const Target &target : targets)
            QCOMPARE(target.presses, 1);
    }
};

QTEST_MAIN(FontDialogTest)
#include "font_dialog_test.moc"
