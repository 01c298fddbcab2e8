/*
 * Runs Orca against a speech-dispatcher whose only module writes each spoken text as a line to
 * speech.txt in a temporary folder. start writes the dispatcher's configuration, waits for its
 * socket, then starts Orca with that socket and its own settings folders. It finishes only after
 * Orca's start-up line has been written. Every speech reading reads the whole file again.
 * forgotten counts the lines dropped by forget_speech, so speech returns only what follows them.
 */
#include "support/spoken_screen_reader.h"

#include "support/document_test_support.h"

#include <QDir>
#include <QFile>

SpokenScreenReader::SpokenScreenReader(XSession &session) : session(session) {}

SpokenScreenReader::~SpokenScreenReader()
{
    // Orca first, then the dispatcher it talks to.
    XSession::stop(orca.get());
    XSession::stop(speech_server.get());
}

bool SpokenScreenReader::fail(const QString &message)
{
    error_text = message.toUtf8();
    return false;
}

// The generic module runs a shell command for each text; this one appends the text to the
// speech file. Its texts are UTF-8 (the module's default would turn Chinese into question
// marks), and it must find a sound output to start at all, though it never plays.
bool SpokenScreenReader::write_speech_configuration()
{
    const QString speech_file = folder.filePath(QStringLiteral("speech.txt"));
    if (!QDir(folder.path()).mkpath(QStringLiteral("speechd/modules")) ||
        !write_bytes(speech_file, {}))
        return false;
    // $DATA stands for the text to say; printf with the %s format prints it followed by a line
    // feed, one line for each text.
    const QByteArray module = "GenericExecuteSynth \"printf '%s\\\\n' \\'$DATA\\' >> " +
                              QFile::encodeName(speech_file) +
                              "\"\n"
                              "GenericCmdDependency \"printf\"\n"
                              "GenericLanguage \"en\" \"en\" \"utf-8\"\n"
                              "AddVoice \"en\" \"MALE1\" \"capture\"\n"
                              "DefaultVoice \"capture\"\n";
    // Makes the capture module the only and default one; capture.conf is the file written to
    // speechd/modules.
    const QByteArray server = "AddModule \"capture\" \"sd_generic\" \"capture.conf\"\n"
                              "DefaultModule capture\n"
                              "AudioOutputMethod \"libao\"\n";
    return write_bytes(folder.filePath(QStringLiteral("speechd/modules/capture.conf")), module) &&
           write_bytes(folder.filePath(QStringLiteral("speechd/speechd.conf")), server);
}

bool SpokenScreenReader::start(int timeout_ms)
{
    if (!folder.isValid() || !write_speech_configuration())
        return fail(QStringLiteral("cannot write speech-dispatcher's configuration"));
    // The socket lies in the temporary folder and is handed to Orca through SPEECHD_ADDRESS below.
    const QString socket = folder.filePath(QStringLiteral("speechd.sock"));
    speech_server = std::make_unique<QProcess>();
    speech_server->setProcessEnvironment(session.environment());
    speech_server->setStandardOutputFile(QProcess::nullDevice());
    speech_server->setStandardErrorFile(QProcess::nullDevice());
    speech_server->start(QStringLiteral("speech-dispatcher"),
                         {QStringLiteral("--run-single"), QStringLiteral("--config-dir"),
                          folder.filePath(QStringLiteral("speechd")),
                          QStringLiteral("--communication-method"), QStringLiteral("unix_socket"),
                          QStringLiteral("--socket-path"), socket, QStringLiteral("--timeout"),
                          QStringLiteral("0"), QStringLiteral("--log-dir"),
                          folder.filePath(QStringLiteral("log"))});
    // A started process is not enough: Orca can connect only once the socket file exists, checked
    // every 50 ms, and each of the two waits gets the full timeout.
    if (!speech_server->waitForStarted(timeout_ms) ||
        !XSession::wait_until([&] { return QFile::exists(socket); }, timeout_ms, 50))
        return fail(QStringLiteral("speech-dispatcher did not start"));

    QProcessEnvironment environment = session.environment();
    // Orca finds this dispatcher through SPEECHD_ADDRESS; every other variable comes from the
    // session.
    environment.insert(QStringLiteral("SPEECHD_ADDRESS"), QStringLiteral("unix_socket:") + socket);
    // Orca's settings and caches in the folder, not in the user's home.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(name), folder.path());
    orca = std::make_unique<QProcess>();
    orca->setProcessEnvironment(environment);
    orca->setStandardOutputFile(QProcess::nullDevice());
    orca->setStandardErrorFile(QProcess::nullDevice());
    orca->start(QStringLiteral("orca"),
                {QStringLiteral("--user-prefs"), folder.filePath(QStringLiteral("orca"))});
    if (!orca->waitForStarted(timeout_ms))
        return fail(QStringLiteral("Orca did not start"));
    // Waiting for this spoken line shows that the chain from Orca through the dispatcher to the
    // file works before a test begins.
    if (!wait_for_line(QStringLiteral("Screen reader on."), timeout_ms))
        return fail(QStringLiteral("Orca did not say that it is on"));
    // Drops the start-up speech, so speech() starts empty for the test.
    forget_speech();
    return true;
}

QStringList SpokenScreenReader::all_speech() const
{
    QFile file(folder.filePath(QStringLiteral("speech.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Splitting gives one more item than there are line feeds: "a\nb\n" gives a, b and an empty
    // last item; an empty file gives one empty item.
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    lines.removeLast();  // after the last line feed, or a line still being written
    for (QString &line : lines)
        line = line.trimmed();
    return lines;
}

QStringList SpokenScreenReader::speech()
{
    // Skips the lines counted by forget_speech; with 5 lines said and forgotten at 3, the last 2
    // are returned.
    return all_speech().mid(forgotten);
}

void SpokenScreenReader::forget_speech()
{
    forgotten = all_speech().size();
}

bool SpokenScreenReader::wait_for_line(const QString &text, int timeout_ms)
{
    // Compares whole trimmed lines, so text must equal a spoken line; checked every 50 ms.
    return XSession::wait_until([&] { return speech().contains(text); }, timeout_ms, 50);
}
