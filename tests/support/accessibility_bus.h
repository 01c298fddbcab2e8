#pragma once

#include "support/session_bus.h"
#include "support/x_session.h"

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

// A private D-Bus session with the AT-SPI accessibility bus on it, for the programs of one
// XSession, as a desktop session provides them to screen readers: the session bus, the
// bus launcher that owns org.a11y.Bus on it and starts the accessibility bus, and a
// runtime folder of its own for the buses' sockets. The session's programs get the
// variables that lead them there; Qt programs are told to expose themselves even though
// no desktop setting asks for it. The registry starts on the accessibility bus when the
// first client asks for it. The destructor stops everything (the registry ends with the
// session bus).
class AccessibilityBus
{
public:
    explicit AccessibilityBus(XSession &session);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus &) = delete;
    AccessibilityBus &operator=(const AccessibilityBus &) = delete;

    // Starts both buses and waits until the launcher answers; false on failure.
    bool start(int timeout_ms);

    const char *last_error() const { return error_text.constData(); }

private:
    bool fail(const QString &message);
    bool launcher_owns_its_name();

    XSession &session;
    QTemporaryDir runtime_folder;
    SessionBus session_bus;
    std::unique_ptr<QProcess> launcher;
    QByteArray error_text;
};
