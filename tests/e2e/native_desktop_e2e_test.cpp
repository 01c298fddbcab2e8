#include "support/colour_bounds.h"
#include "support/main_window_view.h"
#include "support/mounted_disk.h"
#include "support/x_session.h"
#include "widgets/cups_pdf_printer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The editor as a citizen of a Linux desktop, seen through the window system: the toolkit's
// dialogs in Chinese, every file openable, nothing kept between runs, options of the toolkit
// ignored, the find window above its owner and font dialogs that cannot hide the program.
class NativeDesktopE2eTest : public QObject
{
    Q_OBJECT

private:
    static constexpr int wait_ms = 30000;
    static constexpr int file_menu = 0;
    static constexpr int edit_menu = 1;
    static constexpr int font_menu = 2;

    std::unique_ptr<QTemporaryDir> config_home;
    std::unique_ptr<XSession> session;
    std::unique_ptr<MainWindowView> view;
    QString main_window;

    // A property of a window as the window system holds it, in xprop's words.
    QString property(const QString &window, const QString &name)
    {
        QByteArray output;
        if (!session->run_tool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, name},
                               &output))
            return {};
        return QString::fromUtf8(output).trimmed();
    }

    static QString hex_id(const QString &window)
    {
        return QStringLiteral("0x%1").arg(window.toULongLong(), 0, 16);
    }

    // The windows from the bottom of the stack to its top, as the window manager keeps it.
    QStringList stacking_order()
    {
        QByteArray output;
        session->run_tool(QStringLiteral("xprop"),
                          {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")},
                          &output);
        const QString list = QString::fromLatin1(output).section(u'#', 1);
        QStringList ids;
        for (const QString &id : list.split(u',', Qt::SkipEmptyParts))
            ids.append(id.trimmed());
        return ids;
    }

    bool window_is_normal(const QString &window)
    {
        return property(window, QStringLiteral("WM_STATE")).contains(QStringLiteral("Normal"));
    }

    // Types a path into a file dialog as a user does: its folder first (the dialog goes
    // there), then the name.
    bool type_into_file_dialog(const QString &folder, const QString &name)
    {
        return session->key(QStringLiteral("ctrl+a")) && session->type_text(folder + u'/') &&
               session->key(QStringLiteral("Return")) && session->key(QStringLiteral("ctrl+a")) &&
               session->type_text(name) && session->key(QStringLiteral("Return"));
    }

    bool start(const QStringList &arguments = {})
    {
        session = std::make_unique<XSession>();
        if (!session->start(XSession::with_window_manager) || !session->start_editor(arguments))
            return false;
        main_window = session->wait_for_window(QStringLiteral("^文本编辑器$"), wait_ms);
        if (main_window.isEmpty() || !session->activate(main_window))
            return false;
        view = std::make_unique<MainWindowView>(*session, main_window);
        return view->wait_until_drawn(wait_ms);
    }

    // Chooses a menu item and waits for the window it opens. Under a heavy load a key can
    // reach the menu before it takes the keyboard; the menu is then closed and tried again.
    QString open_from_menu(int menu, int item, const QString &title)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (view->choose(menu, item, wait_ms)) {
                const QString window = session->wait_for_window(title, wait_ms / 3);
                if (!window.isEmpty()) {
                    session->activate(window);
                    return window;
                }
            }
            session->key(QStringLiteral("Escape"));
            session->key(QStringLiteral("Escape"));
            session->activate(main_window);
        }
        return {};
    }

