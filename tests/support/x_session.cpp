/*
 * Runs a private X server (Xvfb), optionally openbox, and one program under test, and drives them
 * through command-line tools: xdotool, wmctrl, xwininfo, import and xclip. environment() builds
 * the variables that every child gets from the system's, DISPLAY, and the variables callers set or
 * remove, so they must be set before a process starts to reach it. Each tool runs to its end in
 * run_tool with its exit status checked. wait_until is the polling loop shared by the waits here
 * and in the other helpers. Failures store a message that last_error returns.
 */
#include "support/x_session.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

namespace {

// Used for every start here and for the display and window manager waits in start.
constexpr int start_timeout_ms = 30000;
// How long stop and run_tool wait after a terminate or a kill.
constexpr int stop_timeout_ms = 5000;

// "KEY=value" lines, as xdotool --shell prints them.
int shell_value(const QByteArray &output, const QByteArray &key)
{
    // For key X, the line "X=120" gives 120; a missing key gives -1, as when xdotool failed and
    // printed nothing.
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1).trimmed().toInt();
    }
    return -1;
}

QString hex_id(const QString &window)
{
    // Window ids travel as the decimal strings xdotool prints, while xwininfo -id and wmctrl -i
    // are given hex: 1234 becomes 0x4d2.
    return QStringLiteral("0x") + QString::number(window.toULongLong(), 16);
}

}  // namespace

XSession::XSession() = default;

XSession::~XSession()
{
    // Stopped in reverse order of start: the program, the window manager, then the server they
    // both use.
    stop(editor_process.get());
    stop(window_manager_process.get());
    stop(xvfb.get());
}

// Terminate first so the process can end by itself, kill only if it outlasts stop_timeout_ms; null
// and ended processes are ignored, so owners call this unconditionally.
void XSession::stop(QProcess *process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(stop_timeout_ms)) {
        process->kill();
        process->waitForFinished(stop_timeout_ms);
    }
}

bool XSession::fail(const QString &message)
{
    error_text = message.toUtf8();
    return false;
}

bool XSession::start(WindowManager window_manager, const QSize &screen)
{
    xvfb = std::make_unique<QProcess>();
    // The display number arrives on standard output because -displayfd is given descriptor 1.
    xvfb->setProcessChannelMode(QProcess::SeparateChannels);
    xvfb->setStandardErrorFile(QProcess::nullDevice());
    // -displayfd picks a free display and reports its number on the given descriptor, so
    // that parallel tests never collide.
    xvfb->start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                 QStringLiteral("0"),
                 QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb->waitForStarted(start_timeout_ms))
        return fail(QStringLiteral("Xvfb did not start: ") + xvfb->errorString());
    QByteArray number;
    const bool reported = wait_until(
        [&] {
            xvfb->waitForReadyRead(10);
            number += xvfb->readAllStandardOutput();
            // Reading until the line feed keeps a number that arrives in pieces from being taken
            // half read.
            return number.contains('\n') || xvfb->state() == QProcess::NotRunning;
        },
        start_timeout_ms, 0);
    if (!reported || !number.contains('\n'))
        return fail(QStringLiteral("Xvfb reported no display number"));
    // "99\n" becomes the DISPLAY value ":99".
    display_name = QStringLiteral(":") + QString::fromLatin1(number.trimmed());

    if (window_manager == with_window_manager) {
        // openbox gives up at once when it cannot open the display, as happens now and then
        // while several servers start together: it is started again until it takes over.
        int attempts = 0;
        // Checked every 100 ms; a window manager process that is missing or has died is replaced
        // by a new one and counted in attempts.
        const bool managed = wait_until(
            [&] {
                if (!window_manager_process ||
                    window_manager_process->state() == QProcess::NotRunning) {
                    ++attempts;
                    window_manager_process = std::make_unique<QProcess>();
                    // environment() already holds DISPLAY for the new server here.
                    window_manager_process->setProcessEnvironment(environment());
                    window_manager_process->setStandardOutputFile(QProcess::nullDevice());
                    window_manager_process->setStandardErrorFile(QProcess::nullDevice());
                    window_manager_process->start(QStringLiteral("openbox"),
                                                  {QStringLiteral("--sm-disable")});
                    // A failed start returns false to wait_until, and the next check starts
                    // openbox again.
                    if (!window_manager_process->waitForStarted(start_timeout_ms))
                        return false;
                }
                // wmctrl -m succeeds once a window manager has announced itself.
                return run_tool(QStringLiteral("wmctrl"), {QStringLiteral("-m")});
            },
            start_timeout_ms, 100);
        if (!managed)
            return fail(QStringLiteral("openbox did not take over the screen after %1 starts")
                            .arg(attempts));
    }
    return true;
}

