#include "pe_resources.h"
#include "support/main_window_view.h"
#include "support/x_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

// The Windows package as a user meets it: the zip unpacked into a Wine prefix, the program
// started under Wine in an X server of its own with a window manager, driven by the mouse,
// the keyboard and the clipboard, and its files compared byte for byte. The steps build on
// each other and run in order: look, type, save, open and save again, print, open and
// save at a long path, break Chinese words, exit.
//
// Needs WINEPREFIX (a booted prefix), EDITOR_WINDOWS_PACKAGE (the zip) and
// EDITOR_PRINT_STAND_IN (print_stand_in.exe of the Windows build); scripts/windows/test
// sets them.
class WindowsPackageE2eTest : public QObject
{
    Q_OBJECT

private:
    static constexpr int wait_ms = 60000;
    static constexpr int inner_width = 1000;
    static constexpr int inner_height = 680;

    QString prefix;
    std::unique_ptr<XSession> session;
    QString window;
    std::unique_ptr<MainWindowView> view;
    QByteArray first_bytes;
    QString print_folder;  // the temporary folder where the program writes the file to print
    // The prefix's user registry before the program first ran: its key names, and the
    // toolkit's keys with their values.
    QStringList keys_before;
    QStringList toolkit_keys_before;

    // The keys of the prefix's user registry (user.reg) whose names contain `part`, each
    // as its name and its values, without the times Wine writes with them; all keys when
    // `part` is empty, then as their names only. Wine writes the file when its server ends.
    QStringList user_registry_keys(const QString &part, bool with_values)
    {
        QFile file(prefix + QStringLiteral("/user.reg"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        QStringList keys;
        bool taken = false;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            if (line.startsWith(u'[')) {
                const QString name = line.left(line.lastIndexOf(u']') + 1);
                taken = name.contains(part, Qt::CaseInsensitive);
                if (taken)
                    keys.append(name);
            } else if (taken && with_values && !line.isEmpty() && !line.startsWith(u'#')) {
                keys.last() += u'\n' + line;
            }
        }
        return keys;
    }

    // Lets Wine's server end, so that it writes the registry to the prefix's files.
    static void let_wine_server_end()
    {
        QProcess::execute(QStringLiteral("wineserver"), {QStringLiteral("-w")});
    }

    // The program in its own folder as working folder, as the Start menu starts it.
    bool start_program_in_its_folder()
    {
        return session->start_program(
            QStringLiteral("env"),
            {QStringLiteral("-C"), drive_c(QStringLiteral("C:\\e2e\\text_editor")),
             QStringLiteral("QT_QPA_PLATFORM=windows"), QStringLiteral("WINEDEBUG=-all"),
             QStringLiteral("wine"), QStringLiteral("C:\\e2e\\text_editor\\text_editor.exe")});
    }

    // The user's documents folder in the prefix, as Linux sees it.
    QString documents_folder() const
    {
        const QStringList users = QDir(prefix + QStringLiteral("/drive_c/users"))
                                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &user : users) {
            if (user != QStringLiteral("Public"))
                return prefix + QStringLiteral("/drive_c/users/") + user +
                       QStringLiteral("/Documents");
        }
        return {};
    }

    // One window property of the X server, as numbers ("_NET_WORKAREA" of the root window
    // when the window is empty).
    QList<int> x_property(const QString &window, const QString &name)
    {
        QByteArray output;
        const QStringList where = window.isEmpty() ? QStringList{QStringLiteral("-root")}
                                                   : QStringList{QStringLiteral("-id"), window};
        if (!session->run_tool(QStringLiteral("xprop"), where + QStringList{name}, &output))
            return {};
        QList<int> numbers;
        const QString values = QString::fromLatin1(output).section(u'=', 1);
        for (const QString &value : values.split(u',', Qt::SkipEmptyParts))
            numbers.append(value.trimmed().toInt());
        return numbers;
    }

    // A path on the prefix's drive C: as Linux sees it.
    QString drive_c(const QString &windows_path) const
    {
        QString relative = windows_path.mid(3);
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return prefix + QStringLiteral("/drive_c/") + relative;
    }

    bool run_wine(const QStringList &arguments)
    {
        QProcess wine;
        wine.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wine.setStandardOutputFile(QProcess::nullDevice());
        wine.start(QStringLiteral("wine"), arguments);
        return wine.waitForFinished(wait_ms) && wine.exitStatus() == QProcess::NormalExit &&
               wine.exitCode() == 0;
    }

    static QByteArray file_bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Bytes as C escapes, so that CR, LF and UTF-8 show in the test's output.
    static QByteArray shown(const QByteArray &bytes)
    {
        QByteArray text;
        for (const char byte : bytes) {
            const auto value = static_cast<unsigned char>(byte);
            if (byte == '\r')
                text += "\\r";
            else if (byte == '\n')
                text += "\\n";
            else if (value < 0x20 || value >= 0x7f)
                text += "\\x" + QByteArray::number(value, 16).rightJustified(2, '0');
            else
                text += byte;
        }
        return text;
    }

