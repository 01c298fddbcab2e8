#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// A private X server for one end-to-end test: Xvfb on a free display with a 1280x1024
// 24-bit screen (or another size), optionally the openbox window manager, and the editor started in
// it. Everything is driven through the X tools (xdotool, wmctrl, ImageMagick's import), as a user
// would drive it. The destructor stops whatever is still running.
//
// Typical use:
//     XSession session;
//     QVERIFY2(session.start(XSession::with_window_manager), session.last_error());
//     QVERIFY2(session.start_editor(), session.last_error());
//     const QString window = session.wait_for_window("^文本编辑器$");
//     const QImage shot = session.grab_window(window);
class XSession
{
public:
    enum WindowManager { without_window_manager, with_window_manager };

    XSession();
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // Starts Xvfb (and openbox, waiting until it manages the screen) with a screen of the
    // given size.
    bool start(WindowManager window_manager = with_window_manager,
               const QSize &screen = QSize(1280, 1024));
    // ":N"
    QString display() const;
    // The environment for a program shown in this session: DISPLAY set, the xcb platform,
    // and the variables set or removed below.
    QProcessEnvironment environment() const;
    void set_variable(const QString &name, const QString &value);
    void remove_variable(const QString &name);

    // Starts the built editor (EDITOR_BINARY) or another program in the session. Its
    // standard error goes to the test's, standard output is kept.
    bool start_editor(const QStringList &arguments = {});
    bool start_program(const QString &program, const QStringList &arguments = {});
    QProcess &editor();
    // Waits for the editor to end; false on timeout. The status is stored in exit_code.
    bool wait_for_editor_exit(int timeout_ms, int *exit_code,
                              QProcess::ExitStatus *exit_status = nullptr);
    bool editor_running() const;

    // The id (decimal) of a visible window whose title matches the regular expression,
    // waiting for it to appear; empty on timeout.
    QString wait_for_window(const QString &title_pattern, int timeout_ms = 30000);
    // Ids of the visible windows whose title matches, now.
    QStringList find_windows(const QString &title_pattern);
    // The inside of a window (without the window manager's frame), in root coordinates.
    QRect window_geometry(const QString &window);
    // The pointer's position on the screen.
    QPoint pointer_position();

    // Screenshots: the whole screen, or the inside of one window as it shows on screen.
    QImage grab_screen();
    QImage grab_window(const QString &window);

    // Input through XTEST, as from a real keyboard and mouse.
    bool move_pointer(const QString &window, QPoint position);  // relative to the window
    bool click(const QString &window, QPoint position, int button = 1);
    bool key(const QString &keys);        // xdotool key names, e.g. "ctrl+c", "Return"
    bool type_text(const QString &text);  // any Unicode text
    bool activate(const QString &window);

    // A close request through the window manager, as its close button sends.
    bool close_window(const QString &window);

    // Runs one X tool in the session; its standard output goes to output. False when it
    // cannot start, times out or ends with a non-zero status.
    bool run_tool(const QString &program, const QStringList &arguments,
                  QByteArray *output = nullptr, int timeout_ms = 20000);

    // The text of the clipboard once it holds one containing `containing` (any text when
    // empty), as xclip reads it; what it holds at the timeout otherwise.
    QString clipboard_text(int timeout_ms, const QString &containing = QString());

    // Polls until the condition holds, letting events through; false on timeout.
    static bool wait_until(const std::function<bool()> &condition, int timeout_ms,
                           int interval_ms = 50);

    // What went wrong last, for QVERIFY2.
    const char *last_error() const { return error_text.constData(); }

    // Ends a process politely, then by force; nothing when it is not running.
    static void stop(QProcess *process);

private:
    bool fail(const QString &message);

    std::unique_ptr<QProcess> xvfb;
    std::unique_ptr<QProcess> window_manager_process;
    std::unique_ptr<QProcess> editor_process;
    QString display_name;
    QProcessEnvironment extra_variables;
    QStringList removed_variables;
    QByteArray error_text;
};

// Colour helpers for screenshots.
bool same_colour(QRgb pixel, const char *hex);
QString colour_name(QRgb pixel);