QString XSession::display() const
{
    return display_name;
}

QProcessEnvironment XSession::environment() const
{
    // Built anew on each call, so a later set_variable reaches only processes started after it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_name);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // A UTF-8 locale only when the system sets none; a LANG given through set_variable still wins,
    // since extra_variables are inserted last.
    if (!environment.contains(QStringLiteral("LANG")))
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // Removals run before insertions, and set_variable and remove_variable each undo the other's
    // entry, so the last call for a name decides.
    for (const QString &name : removed_variables)
        environment.remove(name);
    environment.insert(extra_variables);
    return environment;
}

void XSession::set_variable(const QString &name, const QString &value)
{
    removed_variables.removeAll(name);
    extra_variables.insert(name, value);
}

void XSession::remove_variable(const QString &name)
{
    extra_variables.remove(name);
    removed_variables.append(name);
}

bool XSession::start_editor(const QStringList &arguments)
{
    return start_program(QStringLiteral(EDITOR_BINARY), arguments);
}

bool XSession::start_program(const QString &program, const QStringList &arguments)
{
    // Only one program is tracked; a new start replaces the QProcess of the previous one.
    editor_process = std::make_unique<QProcess>();
    editor_process->setProcessEnvironment(environment());
    // Its error output shows in the test's; standard output stays readable through editor().
    editor_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    editor_process->start(program, arguments);
    if (!editor_process->waitForStarted(start_timeout_ms))
        return fail(program + QStringLiteral(" did not start: ") + editor_process->errorString());
    return true;
}

QProcess &XSession::editor()
{
    // Needs a start_program call first; before it the pointer is null.
    return *editor_process;
}

bool XSession::editor_running() const
{
    return editor_process && editor_process->state() != QProcess::NotRunning;
}

bool XSession::wait_for_editor_exit(int timeout_ms, int *exit_code,
                                    QProcess::ExitStatus *exit_status)
{
    if (!editor_process)
        return fail(QStringLiteral("no program was started"));
    // An ended program is not waited for again, so the exit code can be read any number of times.
    if (editor_process->state() != QProcess::NotRunning &&
        !editor_process->waitForFinished(timeout_ms))
        return fail(QStringLiteral("the program is still running"));
    if (exit_code)
        *exit_code = editor_process->exitCode();
    if (exit_status)
        *exit_status = editor_process->exitStatus();
    return true;
}

bool XSession::run_tool(const QString &program, const QStringList &arguments, QByteArray *output,
                        int timeout_ms)
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(program, arguments);
    if (!tool.waitForStarted(timeout_ms))
        return fail(program + QStringLiteral(" did not start"));
    // A tool that overruns is killed, and its end is waited for before the failure is reported.
    if (!tool.waitForFinished(timeout_ms)) {
        tool.kill();
        tool.waitForFinished(stop_timeout_ms);
        return fail(program + QStringLiteral(" timed out"));
    }
    // Output is handed back even on a non-zero exit, so callers that ignore the status, as
    // find_windows does, still get what was printed.
    if (output)
        *output = tool.readAllStandardOutput();
    // A crash or any non-zero status is a failure whose message names the whole command.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return fail(program + QStringLiteral(" ") + arguments.join(QLatin1Char(' ')) +
                    QStringLiteral(" failed"));
    return true;
}

QString XSession::wait_for_window(const QString &title_pattern, int timeout_ms)
{
    // xdotool gives up at once on an X error, as when another client's window (an input
    // method's pop-up, say) goes away during the search; so it is asked again until the time
    // is up.
    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    do {
        // Each try gets what is left of the timeout; Qt reads a negative timeout as none at all,
        // so the remainder is kept at 1 ms or more.
        const int left = std::max(1, timeout_ms - int(clock.elapsed()));
        if (run_tool(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--sync"),
                      QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title_pattern},
                     &output, left) &&
            !output.trimmed().isEmpty())
            return QString::fromLatin1(output)
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                .value(0);
        // Pause before asking again after an X error or an empty result.
        QThread::msleep(100);
    } while (clock.elapsed() < timeout_ms);
    fail(QStringLiteral("no window titled ") + title_pattern);
    return {};
}

