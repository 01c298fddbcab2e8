/*
 * Starts a private dbus-daemon with the given environment and reads the address it prints on its
 * standard output; the destructor stops it through XSession::stop.
 */
#include "support/session_bus.h"

#include "support/x_session.h"

SessionBus::~SessionBus()
{
    XSession::stop(daemon.get());
}

QString SessionBus::start(const QProcessEnvironment &environment, int timeout_ms)
{
    daemon = std::make_unique<QProcess>();
    daemon->setProcessEnvironment(environment);
    daemon->setStandardErrorFile(QProcess::nullDevice());
    daemon->start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!daemon->waitForStarted(timeout_ms))
        return {};
    QByteArray address;
    const bool reported = XSession::wait_until(
        [&] {
            daemon->waitForReadyRead(10);
            address += daemon->readAllStandardOutput();
            // The first line feed ends the address; a daemon that dies before printing it makes
            // the result empty.
            return address.contains('\n') || daemon->state() == QProcess::NotRunning;
        },
        timeout_ms, 0);
    if (!reported || !address.contains('\n'))
        return {};
    return QString::fromUtf8(address.trimmed());
}