private Q_SLOTS:
    void init()
    {
        // The user's configuration folder, empty: whatever the program writes there shows.
        config_home = std::make_unique<QTemporaryDir>();
        QVERIFY(config_home->isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home->path()));
    }

    void cleanup()
    {
        view.reset();
        session.reset();
        qunsetenv("XDG_CONFIG_HOME");
        config_home.reset();
    }

    // README opens through the Chinese open dialog, its text is saved back through the save
    // dialog, the toolkit's options change nothing and the run leaves no settings behind.
    void readme_opens_and_saves_through_chinese_dialogs_leaving_nothing()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile readme(folder.filePath(QStringLiteral("README")));
        QVERIFY(readme.open(QIODevice::WriteOnly));
        readme.write("a file without a dot\n");
        readme.close();

        // A title of its own, mirrored menus, another style: the toolkit must take none.
        QVERIFY2(
            start({QStringLiteral("-qwindowtitle"), QStringLiteral("X"), QStringLiteral("-reverse"),
                   QStringLiteral("-style"), QStringLiteral("windows")}),
            session->last_error());

        const QString open_dialog = open_from_menu(file_menu, 1, QStringLiteral("^打开$"));
        QVERIFY2(!open_dialog.isEmpty(), "no open dialog titled 打开");
        QVERIFY(type_into_file_dialog(folder.path(), QStringLiteral("README")));
        QVERIFY2(XSession::wait_until(
                     [&] { return session->find_windows(QStringLiteral("^打开$")).isEmpty(); },
                     wait_ms, 100),
                 "the open dialog refused README");

        const QString save_dialog = open_from_menu(file_menu, 2, QStringLiteral("^另存为$"));
        QVERIFY2(!save_dialog.isEmpty(), "no save dialog titled 另存为");
        QVERIFY(type_into_file_dialog(folder.path(), QStringLiteral("copy")));
        const QString copy = folder.filePath(QStringLiteral("copy.txt"));
        QVERIFY2(XSession::wait_until([&] { return QFile::exists(copy); }, wait_ms, 100),
                 "nothing saved");
        const auto saved = [&] {
            QFile file(copy);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // Opened and saved unchanged: the same bytes.
        QCOMPARE(saved(), QByteArray("a file without a dot\n"));

        // With text, closing the window asks first.
        QVERIFY(session->close_window(main_window));
        const QString question = session->wait_for_window(QStringLiteral("^退出$"), wait_ms);
        QVERIFY2(!question.isEmpty(), "closing the window with text asked nothing");
        QVERIFY(session->activate(question));
        QVERIFY(session->key(QStringLiteral("Return")));
        int exit_code = -1;
        QVERIFY2(session->wait_for_editor_exit(wait_ms, &exit_code), session->last_error());
        QCOMPARE(exit_code, 0);
        QStringList written;
        QDirIterator everything(config_home->path(),
                                QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot,
                                QDirIterator::Subdirectories);
        while (everything.hasNext())
            written.append(everything.next());
        QCOMPARE(written, QStringList());
    }

    // Chinese text opened from a file prints as Chinese through the print system: the page
    // that the printer makes shows the glyphs that the editor drew.
    void chinese_text_prints_as_chinese()
    {
        const QString unavailable = CupsPdfPrinter::unavailable();
        if (!unavailable.isEmpty())
            QSKIP(qPrintable(unavailable));
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("poppler's pdftoppm and pdftotext are not installed");
        CupsPdfPrinter printer;
        QVERIFY(printer.start());
        QTemporaryDir folder;
        QTemporaryDir print_folder;
        QVERIFY(folder.isValid() && print_folder.isValid());
        const QStringList words = {QStringLiteral("中文打印"), QStringLiteral("汉字與標點。")};
        QFile file(folder.filePath(QStringLiteral("chinese.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(words.join(u'\n').toUtf8());
        file.close();
        // The editor's temporary folder, where the print file and its PDF go.
        qputenv("TMPDIR", QFile::encodeName(print_folder.path()));
        const auto restore = qScopeGuard([] {
            qunsetenv("TMPDIR");
            qunsetenv("CUPS_SERVER");
        });
        QVERIFY2(start(), session->last_error());

        const int jobs_before = printer.completed_jobs();
        QVERIFY2(!open_from_menu(file_menu, 1, QStringLiteral("^打开$")).isEmpty(),
                 "no open dialog");
        // "chinese" names chinese.txt: the dialog adds ".txt" to a missing name.
        QVERIFY(type_into_file_dialog(folder.path(), QStringLiteral("chinese")));
        QVERIFY2(XSession::wait_until(
                     [&] { return session->find_windows(QStringLiteral("^打开$")).isEmpty(); },
                     wait_ms, 100),
                 "the open dialog refused chinese");
        QVERIFY(view->choose(file_menu, 3, wait_ms));

        QTRY_COMPARE_WITH_TIMEOUT(printer.completed_jobs(), jobs_before + 1, 90000);
        const QStringList drawn_pdfs =
            QDir(print_folder.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(drawn_pdfs.size(), 1);
        const QString drawn = print_folder.filePath(drawn_pdfs.first());
        QString printed;
        QVERIFY(XSession::wait_until(
            [&] {
                printed = CupsPdfPrinter::pdf_titled(QFileInfo(drawn).completeBaseName());
                return !printed.isEmpty();
            },
            10000));
        const auto remove_printed = qScopeGuard([&] { QFile::remove(printed); });

        const std::optional<QString> text = printed_pdf::text(drawn);
        QVERIFY(text);
        for (const QString &word : words)
            QVERIFY2(text->normalized(QString::NormalizationForm_KC).contains(word),
                     qPrintable(*text));
        const QRect box = printed_pdf::word_box(drawn, words.first());
        QVERIFY(!box.isEmpty());
        const double alike = printed_pdf::likeness(
            printed_pdf::first_page(drawn, print_folder.filePath(QStringLiteral("drawn"))),
            printed_pdf::first_page(printed, print_folder.filePath(QStringLiteral("printed"))),
            box);
        QVERIFY2(alike > 0.8, qPrintable(QString::number(alike)));
    }

    // A save onto a read-only disk tells why, in a modal box tied to the main window (what it
    // says is read by the screen-reader test).
    void refused_save_shows_why()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const MountedDisk disk(folder.path(), "size=64k", MS_RDONLY);
        if (!disk.mounted())
            QSKIP("no read-only file system of our own can be mounted here");
        QVERIFY2(start(), session->last_error());
        QVERIFY(session->type_text(QStringLiteral("unsaved words")));

        const QString save_dialog = open_from_menu(file_menu, 2, QStringLiteral("^另存为$"));
        QVERIFY2(!save_dialog.isEmpty(), "no save dialog titled 另存为");
        QVERIFY(type_into_file_dialog(folder.path(), QStringLiteral("note.txt")));
        const QString box = session->wait_for_window(QStringLiteral("^保存$"), wait_ms);
        QVERIFY2(!box.isEmpty(), "no message box titled 保存");
        QVERIFY(property(box, QStringLiteral("WM_TRANSIENT_FOR"))
                    .endsWith(u'#' + QStringLiteral(" ") + hex_id(main_window)));
        QVERIFY(property(box, QStringLiteral("_NET_WM_STATE"))
                    .contains(QStringLiteral("_NET_WM_STATE_MODAL")));
        QVERIFY(session->activate(box));

        // Return takes 确定; the editor goes on with its text.
        QVERIFY(session->key(QStringLiteral("Return")));
        QVERIFY2(XSession::wait_until(
                     [&] { return session->find_windows(QStringLiteral("^保存$")).isEmpty(); },
                     wait_ms, 100),
                 "the box stayed open");
        QVERIFY(session->editor_running());
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // The find window is a dialog tied to the main window, so that a click into the text
    // leaves it above the main window.
    void find_window_stays_above_the_main_window()
    {
        QVERIFY2(start(), session->last_error());
        const QString find_window = open_from_menu(edit_menu, 1, QStringLiteral("^查找$"));
        QVERIFY2(!find_window.isEmpty(), "no find window");
        QVERIFY2(property(find_window, QStringLiteral("WM_TRANSIENT_FOR"))
                     .endsWith(u'#' + QStringLiteral(" ") + hex_id(main_window)),
                 qPrintable(property(find_window, QStringLiteral("WM_TRANSIENT_FOR"))));
        QVERIFY(property(find_window, QStringLiteral("_NET_WM_WINDOW_TYPE"))
                    .contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG")));

        // A click into the text, beside the find window: the main window is active now.
        const QRect area = view->area_below_menu_bar();
        const QRect find_area = settled_geometry(*session, find_window, wait_ms);
        QVERIFY(!find_area.isEmpty());
        const QPoint in_text =
            area.topLeft() + QPoint(30, 30) - session->window_geometry(main_window).topLeft();
        QVERIFY(session->click(main_window, in_text));
        QTest::qWait(500);
        const QStringList stack = stacking_order();
        QVERIFY2(stack.indexOf(hex_id(find_window)) > stack.indexOf(hex_id(main_window)),
                 qPrintable(stack.join(u' ')));
        // And the screen shows it: the find window's grey, not the white text, where it stands.
        const QImage screen = session->grab_screen();
        const QPoint bottom_of_find = find_area.bottomLeft() + QPoint(10, -5);
        QVERIFY2(same_colour(screen.pixel(bottom_of_find), "#f2f2f2"),
                 qPrintable(colour_name(screen.pixel(bottom_of_find))));
    }

    void font_dialog_cannot_hide_the_program_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("title");
        QTest::newRow("family") << 0 << QStringLiteral("^选择字体$");
        QTest::newRow("size") << 1 << QStringLiteral("^选择字体大小$");
    }

    // Fixed in size, without minimise and maximise buttons; and a window manager that
    // minimises it all the same (openbox offers it on every dialog) gets it back at once.
    void font_dialog_cannot_hide_the_program()
    {
        QFETCH(int, item);
        QFETCH(QString, title);
        QVERIFY2(start(), session->last_error());
        const QString dialog = open_from_menu(font_menu, item, title);
        QVERIFY2(!dialog.isEmpty(), qPrintable(title));

        // _MOTIF_WM_HINTS: flags, functions, decorations, ...
        const QString motif = property(dialog, QStringLiteral("_MOTIF_WM_HINTS")).section(u'=', 1);
        const QStringList fields = motif.split(u',', Qt::SkipEmptyParts);
        QVERIFY2(fields.size() >= 3, qPrintable(motif));
        const uint functions = fields[1].trimmed().toUInt(nullptr, 16);
        const uint decorations = fields[2].trimmed().toUInt(nullptr, 16);
        constexpr uint minimize_and_maximize_functions = 0x08 | 0x10;
        constexpr uint minimize_and_maximize_buttons = 0x20 | 0x40;
        QCOMPARE(functions & minimize_and_maximize_functions, 0u);
        QCOMPARE(decorations & minimize_and_maximize_buttons, 0u);
        const QString actions = property(dialog, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
        for (const char *refused : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                    "_NET_WM_ACTION_MAXIMIZE_VERT"})
            QVERIFY2(!actions.contains(QLatin1String(refused)), qPrintable(actions));

        QVERIFY(session->run_tool(QStringLiteral("xdotool"),
                                  {QStringLiteral("windowminimize"), dialog}));
        QVERIFY2(XSession::wait_until(
                     [&] { return window_is_normal(dialog) && window_is_normal(main_window); },
                     wait_ms, 100),
                 "the minimised dialog stayed hidden");
        // It still answers: Escape closes it, and the main window takes input again.
        QVERIFY(session->activate(dialog));
        QVERIFY(session->key(QStringLiteral("Escape")));
        QVERIFY2(XSession::wait_until([&] { return session->find_windows(title).isEmpty(); },
                                      wait_ms, 100),
                 "Escape did not close the dialog");
    }

    // Typing into the size dialog replaces the pre-filled 18: "0" alone is refused in red,
    // where "180" would have been taken and closed the dialog.
    void typing_replaces_the_prefilled_size()
    {
        QVERIFY2(start(), session->last_error());
        const QString title = QStringLiteral("^选择字体大小$");
        const QString dialog = open_from_menu(font_menu, 1, title);
        QVERIFY2(!dialog.isEmpty(), "no size dialog");
        QVERIFY(session->type_text(QStringLiteral("0")));
        QVERIFY(session->key(QStringLiteral("Return")));
        QImage image;
        QVERIFY2(XSession::wait_until(
                     [&] {
                         image = session->grab_window(dialog);
                         return !colour_bounds(image, image.rect(), "#d13438").isEmpty();
                     },
                     wait_ms, 100),
                 "no red message");
        QCOMPARE(session->find_windows(title).size(), 1);
    }
};

QTEST_MAIN(NativeDesktopE2eTest)
#include "native_desktop_e2e_test.moc"