QStringList XSession::find_windows(const QString &title_pattern)
{
    QByteArray output;
    // xdotool ends with status 1 when nothing matches.
    run_tool(QStringLiteral("xdotool"),
             {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
              title_pattern},
             &output);
    // An empty list when nothing matches.
    return QString::fromLatin1(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QRect XSession::window_geometry(const QString &window)
{
    // xwininfo, not xdotool: xdotool counts the offset inside a window manager's frame
    // twice.
    QByteArray output;
    if (!run_tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), hex_id(window)}, &output))
        return {};
    // Each label is found by pattern in xwininfo's text, so "Width: 640" gives 640; a missing
    // label gives 0, which makes the rectangle empty.
    const auto value = [&](const char *label) {
        const QRegularExpression pattern(QString::fromLatin1(label) +
                                         QStringLiteral(":\\s*(-?\\d+)"));
        return pattern.match(QString::fromLatin1(output)).captured(1).toInt();
    };
    return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
            value("Height")};
}

QPoint XSession::pointer_position()
{
    QByteArray output;
    run_tool(QStringLiteral("xdotool"),
             {QStringLiteral("getmouselocation"), QStringLiteral("--shell")}, &output);
    // Gives -1, -1 when xdotool prints nothing.
    return {shell_value(output, "X"), shell_value(output, "Y")};
}

QImage XSession::grab_screen()
{
    QByteArray png;
    // import writes the root window as PNG to standard output; any failure gives a null image.
    if (!run_tool(QStringLiteral("import"),
                  {QStringLiteral("-silent"), QStringLiteral("-window"), QStringLiteral("root"),
                   QStringLiteral("png:-")},
                  &png)) {
        return {};
    }
    QImage image;
    image.loadFromData(png, "PNG");
    // One pixel format for callers, whatever format the PNG decodes to.
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage XSession::grab_window(const QString &window)
{
    const QRect geometry = window_geometry(window);
    if (geometry.isEmpty())
        return {};
    // Cut out of a whole-screen grab, so whatever covers the window on the screen, such as a menu,
    // shows in the image too.
    return grab_screen().copy(geometry);
}

bool XSession::move_pointer(const QString &window, QPoint position)
{
    const QRect geometry = window_geometry(window);
    if (geometry.isEmpty())
        return fail(QStringLiteral("no such window"));
    // position is relative to the window's inside: a window at 100,50 and position 10,5 give
    // 110,55.
    const QPoint target = geometry.topLeft() + position;
    // --sync waits until the pointer has moved, which it never does when it is there already.
    if (pointer_position() == target)
        return true;
    return run_tool(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                     QString::number(target.x()), QString::number(target.y())});
}

bool XSession::click(const QString &window, QPoint position, int button)
{
    return move_pointer(window, position) &&
           run_tool(QStringLiteral("xdotool"), {QStringLiteral("click"), QString::number(button)});
}

bool XSession::key(const QString &keys)
{
    return run_tool(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

bool XSession::type_text(const QString &text)
{
    // 20 ms between keystrokes; -- keeps a text that starts with a dash from being read as an
    // option.
    return run_tool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                QStringLiteral("20"), QStringLiteral("--"), text});
}

bool XSession::activate(const QString &window)
{
    return run_tool(QStringLiteral("xdotool"),
                    {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
}

bool XSession::close_window(const QString &window)
{
    return run_tool(QStringLiteral("wmctrl"),
                    {QStringLiteral("-i"), QStringLiteral("-c"), hex_id(window)});
}

bool XSession::wait_until(const std::function<bool()> &condition, int timeout_ms, int interval_ms)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is checked before the deadline, so a condition true at once succeeds even with
    // timeout 0; the last check can fall after the deadline.
    while (!condition()) {
        if (clock.elapsed() > timeout_ms)
            return false;
        // Lets Qt deliver events between checks, so the test's timers and signals keep running
        // while it waits.
        QCoreApplication::processEvents();
        if (interval_ms > 0)
            QThread::msleep(interval_ms);
    }
    return true;
}

bool same_colour(QRgb pixel, const char *hex)
{
    // Compares only red, green and blue: "#ffffff" matches both 0xffffffff and 0x00ffffff.
    return (pixel & 0xffffff) == (QColor(QString::fromLatin1(hex)).rgb() & 0xffffff);
}

QString colour_name(QRgb pixel)
{
    // As "#rrggbb", for messages that show a colour.
    return QColor(pixel).name();
}

QString XSession::clipboard_text(int timeout_ms, const QString &containing)
{
    QString text;
    // The outcome of the wait is not used: on timeout the caller gets what xclip printed last,
    // which may be empty or lack containing.
    wait_until(
        [&] {
            QByteArray output;
            run_tool(
                QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")},
                &output);
            text = QString::fromUtf8(output);
            // An empty containing matches any text, so then any non-empty clipboard ends the wait.
            return !text.isEmpty() && text.contains(containing);
        },
        timeout_ms, 100);
    return text;
}
