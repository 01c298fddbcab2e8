/*
 * Checks the menus the editor builds at start. The structure tests check item texts and order,
 * parents, fonts, and the lack of shortcuts, access letters, images and check marks. The operation
 * tests trigger each item on the bar and record which modal window, if any, appears. The drawing
 * tests grab popped-up menus and the bar as images and sample pixel colours. init opens the editor
 * hidden, so tests that draw or need modal windows show the main window themselves. Data rows name
 * menus by member name, which menu_named resolves.
 */
#include "app/text_editor.h"
#include "support/editor_fixture.h"
#include "support/text_position_testing.h"

#include "text/view/text_area.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <memory>

// The menu bar, its menus and the two pop-up menus as built at start.
class TextEditorMenusTest : public QObject, private EditorFixture
{
    Q_OBJECT

private:
    // Any name that matches none of the four comparisons falls through to find_menu, which is how
    // the "find_menu" rows reach it.
    QMenu *menu_named(const QString &name) const
    {
        if (name == QLatin1String("file_menu"))
            return editor->file_menu;
        if (name == QLatin1String("edit_menu"))
            return editor->edit_menu;
        if (name == QLatin1String("font_menu"))
            return editor->font_menu;
        if (name == QLatin1String("context_menu"))
            return editor->context_menu;
        return editor->find_menu;
    }

    // The menu as drawn, popped up over the shown main window; with `down`, after Down,
    // and then its active item too. Null when a window did not show.
    QImage popped_up(QMenu *menu, bool down, QAction **active = nullptr)
    {
        // The main window must be exposed before the menu pops up at a point mapped from it. A
        // failed exposure of either window returns a null image, which the callers check.
        main_window->show();
        if (!QTest::qWaitForWindowExposed(main_window.get()))
            return {};
        menu->popup(main_window->mapToGlobal(QPoint(100, 100)));
        if (!QTest::qWaitForWindowExposed(menu))
            return {};
        // Down is pressed before the grab so that the active item is drawn in the image, and the
        // active action is read before the menu hides.
        if (down)
            QTest::keyClick(menu, Qt::Key_Down);
        if (active)
            *active = menu->activeAction();
        const QImage image = menu->grab().toImage();
        // Hiding after the grab leaves the menu closed again for the next row.
        menu->hide();
        return image;
    }

    // The items' texts, "-" for a separator.
    static QStringList item_texts(const QWidget *menu)
    {
        // Taking a QWidget lets this serve the menu bar too, whose entries are actions whose texts
        // are the menu titles.
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }

    // Searches only menus reached from the bar, by title and then by item text. It returns null
    // when either text is not found, so the pop-up menus are never searched.
    QAction *item(const QString &menu_title, const QString &item_text) const
    {
        for (const QAction *entry : editor->menu_bar->actions()) {
            if (entry->text() != menu_title)
                continue;
            for (QAction *action : entry->menu()->actions()) {
                if (action->text() == item_text)
                    return action;
            }
        }
        return nullptr;
    }

    // Closes the first modal window that shows, as its title bar's close button would, and
    // tells what it was: its title, or <open>/<save> for the file dialogs.
    static void close_modal_when_shown(QString *seen, const std::shared_ptr<bool> &stop)
    {
        // Polls every 10 ms until a visible modal window appears. The flag is held by a shared_ptr
        // so that a queued timer still reads valid memory, and setting it ends the polling after
        // rows where nothing modal shows.
        QTimer::singleShot(10, qApp, [seen, stop] {
            if (*stop)
                return;
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) {
                close_modal_when_shown(seen, stop);
                return;
            }
            // File dialogs are told apart by accept mode instead of by their title.
            if (auto *files = qobject_cast<QFileDialog *>(modal))
                *seen = files->acceptMode() == QFileDialog::AcceptOpen ? QStringLiteral("<open>")
                                                                       : QStringLiteral("<save>");
            else
                *seen = modal->windowTitle();
            // Closing the window does not accept it, so none of the dialogs' operations changes
            // the text.
            modal->close();
        });
    }

