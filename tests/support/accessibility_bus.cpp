/*
 * Starts a private D-Bus session bus with SessionBus and points the XSession's environment at it
 * and at a runtime folder of its own. It then launches the AT-SPI bus launcher into that
 * environment and polls the session bus until the launcher owns its name. Each failing step
 * records a message through fail, which last_error hands out.
 */
#include "support/accessibility_bus.h"

namespace {

// Where Debian installs the launcher; it is not on the PATH.
const char *const launcher_program = "/usr/libexec/at-spi-bus-launcher";

}  // namespace

AccessibilityBus::AccessibilityBus(XSession &session) : session(session) {}

AccessibilityBus::~AccessibilityBus()
{
    // Only the launcher is stopped here; session_bus and runtime_folder are destroyed by their own
    // destructors after this body runs.
    XSession::stop(launcher.get());
}

bool AccessibilityBus::fail(const QString &message)
{
    error_text = message.toUtf8();
    return false;
}

bool AccessibilityBus::start(int timeout_ms)
{
    if (!runtime_folder.isValid())
        return fail(QStringLiteral("no runtime folder"));
    // The bus is started with the session's environment as it stands before the variables below
    // are changed.
    const QString address = session_bus.start(session.environment(), timeout_ms);
    if (address.isEmpty())
        return fail(QStringLiteral("dbus-daemon reported no address"));

    // An inherited accessibility bus address would lead the programs past the session's own.
    session.remove_variable(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    session.set_variable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    session.set_variable(QStringLiteral("XDG_RUNTIME_DIR"), runtime_folder.path());
    session.set_variable(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));

    launcher = std::make_unique<QProcess>();
    // The environment is copied only after the variables above are set, so the launcher joins the
    // private bus and not an inherited one.
    launcher->setProcessEnvironment(session.environment());
    launcher->setStandardOutputFile(QProcess::nullDevice());
    launcher->setStandardErrorFile(QProcess::nullDevice());
    launcher->start(QString::fromLatin1(launcher_program),
                    {QStringLiteral("--launch-immediately")});
    if (!launcher->waitForStarted(timeout_ms))
        return fail(QStringLiteral("the AT-SPI bus launcher did not start"));
    // Polls every 100 ms until the launcher owns its name or timeout_ms runs out.
    if (!XSession::wait_until([&] { return launcher_owns_its_name(); }, timeout_ms, 100))
        return fail(QStringLiteral("the AT-SPI bus launcher did not take its name"));
    return true;
}

bool AccessibilityBus::launcher_owns_its_name()
{
    // Asking for the name itself would start a second launcher through bus activation.
    QByteArray reply;
    session.run_tool(QStringLiteral("dbus-send"),
                     {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                      QStringLiteral("--dest=org.freedesktop.DBus"),
                      QStringLiteral("/org/freedesktop/DBus"),
                      QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                      QStringLiteral("string:org.a11y.Bus")},
                     &reply);
    // Only a reply holding "boolean true" counts as owned; a reply that stays empty keeps the wait
    // going.
    return reply.contains("boolean true");
}
