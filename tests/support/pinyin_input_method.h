#pragma once

#include "support/session_bus.h"
#include "support/x_session.h"

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <memory>

// A real pinyin input method in an XSession: ibus with its libpinyin engine and its GTK
// candidate window, on a private D-Bus session bus and with a home folder of its own, so
// that nothing of the machine's own input method setup is read or changed. Start it after
// XSession::start and before the editor: it sets the session's environment so that the
// editor (through Qt's ibus input context) talks to it. The destructor stops it.
class PinyinInputMethod
{
public:
    explicit PinyinInputMethod(XSession &session) : session(session) {}
    ~PinyinInputMethod();
    PinyinInputMethod(const PinyinInputMethod &) = delete;
    PinyinInputMethod &operator=(const PinyinInputMethod &) = delete;

    // Starts the bus and ibus and switches ibus to pinyin; false when that fails.
    bool start(int timeout_ms);
    // Switches to pinyin again: ibus gives an input context that it has not seen its
    // default engine, so call this once the editor has the keyboard focus.
    bool switch_to_pinyin(int timeout_ms);

    // Where the candidate window shows on the screen; empty while it is hidden.
    QRect candidate_window();

    const char *last_error() const { return error_text.constData(); }

private:
    bool fail(const QString &message);
    bool start_bus(int timeout_ms);

    XSession &session;
    QTemporaryDir home;
    SessionBus bus;
    std::unique_ptr<QProcess> daemon;
    QByteArray error_text;
};
