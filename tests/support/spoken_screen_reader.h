#pragma once

#include "support/x_session.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Orca, the screen reader itself, in an XSession that has an AccessibilityBus, with what it
// says captured: Orca speaks through a speech-dispatcher of its own whose only output module
// (the generic one) appends each text that it is given to a file, a line each, instead of
// playing it. Orca's settings and speech-dispatcher's configuration live in a folder of
// this object's own. Start it before the editor, as a user's session starts it.
class SpokenScreenReader
{
public:
    explicit SpokenScreenReader(XSession &session);
    ~SpokenScreenReader();
    SpokenScreenReader(const SpokenScreenReader &) = delete;
    SpokenScreenReader &operator=(const SpokenScreenReader &) = delete;

    // Starts speech-dispatcher and Orca, and waits until Orca has said that it is on.
    bool start(int timeout_ms);

    // What Orca said since the last forget_speech, a line for each text, oldest first.
    QStringList speech();
    void forget_speech();
    // Waits until a line said since the last forget_speech is `text`; false on timeout.
    bool wait_for_line(const QString &text, int timeout_ms);

    const char *last_error() const { return error_text.constData(); }

private:
    bool fail(const QString &message);
    bool write_speech_configuration();
    QStringList all_speech() const;

    XSession &session;
    QTemporaryDir folder;
    std::unique_ptr<QProcess> speech_server;
    std::unique_ptr<QProcess> orca;
    qsizetype forgotten = 0;
    QByteArray error_text;
};
