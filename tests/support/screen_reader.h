#pragma once

#include "support/x_session.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>

// A real AT-SPI client (support/atspi_client.py, on libatspi) that looks at the editor as a
// screen reader does, started in an XSession that has an AccessibilityBus. It listens for
// text, caret, selection and focus events from the start and collects them in order; it
// answers questions about the editor's accessible objects. Start it before the editor, so
// that the editor finds the registry and the listeners in place.
class ScreenReader
{
public:
    explicit ScreenReader(XSession &session);
    ~ScreenReader();
    ScreenReader(const ScreenReader &) = delete;
    ScreenReader &operator=(const ScreenReader &) = delete;

    bool start(int timeout_ms);

    // The reply to one command of the client ("objects", "focused", "text"); empty on
    // timeout.
    QJsonObject ask(const QString &command, int timeout_ms);

    // The events received so far, oldest first, each {event, detail1, detail2, text, role,
    // name}; forget_events drops them.
    QList<QJsonObject> events();
    void forget_events();
    // Waits until an event that satisfies the condition has arrived; false on timeout.
    bool wait_for_event(const std::function<bool(const QJsonObject &)> &condition, int timeout_ms);

    const char *last_error() const { return error_text.constData(); }

private:
    bool fail(const QString &message);
    void read_lines();

    XSession &session;
    std::unique_ptr<QProcess> client;
    QByteArray pending;
    QList<QJsonObject> received_events;
    QList<QJsonObject> replies;
    QByteArray error_text;
};