    // Waits until a file holds the expected bytes; false on timeout.
    static bool wait_for_bytes(const QString &path, const QByteArray &expected)
    {
        return XSession::wait_until([&] { return file_bytes(path) == expected; }, wait_ms, 200);
    }

    // The first window with a title that the pattern matches, once one shows; empty if none
    // does in time. Polled: Wine makes and destroys helper windows all the while.
    QString wait_for_titled(const QString &pattern)
    {
        QString found;
        XSession::wait_until(
            [&] {
                found = session->find_windows(pattern).value(0);
                return !found.isEmpty();
            },
            wait_ms, 200);
        return found;
    }

    // Puts text on the X clipboard, owned by xclip until one program has pasted it. Wine
    // drops characters that xdotool types through keys it remaps (as it must for Chinese),
    // so Chinese text reaches the program the way a user's input method or another program
    // would hand it over: through the clipboard.
    bool put_on_clipboard(const QString &text)
    {
        auto *xclip = new QProcess(this);
        xclip->setProcessEnvironment(session->environment());
        xclip->setStandardOutputFile(QProcess::nullDevice());
        xclip->start(QStringLiteral("xclip"),
                     {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                      QStringLiteral("-loops"), QStringLiteral("1")});
        if (!xclip->waitForStarted(wait_ms))
            return false;
        xclip->write(text.toUtf8());
        xclip->closeWriteChannel();
        // xclip owns the selection once it has read its input.
        QTest::qWait(500);
        return true;
    }

