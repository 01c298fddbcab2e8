#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <memory>

// A D-Bus session bus of a test's own (dbus-daemon --session), so that the desktop services
// a test starts on it never meet the machine's. Owns the daemon and stops it when destroyed.
class SessionBus
{
public:
    SessionBus() = default;
    ~SessionBus();
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    // Starts the daemon and waits for the address it reports; empty on failure.
    QString start(const QProcessEnvironment &environment, int timeout_ms);

private:
    std::unique_ptr<QProcess> daemon;
};
