/*
 * Runs ibus with the libpinyin engine inside an XSession, kept apart from the machine by a
 * temporary home folder and a private D-Bus session bus. start creates the home folders and points
 * the session's environment at them and at the bus. It then launches ibus-daemon and retries until
 * ibus reports libpinyin as its engine; the editor and every later tool inherit these variables
 * through XSession::environment. switch_to_pinyin can be called again once the editor holds the
 * focus, and candidate_window asks xdotool for the panel's visible windows. Failures keep a
 * message for last_error and return false.
 */
#include "support/pinyin_input_method.h"

#include <QDir>
#include <QFile>

namespace {

// Bounds both the ibus exit command and the wait for the daemon to end, before XSession::stop
// takes over.
constexpr int stop_timeout_ms = 5000;

}  // namespace

// Asks ibus to exit, then lets XSession::stop terminate or kill whatever still runs; stop ignores
// a null or ended process, so this also works when start failed early. Members are destroyed
// afterwards in reverse order: the daemon's QProcess, then the bus's dbus-daemon, then the
// temporary home.
PinyinInputMethod::~PinyinInputMethod()
{
    // ibus exit ends the daemon together with the engine and panel processes it started.
    if (daemon && daemon->state() != QProcess::NotRunning) {
        session.run_tool(QStringLiteral("ibus"), {QStringLiteral("exit")}, nullptr,
                         stop_timeout_ms);
        // The exit command can return before the daemon has gone; waiting here lets it end by
        // itself before stop would terminate it.
        daemon->waitForFinished(stop_timeout_ms);
    }
    XSession::stop(daemon.get());
}

// Keeps the message for last_error and returns false, so callers can write return fail(...).
bool PinyinInputMethod::fail(const QString &message)
{
    error_text = message.toUtf8();
    return false;
}

bool PinyinInputMethod::start_bus(int timeout_ms)
{
    // The bus daemon gets the session environment as it is now, with the HOME and XDG folders that
    // start sets before calling this.
    const QString address = bus.start(session.environment(), timeout_ms);
    if (address.isEmpty())
        return fail(QStringLiteral("dbus-daemon reported no address"));
    // Every process started afterwards through session.environment, ibus and the editor included,
    // reaches this bus instead of the machine's.
    session.set_variable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    return true;
}

bool PinyinInputMethod::start(int timeout_ms)
{
    // QTemporaryDir creates its folder when constructed; if that failed there is nowhere to put
    // the home.
    if (!home.isValid())
        return fail(QStringLiteral("no temporary home folder"));
    const QString root = home.path();
    // mkpath creates missing parents and succeeds on a folder that exists, so .local is made
    // together with .local/share.
    for (const char *folder : {".config", ".cache", ".local/share", "runtime"}) {
        if (!QDir(root).mkpath(QString::fromLatin1(folder)))
            return fail(QStringLiteral("cannot create ") + QString::fromLatin1(folder));
    }
    // Owner-only access on the runtime folder, as the XDG base directory rules ask of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    session.set_variable(QStringLiteral("HOME"), root);
    session.set_variable(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/.config"));
    session.set_variable(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/.cache"));
    session.set_variable(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/.local/share"));
    session.set_variable(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    // Settings stay in memory; no accessibility bus is looked for.
    session.set_variable(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    session.set_variable(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    // Makes Qt programs started later in the session, the editor among them, load Qt's ibus input
    // context.
    session.set_variable(QStringLiteral("QT_IM_MODULE"), QStringLiteral("ibus"));
    // The bus must exist before ibus-daemon starts, because the daemon takes the environment that
    // holds the bus address.
    if (!start_bus(timeout_ms))
        return false;

    daemon = std::make_unique<QProcess>();
    daemon->setProcessEnvironment(session.environment());
    daemon->setStandardOutputFile(QProcess::nullDevice());
    daemon->setStandardErrorFile(QProcess::nullDevice());
    // --replace lets this daemon take over from any ibus already on the same bus; --xim=false
    // starts no XIM server.
    daemon->start(QStringLiteral("ibus-daemon"),
                  {QStringLiteral("--xim=false"), QStringLiteral("--replace")});
    if (!daemon->waitForStarted(timeout_ms))
        return fail(QStringLiteral("ibus-daemon did not start"));
    // The daemon takes a moment before it answers.
    return switch_to_pinyin(timeout_ms);
}

bool PinyinInputMethod::switch_to_pinyin(int timeout_ms)
{
    // Holds the last engine name read, so a failure message can show what ibus reported instead.
    QByteArray engine;
    const bool switched = XSession::wait_until(
        [&] {
            // A daemon that has died ends the wait early; the check after the loop tells this
            // apart from success.
            if (daemon->state() == QProcess::NotRunning)
                return true;
            // Sets the engine and reads it back on each try, every 200 ms, because early calls can
            // come before the daemon answers.
            session.run_tool(QStringLiteral("ibus"),
                             {QStringLiteral("engine"), QStringLiteral("libpinyin")});
            engine.clear();
            session.run_tool(QStringLiteral("ibus"), {QStringLiteral("engine")}, &engine);
            // The printed name ends with a line feed; trimmed compares the bare name.
            return engine.trimmed() == "libpinyin";
        },
        timeout_ms, 200);
    // Checked before switched, because wait_until also returns true when the daemon has ended.
    if (daemon->state() == QProcess::NotRunning)
        return fail(QStringLiteral("ibus-daemon has ended"));
    if (!switched)
        return fail(QStringLiteral("ibus did not switch to libpinyin: ") +
                    QString::fromUtf8(engine));
    return true;
}

QRect PinyinInputMethod::candidate_window()
{
    QByteArray output;
    // xdotool ends with status 1 when nothing matches.
    session.run_tool(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--class"), QStringLiteral("^ibus-ui-gtk3$")},
                     &output);
    // Each line of the search output is one window id; an empty output gives no candidates.
    for (const QByteArray &id : output.split('\n')) {
        if (id.trimmed().isEmpty())
            continue;
        // The panel keeps a few tiny windows of its own; the candidates are in a real one.
        const QRect geometry = session.window_geometry(QString::fromLatin1(id.trimmed()));
        // The first window at least 50 by 20 pixels is taken; when none is that large the result
        // is an empty rectangle.
        if (geometry.width() >= 50 && geometry.height() >= 20)
            return geometry;
    }
    return {};
}
