/*
 * Drives a Python AT-SPI client over its standard input and output: each command is one line
 * written to it, and each message back is one JSON object on its own line. read_lines sorts the
 * output into events, which are objects with an "event" key, and replies, so events keep being
 * collected while a reply is awaited. ask and wait_for_event poll the pipe in 10 ms slices inside
 * XSession::wait_until. start needs the client's ready message before anything else.
 */
#include "support/screen_reader.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

constexpr int stop_timeout_ms = 5000;

}  // namespace

ScreenReader::ScreenReader(XSession &session) : session(session) {}

ScreenReader::~ScreenReader()
{
    // Nothing to stop when start was never called or the client has already ended.
    if (!client || client->state() == QProcess::NotRunning)
        return;
    // The client ends when its input closes.
    client->closeWriteChannel();
    // Killed only if it has not finished after its input closed.
    if (!client->waitForFinished(stop_timeout_ms)) {
        client->kill();
        client->waitForFinished(stop_timeout_ms);
    }
}

bool ScreenReader::fail(const QString &message)
{
    error_text = message.toUtf8();
    return false;
}

bool ScreenReader::start(int timeout_ms)
{
    client = std::make_unique<QProcess>();
    client->setProcessEnvironment(session.environment());
    // The client's error output joins the test's own, so its errors stay visible.
    client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The system's interpreter, which has the GObject bindings, whatever the PATH says.
    client->start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(TEST_SUPPORT_DIR "/atspi_client.py")});
    if (!client->waitForStarted(timeout_ms))
        return fail(QStringLiteral("the AT-SPI client did not start"));
    // An empty command writes nothing and takes the first reply, the ready message the client
    // sends by itself.
    const QJsonObject ready = ask(QString(), timeout_ms);
    if (!ready.value(QStringLiteral("ready")).toBool())
        return fail(QStringLiteral("the AT-SPI client did not get ready"));
    return true;
}

void ScreenReader::read_lines()
{
    // Output arrives in arbitrary chunks; an unfinished tail waits in pending until its line feed
    // comes.
    pending += client->readAllStandardOutput();
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        // A line that is not a JSON object becomes an empty object, which counts as a reply.
        const QJsonObject line = QJsonDocument::fromJson(pending.left(end)).object();
        pending.remove(0, end + 1);
        if (line.contains(QStringLiteral("event")))
            received_events.append(line);
        else
            replies.append(line);
    }
}

QJsonObject ScreenReader::ask(const QString &command, int timeout_ms)
{
    if (!command.isEmpty())
        client->write(command.toUtf8() + '\n');
    const bool answered = XSession::wait_until(
        [&] {
            client->waitForReadyRead(10);
            read_lines();
            // Interval 0 because waitForReadyRead already paces the loop.
            return !replies.isEmpty() || client->state() == QProcess::NotRunning;
        },
        timeout_ms, 0);
    if (!answered || replies.isEmpty()) {
        fail(QStringLiteral("no answer to ") + command);
        return {};
    }
    // Replies are matched to commands by order: the oldest unread one is returned.
    return replies.takeFirst();
}

QList<QJsonObject> ScreenReader::events()
{
    read_lines();
    return received_events;
}

void ScreenReader::forget_events()
{
    read_lines();
    received_events.clear();
}

bool ScreenReader::wait_for_event(const std::function<bool(const QJsonObject &)> &condition,
                                  int timeout_ms)
{
    return XSession::wait_until(
        [&] {
            client->waitForReadyRead(10);
            read_lines();
            // Tests every event collected since the last forget_events, not only new ones.
            return std::any_of(received_events.cbegin(), received_events.cend(), condition);
        },
        timeout_ms, 0);
}