    // The id of the window with the keyboard now, empty when none has it.
    QString active_window()
    {
        QByteArray output;
        if (!session->run_tool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")},
                               &output))
            return {};
        return QString::fromLatin1(output.trimmed());
    }

    bool window_shows(const QString &id)
    {
        QByteArray output;
        return session->run_tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id},
                                 &output) &&
               output.contains("IsViewable");
    }

    // Gives the main window the keyboard. Asked again when it does not follow: Wine can
    // take longer than one request's wait to hand it back after a dialog closes.
    bool activate_main_window()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (session->activate(window))
                return true;
        }
        return false;
    }

    // Chooses an item of the "文件" menu that opens the Windows file dialog, and answers it
    // with a path typed into its file name field, as a user would.
    void answer_file_dialog(int item, const QString &path)
    {
        const QString dialog = type_into_file_dialog(item, path);
        if (dialog.isEmpty())
            return;
        QVERIFY2(XSession::wait_until([&] { return !window_shows(dialog); }, wait_ms, 200),
                 "the file dialog did not close");
    }

    // The same up to the typed path and Return; the dialog's window, empty on failure.
    QString type_into_file_dialog(int item, const QString &path)
    {
        if (!activate_main_window() || !view->choose(0, item, wait_ms))
            return {};
        // Wine keeps a second X window with the main window's title, so the dialog is known
        // by its title, not by its id.
        QString dialog;
        const bool shown = XSession::wait_until(
            [&] {
                dialog = active_window();
                return !dialog.isEmpty() && window_title(dialog) != QStringLiteral("文本编辑器");
            },
            wait_ms, 200);
        if (!shown) {
            QTest::qFail("the file dialog did not take the keyboard", __FILE__, __LINE__);
            return {};
        }
        // The dialog's own list of folders fills in after it shows.
        QTest::qWait(1000);
        if (!session->type_text(path) || !session->key(QStringLiteral("Return")))
            return {};
        return dialog;
    }

    QString window_title(const QString &id)
    {
        QByteArray title;
        session->run_tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}, &title);
        return QString::fromUtf8(title.trimmed());
    }

    // A path of exactly `length` characters on drive C: under C:\e2e\long, its folders
    // made: nested folders of 60 characters, then a file name that makes up the rest.
    QString long_windows_path(int length, QChar name_letter)
    {
        QString path = QStringLiteral("C:\\e2e\\long");
        for (int index = 0; length - path.size() > 70; ++index)
            path += u'\\' + QString::number(index).leftJustified(60, u'd');
        path += u'\\' + QString(length - path.size() - 5, name_letter) + QStringLiteral(".txt");
        return QDir().mkpath(QFileInfo(drive_c(path)).path()) ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        prefix = qEnvironmentVariable("WINEPREFIX");
        const QString package = qEnvironmentVariable("EDITOR_WINDOWS_PACKAGE");
        const QString stand_in = qEnvironmentVariable("EDITOR_PRINT_STAND_IN");
        QVERIFY2(QFileInfo(prefix + QStringLiteral("/system.reg")).isFile(),
                 "WINEPREFIX must name a booted Wine prefix");
        QVERIFY2(QFileInfo(package).isFile(), "EDITOR_WINDOWS_PACKAGE must name the zip");
        QVERIFY2(QFileInfo(stand_in).isFile(), "EDITOR_PRINT_STAND_IN must name the stand-in");

        // The package as a user unpacks it, in a folder of its own on drive C:.
        QDir(drive_c(QStringLiteral("C:\\e2e"))).removeRecursively();
        QVERIFY(QDir().mkpath(drive_c(QStringLiteral("C:\\e2e\\print"))));
        QCOMPARE(QProcess::execute(QStringLiteral("unzip"),
                                   {QStringLiteral("-q"), package, QStringLiteral("-d"),
                                    drive_c(QStringLiteral("C:\\e2e"))}),
                 0);
        QVERIFY(QFile::copy(stand_in, drive_c(QStringLiteral("C:\\e2e\\print\\stand_in.exe"))));
        // The stand-in becomes the "print" verb of the class that .txt files belong to
        // (HKEY_CLASSES_ROOT\.txt names txtfile in a new prefix).
        QVERIFY(run_wine({QStringLiteral("reg"), QStringLiteral("add"),
                          QStringLiteral("HKCR\\txtfile\\shell\\print\\command"),
                          QStringLiteral("/ve"), QStringLiteral("/d"),
                          QStringLiteral("\"C:\\e2e\\print\\stand_in.exe\" \"%1\""),
                          QStringLiteral("/f")}));
        // Wine's desktop process keeps the X display of the first program of its server,
        // and the server outlives "reg" by a few seconds: the editor must not join it, or
        // its windows go to a display that is not the session's.
        // (-k fails when the server has already gone: that is fine.)
        QProcess::execute(QStringLiteral("wineserver"), {QStringLiteral("-k")});
        QCOMPARE(QProcess::execute(QStringLiteral("wineserver"), {QStringLiteral("-w")}), 0);
        keys_before = user_registry_keys({}, false);
        toolkit_keys_before = user_registry_keys(QStringLiteral("QtProject"), true);

        session = std::make_unique<XSession>();
        QVERIFY2(session->start(XSession::with_window_manager), session->last_error());
        // env sets the Windows platform over the session's xcb for the program under Wine.
        QVERIFY2(start_program_in_its_folder(), session->last_error());
        // Polled, not waited for with xdotool's --sync: Wine makes and destroys helper
        // windows while it starts, and a window that vanishes mid-search ends xdotool.
        QVERIFY2(XSession::wait_until(
                     [&] {
                         window = session->find_windows(QStringLiteral("^文本编辑器$")).value(0);
                         return !window.isEmpty();
                     },
                     wait_ms, 250),
                 "the main window did not show");
        QVERIFY2(activate_main_window(), session->last_error());
        view = std::make_unique<MainWindowView>(*session, window);
        QVERIFY2(view->wait_until_drawn(wait_ms), view->last_error());
    }

    void cleanupTestCase()
    {
        view.reset();
        session.reset();
    }

    void the_program_carries_its_manifest_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("paths over 260 characters")
            << QStringLiteral("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                              "WindowsSettings\">true</longPathAware>");
        QTest::newRow("Windows 10 and 11")
            << QStringLiteral("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>");
        QTest::newRow("the DPI mode Qt sets, for Windows 10 1607 on")
            << QStringLiteral("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                              "WindowsSettings\">PerMonitorV2</dpiAwareness>");
        QTest::newRow("the DPI mode before it")
            << QStringLiteral("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/"
                              "WindowsSettings\">true/pm</dpiAware>");
        QTest::newRow("no elevation")
            << QStringLiteral("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>");
        QTest::newRow("themed common controls")
            << QStringLiteral("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"");
    }

    // The manifest is resource 1 of type RT_MANIFEST of the program as unpacked, the only
    // one: a second, such as a linker's default, would leave Windows to pick either.
    void the_program_carries_its_manifest()
    {
        QFETCH(QString, setting);
        QFile program(drive_c(QStringLiteral("C:\\e2e\\text_editor\\text_editor.exe")));
        QVERIFY(program.open(QIODevice::ReadOnly));
        constexpr quint32 rt_manifest = 24;
        const auto manifests = pe_resources_of_type(program.readAll(), rt_manifest);
        QVERIFY2(manifests.has_value(), "the program's resource directory cannot be read");
        QCOMPARE(manifests->size(), 1);
        QCOMPARE(manifests->first().id, 1u);
        const QString text = QString::fromUtf8(manifests->first().data);
        QVERIFY2(text.contains(setting), qPrintable(text));
    }

    void the_program_names_its_makers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("the makers, as the installer names them")
            << QStringLiteral("CompanyName") << QStringLiteral("文本编辑器开发组");
        QTest::newRow("their copyright") << QStringLiteral("LegalCopyright")
                                         << QStringLiteral("版权所有 © 2026 文本编辑器开发组");
        QTest::newRow("the product")
            << QStringLiteral("ProductName") << QStringLiteral("文本编辑器");
    }

    // The version resource (RT_VERSION) is what the file's Details tab and the task manager
    // show of the program.
    void the_program_names_its_makers()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFile program(drive_c(QStringLiteral("C:\\e2e\\text_editor\\text_editor.exe")));
        QVERIFY(program.open(QIODevice::ReadOnly));
        constexpr quint32 rt_version = 16;
        const auto versions = pe_resources_of_type(program.readAll(), rt_version);
        QVERIFY2(versions.has_value(), "the program's resource directory cannot be read");
        QCOMPARE(versions->size(), 1);
        const auto text = version_string(versions->first().data, key);
        QVERIFY2(text.has_value(), qPrintable(key + QStringLiteral(" is missing")));
        QCOMPARE(*text, value);
    }

    void the_package_carries_its_licences_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("the notes in Chinese")
            << QStringLiteral("说明.txt") << QStringLiteral("text_editor.exe");
        QTest::newRow("Qt's licence") << QStringLiteral("licenses/Qt/LGPL-3.txt")
                                      << QStringLiteral("LESSER GENERAL PUBLIC LICENSE");
        QTest::newRow("the GPL that the LGPL supplements")
            << QStringLiteral("licenses/Qt/GPL-3.txt")
            << QStringLiteral("GNU GENERAL PUBLIC LICENSE");
        QTest::newRow("how to replace Qt and where its source is")
            << QStringLiteral("licenses/Qt/README.txt")
            << QStringLiteral("qt6-base_6.4.2+dfsg.orig.tar.xz");
        QTest::newRow("Qt's copyright notices") << QStringLiteral("licenses/Qt/copyright.txt")
                                                << QStringLiteral("src/3rdparty/harfbuzz-ng");
        QTest::newRow("the licence of Qt's Chinese translation")
            << QStringLiteral("licenses/Qt/translations-copyright.txt")
            << QStringLiteral("GPL-3 with Qt-1.0 exception");
        QTest::newRow("how Qt was built") << QStringLiteral("licenses/Qt/build/build-qt")
                                          << QStringLiteral("qt6-base 6.4.2+dfsg-10");
        QTest::newRow("the toolchain Qt was built with")
            << QStringLiteral("licenses/Qt/build/mingw-w64-x86_64.cmake")
            << QStringLiteral("x86_64-w64-mingw32-g++-posix");
        QTest::newRow("the GPL of GCC's runtime") << QStringLiteral("licenses/GCC/GPL-3.txt")
                                                  << QStringLiteral("GNU GENERAL PUBLIC LICENSE");
        QTest::newRow("GCC's runtime library exception")
            << QStringLiteral("licenses/GCC/RUNTIME-LIBRARY-EXCEPTION.txt")
            << QStringLiteral("GCC RUNTIME LIBRARY EXCEPTION");
        QTest::newRow("winpthreads' notices")
            << QStringLiteral("licenses/MinGW-w64/copyright.txt") << QStringLiteral("winpthreads");
        QTest::newRow("ICU's licence")
            << QStringLiteral("licenses/ICU/LICENSE.txt") << QStringLiteral("UNICODE");
        QTest::newRow("the licence of the installer's stub and uninstall.exe")
            << QStringLiteral("licenses/NSIS/copyright.txt") << QStringLiteral("License: Zlib");
        QTest::newRow("the notice of the installer's LZMA decompressor")
            << QStringLiteral("licenses/NSIS/copyright.txt") << QStringLiteral("Igor Pavlov");
    }

    // Each licence in the unpacked folder, as a text file that Notepad shows: CR LF line
    // ends, and UTF-8 with its byte order mark where it holds Chinese.
    void the_package_carries_its_licences()
    {
        QFETCH(QString, file);
        QFETCH(QString, mentions);
        const QByteArray bytes =
            file_bytes(drive_c(QStringLiteral("C:\\e2e\\text_editor\\")) + file);
        QVERIFY2(!bytes.isEmpty(), qPrintable(file + QStringLiteral(" is missing or empty")));
        QVERIFY(QString::fromUtf8(bytes).contains(mentions));
        if (file.endsWith(QStringLiteral(".txt")))
            QVERIFY2(bytes.count("\r\n") == bytes.count('\n'), "not every line ends in CR LF");
        const bool chinese = QString::fromUtf8(bytes).contains(QStringLiteral("许可证"));
        if (chinese)
            QVERIFY2(bytes.startsWith("\xef\xbb\xbf"), "Chinese text without UTF-8's mark");
    }

    // Windows' own zip support takes a name for UTF-8 only when its entry says so (bit 11 of
    // the flags); without it, Explorer shows 说明.txt in the local code page.
    void the_zip_marks_chinese_names_as_utf8()
    {
        const QByteArray zip = file_bytes(qEnvironmentVariable("EDITOR_WINDOWS_PACKAGE"));
        const QByteArray name = QStringLiteral("text_editor/说明.txt").toUtf8();
        // The central directory's entries: signature PK\1\2, flags at 8, name length at
        // 28, the name at 46.
        bool found = false;
        for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0 && at + 46 <= zip.size();
             at = zip.indexOf("PK\x01\x02", at + 4)) {
            const auto byte = [&](qsizetype offset) {
                return static_cast<quint16>(static_cast<unsigned char>(zip[at + offset]));
            };
            const quint16 flags = byte(8) | byte(9) << 8;
            const quint16 length = byte(28) | byte(29) << 8;
            if (zip.mid(at + 46, length) != name)
                continue;
            found = true;
            QVERIFY2(flags & 0x0800, "the entry of 说明.txt does not mark its name as UTF-8");
        }
        QVERIFY2(found, "no entry text_editor/说明.txt in the zip");
    }

    void shows_the_main_window_in_its_palette()
    {
        const QImage image = session->grab_window(window);
        const int top = view->menu_bar_height();
        qInfo("main window inside: %dx%d, menu bar %d pixels high", image.width(), image.height(),
              top);
        QCOMPARE(image.width(), inner_width);
        QCOMPARE(image.height() - top, inner_height);
        QCOMPARE(colour_name(image.pixel(inner_width - 2, top / 2)), QStringLiteral("#f0f0f0"));

        // Grey round the one-pixel line at its exact distances, white inside it; the
        // scrollbar at the right is the style's own.
        const int border_top = top + 10;
        const int border_bottom = image.height() - 7;
        const int border_left = 6;
        const int border_right = inner_width - 7;
        for (int y = top; y < image.height(); ++y) {
            for (int x = 0; x < inner_width; ++x) {
                const bool inside =
                    x > border_left && x < border_right && y > border_top && y < border_bottom;
                const bool on_line = !inside && x >= border_left && x <= border_right &&
                                     y >= border_top && y <= border_bottom;
                const QString expected =
                    inside ? QStringLiteral("#ffffff")
                           : (on_line ? QStringLiteral("#d0d0d0") : QStringLiteral("#f2f2f2"));
                if (inside && x > border_right - 40)
                    continue;
                // The caret stands at the start of the text from the first moment.
                const bool caret_place = inside && x < border_left + 8 && y < border_top + 60;
                if (caret_place && colour_name(image.pixel(x, y)) == QStringLiteral("#0078d7"))
                    continue;
                if (colour_name(image.pixel(x, y)) != expected)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) below the menu bar is %3, not %4")
                                         .arg(x)
                                         .arg(y - top)
                                         .arg(colour_name(image.pixel(x, y)), expected)));
            }
        }
        qInfo("palette: menu bar #f0f0f0, window #f2f2f2, line #d0d0d0, text area #ffffff");
    }

    // Started in its own folder, the program's first save dialog shows the user's documents:
    // a name typed alone lands there, not among the program's files.
    void first_save_dialog_starts_in_documents()
    {
        const QString documents = documents_folder();
        QVERIFY2(QFileInfo(documents).isDir(), qPrintable(documents));
        const QString note = documents + QStringLiteral("/e2e-note.txt");
        QFile::remove(note);
        answer_file_dialog(2, QStringLiteral("e2e-note"));
        if (QTest::currentTestFailed())
            return;
        const bool saved =
            XSession::wait_until([&] { return QFileInfo::exists(note); }, wait_ms, 200);
        qInfo("the name alone was saved as %s: %s", qPrintable(note), saved ? "yes" : "no");
        QVERIFY2(saved, "the file is not in the documents folder");
        QVERIFY(!QFileInfo::exists(drive_c(QStringLiteral("C:\\e2e\\text_editor\\e2e-note.txt"))));
        QFile::remove(note);
    }

    void typed_and_pasted_text_is_saved_with_crlf()
    {
        QVERIFY(session->click(window, {400, view->menu_bar_height() + 300}));
        QVERIFY(session->type_text(QStringLiteral("Hello, world")));
        QVERIFY(session->key(QStringLiteral("Return")));
        QVERIFY(put_on_clipboard(QStringLiteral("文本编辑器")));
        QVERIFY(session->key(QStringLiteral("ctrl+v")));
        QVERIFY(session->key(QStringLiteral("Return")));
        QVERIFY(session->type_text(QStringLiteral("end")));

        answer_file_dialog(2, QStringLiteral("C:\\e2e\\first"));
        if (QTest::currentTestFailed())
            return;
        // The dialog adds ".txt"; each line feed becomes CR LF, and the terminating one, which
        // nobody typed, is not written.
        const QByteArray expected("Hello, world\r\n文本编辑器\r\nend");
        const QString path = drive_c(QStringLiteral("C:\\e2e\\first.txt"));
        const bool saved = wait_for_bytes(path, expected);
        qInfo("saved C:\\e2e\\first.txt: \"%s\"", shown(file_bytes(path)).constData());
        QVERIFY2(saved, "the saved file does not hold the expected bytes");
        first_bytes = expected;
    }

    void reopened_file_saves_unchanged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF at the end") << QByteArray("one\r\n\xE4\xB8\xAD\xE6\x96\x87\r\n");
        QTest::newRow("no line end at the end") << QByteArray("one\r\ntwo");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("a CR at the end") << QByteArray("x\r");
        // Last, so that the text stays for the print below.
        QTest::newRow("saved by the program") << QByteArray();
    }

    // Opened and saved unchanged through the real dialogs, a Windows file keeps its bytes.
    void reopened_file_saves_unchanged()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!first_bytes.isEmpty());
        QString opened = QStringLiteral("C:\\e2e\\first.txt");
        if (QTest::currentDataTag() != QLatin1String("saved by the program")) {
            opened = QStringLiteral("C:\\e2e\\given.txt");
            QFile file(drive_c(opened));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        } else {
            bytes = first_bytes;
        }
        answer_file_dialog(1, opened);
        if (QTest::currentTestFailed())
            return;
        const QString again = QStringLiteral("C:\\e2e\\again %1.txt").arg(QTest::currentDataTag());
        QFile::remove(drive_c(again));
        answer_file_dialog(2, again);
        if (QTest::currentTestFailed())
            return;
        const QString path = drive_c(again);
        const bool saved = XSession::wait_until(
            [&] { return QFileInfo::exists(path) && file_bytes(path) == bytes; }, wait_ms, 200);
        qInfo("saved %s: \"%s\"", qPrintable(again), shown(file_bytes(path)).constData());
        QVERIFY2(saved, "the file saved again differs from the one opened");
    }

    void print_hands_a_kept_temporary_file_to_the_print_verb()
    {
        QVERIFY(!first_bytes.isEmpty());
        const QString record_path =
            drive_c(QStringLiteral("C:\\e2e\\print\\print_record_path.txt"));
        QVERIFY2(activate_main_window(), session->last_error());
        QVERIFY2(view->choose(0, 3, wait_ms), view->last_error());
        QVERIFY2(XSession::wait_until([&] { return QFileInfo::exists(record_path); }, wait_ms, 200),
                 "the print verb's stand-in was not started");
        QTest::qWait(500);
        const QString given = QString::fromUtf8(file_bytes(record_path));
        const QByteArray printed =
            file_bytes(drive_c(QStringLiteral("C:\\e2e\\print\\print_record_bytes.bin")));
        qInfo("print verb given: %s", qPrintable(given));
        qInfo("print verb read: \"%s\"", shown(printed).constData());
        QVERIFY2(given.startsWith(QStringLiteral("C:\\")) &&
                     given.endsWith(QStringLiteral(".txt")) &&
                     given.contains(QStringLiteral("\\Temp\\")),
                 "the stand-in was not given a .txt file in the temporary folder");
        QCOMPARE(printed, first_bytes);
        // The program keeps the temporary file for the printing application.
        QTest::qWait(1000);
        QCOMPARE(file_bytes(drive_c(given)), printed);
        qInfo("temporary print file kept: %s", qPrintable(given));
        print_folder = QFileInfo(drive_c(given)).path();
    }

    // With no program registered to print text files, the box names no temporary file, and
    // the file written for the print is removed.
    void print_without_a_print_verb_says_so_and_leaves_no_file()
    {
        QVERIFY(!print_folder.isEmpty());
        QVERIFY(run_wine({QStringLiteral("reg"), QStringLiteral("delete"),
                          QStringLiteral("HKCR\\txtfile\\shell\\print"), QStringLiteral("/f")}));
        const QStringList before = QDir(print_folder).entryList(QDir::Files);
        QVERIFY2(activate_main_window(), session->last_error());
        QVERIFY2(view->choose(0, 3, wait_ms), view->last_error());
        const QString box = wait_for_titled(QStringLiteral("^打印$"));
        QVERIFY2(!box.isEmpty(), "no box titled 打印");
        QVERIFY(session->activate(box));
        QVERIFY(session->key(QStringLiteral("ctrl+c")));
        const QString said = session->clipboard_text(wait_ms / 4, QStringLiteral("无法打印"));
        qInfo("refused print says: %s", qPrintable(said.simplified()));
        QVERIFY2(said.contains(QStringLiteral("无法打印：没有可以打印文本文件的程序。")),
                 qPrintable(said));
        QVERIFY(session->key(QStringLiteral("Return")));
        QVERIFY(XSession::wait_until(
            [&] { return session->find_windows(QStringLiteral("^打印$")).isEmpty(); }, wait_ms,
            200));
        QCOMPARE(QDir(print_folder).entryList(QDir::Files), before);
    }

    // 259 characters, the most that Wine's own open and save dialog takes: it copies the
    // typed path into a stack buffer of MAX_PATH characters, and a longer one overwrites
    // the dialog's return address (comdlg32's COMDLG32_GetCanonicalPath). Saving still goes
    // past MAX_PATH, in the temporary file beside the target.
    void longest_path_of_the_dialog_opens_and_saves()
    {
        const QString opened = long_windows_path(259, u'o');
        const QString saved = long_windows_path(259, u's');
        QVERIFY(!opened.isEmpty() && !saved.isEmpty());
        const QByteArray bytes("long\r\n\xe8\xb7\xaf\xe5\xbe\x84\r\n");
        QFile file(drive_c(opened));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();

        answer_file_dialog(1, opened);
        if (QTest::currentTestFailed())
            return;
        answer_file_dialog(2, saved);
        if (QTest::currentTestFailed())
            return;
        const bool same = wait_for_bytes(drive_c(saved), bytes);
        qInfo("saved %s: \"%s\"", qPrintable(saved), shown(file_bytes(drive_c(saved))).constData());
        QVERIFY2(same, "the file saved at the long path is not the opened one");
        QCOMPARE(QDir(QFileInfo(drive_c(saved)).path()).entryList(QDir::Files),
                 (QStringList{QFileInfo(drive_c(opened)).fileName(),
                              QFileInfo(drive_c(saved)).fileName()}));
    }

    // Windows refuses to write a file marked read-only (attrib +r): the box 保存 tells so, and
    // the file keeps its bytes.
    void save_over_a_read_only_file_tells_why()
    {
        const QString target = QStringLiteral("C:\\e2e\\read-only.txt");
        const QByteArray old("kept as it was\r\n");
        QFile file(drive_c(target));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        QVERIFY(run_wine({QStringLiteral("attrib"), QStringLiteral("+r"), target}));

        const QString dialog = type_into_file_dialog(2, target);
        QVERIFY(!dialog.isEmpty());
        // The dialog asks first whether to replace the file; Return, once, takes its default,
        // Yes. The box can only come after that answer, so no Return can reach the box.
        QString next;
        QVERIFY2(XSession::wait_until(
                     [&] {
                         next = active_window();
                         return !next.isEmpty() && next != dialog && next != window &&
                                window_title(next) != QStringLiteral("文本编辑器");
                     },
                     wait_ms, 200),
                 "neither the question nor the box took the keyboard");
        if (window_title(next) != QStringLiteral("保存"))
            QVERIFY(session->key(QStringLiteral("Return")));
        const QString box = wait_for_titled(QStringLiteral("^保存$"));
        QVERIFY2(!box.isEmpty(), "no box titled 保存");
        QVERIFY(session->activate(box));
        // A message box on Windows copies its title, text and buttons on Ctrl+C.
        QVERIFY(session->key(QStringLiteral("ctrl+c")));
        const QString said = session->clipboard_text(wait_ms / 4, QStringLiteral("read-only.txt"));
        qInfo("refused save says: %s", qPrintable(said.simplified()));
        QVERIFY2(said.contains(QStringLiteral("无法保存“C:\\e2e\\read-only.txt”：拒绝访问。")),
                 qPrintable(said));
        QVERIFY(session->key(QStringLiteral("Return")));
        QVERIFY2(XSession::wait_until(
                     [&] { return session->find_windows(QStringLiteral("^保存$")).isEmpty(); },
                     wait_ms, 200),
                 "the box did not close with Return");
        QCOMPARE(file_bytes(drive_c(target)), old);
        QVERIFY(run_wine({QStringLiteral("attrib"), QStringLiteral("-r"), target}));
    }

    // The package ships ICU's data trimmed to what the program uses; with its Chinese
    // dictionary, a word to the left is a dictionary word: 我们的编辑器 splits as
    // 我们 | 的 | 编辑 | 器, where without the dictionary each ideograph stands alone.
    void chinese_words_break_by_the_shipped_dictionary()
    {
        const qint64 data_size =
            QFileInfo(drive_c(QStringLiteral("C:\\e2e\\text_editor\\icudt72.dll"))).size();
        qInfo("icudt72.dll: %lld bytes", data_size);
        QVERIFY2(data_size > 0 && data_size < 8 * 1024 * 1024,
                 "the package does not ship the trimmed ICU data");

        QVERIFY2(activate_main_window(), session->last_error());
        QVERIFY(session->click(window, {400, view->menu_bar_height() + 300}));
        QVERIFY(session->key(QStringLiteral("ctrl+End")));
        QVERIFY(session->key(QStringLiteral("Return")));
        QVERIFY(put_on_clipboard(QStringLiteral("我们的编辑器")));
        QVERIFY(session->key(QStringLiteral("ctrl+v")));
        // Two words to the left of the line's end.
        QVERIFY(session->key(QStringLiteral("ctrl+shift+Left")));
        QVERIFY(session->key(QStringLiteral("ctrl+shift+Left")));
        QVERIFY(session->key(QStringLiteral("ctrl+c")));
        const QString selected = session->clipboard_text(wait_ms / 4, QStringLiteral("器"));
        qInfo("two words to the left of 我们的编辑器's end: %s", qPrintable(selected));
        QCOMPARE(selected, QStringLiteral("编辑器"));
    }

    // Windows asks each program before a log-off or shut-down ends the session (Wine's
    // "wineboot --end-session" asks the same way). With text, the program asks the question
    // of 退出, and 取消 keeps the session, the program and its text.
    void session_end_with_text_asks_first()
    {
        QVERIFY2(activate_main_window(), session->last_error());
        QVERIFY(session->key(QStringLiteral("ctrl+End")));
        QVERIFY(session->type_text(QStringLiteral(" kept")));
        QProcess wineboot;
        wineboot.setProcessEnvironment(session->environment());
        wineboot.setStandardOutputFile(QProcess::nullDevice());
        wineboot.start(QStringLiteral("wineboot"), {QStringLiteral("--end-session")});
        QVERIFY(wineboot.waitForStarted(wait_ms));
        const QString question = wait_for_titled(QStringLiteral("^退出$"));
        QVERIFY2(!question.isEmpty(), "the end of the session asked nothing");
        QVERIFY2(session->activate(question), session->last_error());
        QVERIFY(session->key(QStringLiteral("Escape")));
        QVERIFY(wineboot.waitForFinished(wait_ms));
        qInfo("wineboot --end-session ended with %d after 取消", wineboot.exitCode());
        QVERIFY2(wineboot.exitCode() != 0, "the session ended all the same");
        QVERIFY(session->editor_running());
        QVERIFY2(activate_main_window(), session->last_error());
        QVERIFY(session->key(QStringLiteral("ctrl+shift+Home")));
        QVERIFY(session->key(QStringLiteral("ctrl+c")));
        const QString text = session->clipboard_text(wait_ms / 4, QStringLiteral(" kept"));
        QVERIFY2(text.endsWith(QStringLiteral(" kept")), qPrintable(text));
    }

    void exit_with_ok_ends_with_status_zero()
    {
        QVERIFY2(activate_main_window(), session->last_error());
        QVERIFY2(view->choose(0, 4, wait_ms), view->last_error());
        const QString question = wait_for_titled(QStringLiteral("^退出$"));
        QVERIFY2(!question.isEmpty(), "the exit question did not show");
        QVERIFY2(session->activate(question), session->last_error());
        QVERIFY(session->key(QStringLiteral("Return")));  // OK is the default button
        int status = -1;
        QProcess::ExitStatus how = QProcess::CrashExit;
        QVERIFY2(session->wait_for_editor_exit(wait_ms, &status, &how), session->last_error());
        qInfo("exit status after 退出 and OK: %d", status);
        QCOMPARE(how, QProcess::NormalExit);
        QCOMPARE(status, 0);
    }

    // After opening and saving, the user's registry holds no key of the toolkit's (its file
    // dialog's history and last folder) that it did not hold before. What else is new there
    // is shown: Windows' own dialog keeps lists of its own, as it does for every program.
    void leaves_no_toolkit_settings_in_the_registry()
    {
        let_wine_server_end();
        const QStringList toolkit_keys = user_registry_keys(QStringLiteral("QtProject"), true);
        const QStringList keys = user_registry_keys({}, false);
        for (const QString &key : keys) {
            if (!keys_before.contains(key))
                qInfo("new in user.reg: %s", qPrintable(key));
        }
        qInfo("toolkit keys before: %lld, after: %lld", qlonglong(toolkit_keys_before.size()),
              qlonglong(toolkit_keys.size()));
        QVERIFY(!keys.isEmpty());
        QCOMPARE(toolkit_keys, toolkit_keys_before);
    }

    // At 144 DPI (150 %) on a 1920x1080 screen the program's 1000x680 inside would be taller
    // than the screen with its frame: the first window is made to fit the work area.
    void first_window_fits_a_full_hd_screen_at_150_percent()
    {
        view.reset();
        session.reset();
        let_wine_server_end();
        const QStringList dpi_value = {QStringLiteral("HKCU\\Control Panel\\Desktop"),
                                       QStringLiteral("/v"), QStringLiteral("LogPixels")};
        QVERIFY(run_wine(QStringList{QStringLiteral("reg"), QStringLiteral("add")} + dpi_value +
                         QStringList{QStringLiteral("/t"), QStringLiteral("REG_DWORD"),
                                     QStringLiteral("/d"), QStringLiteral("144"),
                                     QStringLiteral("/f")}));
        let_wine_server_end();

        session = std::make_unique<XSession>();
        QVERIFY2(session->start(XSession::with_window_manager, QSize(1920, 1080)),
                 session->last_error());
        QVERIFY2(start_program_in_its_folder(), session->last_error());
        QVERIFY2(XSession::wait_until(
                     [&] {
                         window = session->find_windows(QStringLiteral("^文本编辑器$")).value(0);
                         return !window.isEmpty();
                     },
                     wait_ms, 250),
                 "the main window did not show");
        QTest::qWait(2000);
        const QRect inside = session->window_geometry(window);
        const QList<int> frame = x_property(window, QStringLiteral("_NET_FRAME_EXTENTS"));
        const QList<int> work = x_property({}, QStringLiteral("_NET_WORKAREA"));
        QVERIFY2(frame.size() == 4 && work.size() >= 4, "no frame extents or work area");
        const QRect outside = inside.adjusted(-frame[0], -frame[2], frame[1], frame[3]);
        const QRect work_area(work[0], work[1], work[2], work[3]);
        qInfo("at 144 DPI: inside %dx%d at (%d, %d), with the frame %dx%d at (%d, %d); work "
              "area %dx%d at (%d, %d)",
              inside.width(), inside.height(), inside.x(), inside.y(), outside.width(),
              outside.height(), outside.x(), outside.y(), work_area.width(), work_area.height(),
              work_area.x(), work_area.y());
        // 1000 pixels at 150 %: the scale took effect.
        QCOMPARE(inside.width(), 1500);
        QVERIFY2(work_area.contains(outside), "the window reaches out of the work area");

        QProcess::execute(QStringLiteral("wineserver"), {QStringLiteral("-k")});
        let_wine_server_end();
        run_wine(QStringList{QStringLiteral("reg"), QStringLiteral("delete")} + dpi_value +
                 QStringList{QStringLiteral("/f")});
    }
};

QTEST_GUILESS_MAIN(WindowsPackageE2eTest)
#include "windows_package_e2e_test.moc"