private Q_SLOTS:
    void init()
    {
        // A hidden window is enough for the structure tests.
        QVERIFY(open_editor(Shown::hidden));
    }

    void cleanup() { close_editor(); }

    void menu_bar_holds_the_three_menus()
    {
        // The bar must be the one installed as the main window's menu bar, not just a child
        // widget.
        QCOMPARE(main_window->menuBar(), editor->menu_bar);
        QCOMPARE(
            item_texts(editor->menu_bar),
            (QStringList{QStringLiteral("文件"), QStringLiteral("编辑"), QStringLiteral("字体")}));
        // The entries hold the editor's three menu members, in bar order.
        const QList<QAction *> entries = editor->menu_bar->actions();
        QCOMPARE(entries.at(0)->menu(), editor->file_menu);
        QCOMPARE(entries.at(1)->menu(), editor->edit_menu);
        QCOMPARE(entries.at(2)->menu(), editor->font_menu);
        for (const QAction *entry : entries)
            QVERIFY(entry->isEnabled());
    }

    void menus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("file_menu")
            << "file_menu"
            << QStringList{QStringLiteral("新建"), QStringLiteral("打开"), QStringLiteral("保存"),
                           QStringLiteral("打印"), QStringLiteral("-"),    QStringLiteral("退出")};
        QTest::newRow("edit_menu")
            << "edit_menu" << QStringList{QStringLiteral("全选"), QStringLiteral("查找")};
        QTest::newRow("font_menu")
            << "font_menu"
            << QStringList{QStringLiteral("选择字体"), QStringLiteral("选择字体大小")};
        QTest::newRow("context_menu")
            << "context_menu"
            << QStringList{QStringLiteral("复制"), QStringLiteral("剪切"), QStringLiteral("粘贴")};
        QTest::newRow("find_menu")
            << "find_menu" << QStringList{QStringLiteral("复制"), QStringLiteral("粘贴")};
    }

    // Items in order, no shortcut, no access letter, no image or check mark, never
    // disabled, all in menu_font; the menus in the menu colours, without tear-off entry.
    void menus()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, items);
        QMenu *subject = menu_named(menu);
        QVERIFY(subject);
        QCOMPARE(item_texts(subject), items);
        // The pop-up menus belong to the main window, the drop-down menus to the bar.
        const bool pop_up = !subject->menuAction()->associatedObjects().contains(editor->menu_bar);
        QCOMPARE(subject->parentWidget(),
                 pop_up ? static_cast<QWidget *>(main_window.get()) : editor->menu_bar);
        QVERIFY(!subject->isTearOffEnabled());
        QVERIFY(subject->isEnabled());
        QCOMPARE(subject->font(), editor->menu_font);
        QVERIFY(!subject->isVisible());
        for (const QAction *action : subject->actions()) {
            if (action->isSeparator())
                continue;
            QVERIFY(action->isEnabled());
            // Both the primary shortcut and the full list must be empty.
            QVERIFY(action->shortcut().isEmpty());
            QVERIFY(action->shortcuts().isEmpty());
            // No '&' in a text means no access letter.
            QVERIFY(!action->text().contains(QLatin1Char('&')));
            QVERIFY(action->icon().isNull());
            QVERIFY(!action->isCheckable());
            QCOMPARE(action->font(), editor->menu_font);
        }
    }

    void items_run_their_operations_data()
    {
        // The modal column is empty when nothing should show modally; otherwise it holds the
        // title, or <open>/<save> for the file dialogs.
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("modal");  // what shows modally, if anything

        QTest::newRow("新建 clears the text") << "文件"
                                              << "新建"
                                              << "";
        QTest::newRow("打开 asks for a file") << "文件"
                                              << "打开"
                                              << "<open>";
        QTest::newRow("保存 asks for a file") << "文件"
                                              << "保存"
                                              << "<save>";
        QTest::newRow("退出 asks first") << "文件"
                                         << "退出"
                                         << "退出";
        QTest::newRow("全选 selects trimmed lines") << "编辑"
                                                    << "全选"
                                                    << "";
        QTest::newRow("查找 opens a find window") << "编辑"
                                                  << "查找"
                                                  << "";
        QTest::newRow("选择字体 opens its dialog") << "字体"
                                                   << "选择字体"
                                                   << "选择字体";
        QTest::newRow("选择字体大小 opens its dialog") << "字体"
                                                       << "选择字体大小"
                                                       << "选择字体大小";
    }

    // Each item is bound to its own operation ("打印" is left out: it would print).
    void items_run_their_operations()
    {
        QFETCH(QString, menu);
        QFETCH(QString, item);
        QFETCH(QString, modal);
        main_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_window.get()));
        // The spaces on both sides let the 全选 row show the trimming: only columns 2 to 4, "ab",
        // are selected.
        editor->text_area->set_text(QStringLiteral("  ab  "));
        QAction *action = this->item(menu, item);
        QVERIFY(action);

        QString seen;
        const auto stop = std::make_shared<bool>(false);
        // Polling starts before the trigger because a modal window may run its own event loop
        // inside trigger(), and the poller closes it from within that loop.
        close_modal_when_shown(&seen, stop);
        action->trigger();
        // Two polling periods pass before the flag stops the poller for rows where nothing modal
        // appears.
        QTest::qWait(20);
        *stop = true;
        QCOMPARE(seen, modal);

        const QString text = editor->text_area->buffer().whole_text();
        // Only 新建 empties the text, leaving just the terminating line feed.
        QCOMPARE(text, item == QStringLiteral("新建") ? QStringLiteral("\n")
                                                      : QStringLiteral("  ab  \n"));
        if (item == QStringLiteral("全选"))
            QCOMPARE(editor->text_area->selection_ranges(),
                     (QList<TextRange>{TextRange{{1, 2}, {1, 4}}}));
        else
            QVERIFY(!editor->text_area->has_selection());
        // Only the 查找 row may leave a find window behind.
        QCOMPARE(editor->find_window().window() != nullptr, item == QStringLiteral("查找"));
    }

    // One row for each of the five menus, used by both drawing tests.
    void menus_drawn_in_the_menu_colours_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::newRow("file_menu") << "file_menu";
        QTest::newRow("edit_menu") << "edit_menu";
        QTest::newRow("font_menu") << "font_menu";
        QTest::newRow("context_menu") << "context_menu";
        QTest::newRow("find_menu") << "find_menu";
    }

    // Most of a menu is its background, the rest black text, inside a grey edge that shows
    // against the white text.
    void menus_drawn_in_the_menu_colours()
    {
        QFETCH(QString, menu);
        QMenu *subject = menu_named(menu);
        const QImage image = popped_up(subject, false);
        QVERIFY(!image.isNull());

        // Most of the menu is its background; the rest is black text.
        QHash<QRgb, int> counts;
        // The alpha byte is masked off, so colours are counted by their RGB value alone.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y) & 0xffffff];
        }
        const QRgb background = 0xf0f0f0;
        // More than half of the pixels must have the background colour; on failure, the message
        // shows the colour of pixel (1, 1).
        QVERIFY2(counts.value(background) > image.width() * image.height() / 2,
                 qPrintable(QColor(image.pixel(1, 1)).name()));
        QVERIFY(counts.value(0x000000) > 0);
        // The outermost pixel at the midpoint of each of the four sides must have the edge colour.
        const QColor edge(0xa0, 0xa0, 0xa0);
        QCOMPARE(image.pixelColor(0, image.height() / 2), edge);
        QCOMPARE(image.pixelColor(image.width() - 1, image.height() / 2), edge);
        QCOMPARE(image.pixelColor(image.width() / 2, 0), edge);
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() - 1), edge);
    }

    // Uses the same five rows as the colour test.
    void active_item_marked_data() { menus_drawn_in_the_menu_colours_data(); }

    // Down in an open menu makes its first item the active one: drawn in the toolkit's
    // highlight, while the rest keeps the menu's background.
    void active_item_marked()
    {
        QFETCH(QString, menu);
        QMenu *subject = menu_named(menu);
        QAction *active = nullptr;
        const QImage image = popped_up(subject, true, &active);
        QVERIFY(!image.isNull());
        // Down with no active item makes the first item active.
        QCOMPARE(active, subject->actions().front());

        const QRect first_item = subject->actionGeometry(subject->actions().front());
        const QRect last_item = subject->actionGeometry(subject->actions().back());
        const QColor highlight = subject->palette().color(QPalette::Active, QPalette::Highlight);
        // The point one pixel below the first item's top, at its centre, is sampled so that it
        // avoids the item's text.
        QCOMPARE(image.pixelColor(first_item.center().x(), first_item.top() + 1), highlight);
        // Every menu here has at least two items, so the last item is never the highlighted first
        // one, and a point near its bottom shows the background.
        QCOMPARE(image.pixelColor(last_item.center().x(), last_item.bottom() - 1),
                 QColor(0xf0, 0xf0, 0xf0));
    }

    void menu_bar_drawn_in_the_menu_colours()
    {
        main_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_window.get()));
        const QImage image = editor->menu_bar->grab().toImage();
        // A point two pixels in from the bar's right edge, at half height, must show the
        // background colour, and the bar must use menu_font too.
        QCOMPARE(image.pixelColor(image.width() - 2, image.height() / 2), QColor(0xf0, 0xf0, 0xf0));
        QCOMPARE(editor->menu_bar->font(), editor->menu_font);
    }
};

// Generates main for this test object.
QTEST_MAIN(TextEditorMenusTest)
#include "text_editor_menus_test.moc"
