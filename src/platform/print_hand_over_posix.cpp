#include <QtGlobal>

#ifndef Q_OS_WIN

#include "platform/print_hand_over.h"

#include <QFile>
#include <QProcess>

bool hand_over_for_printing(const NativePath &path)
{
    // Started detached with an argument vector, never through a shell; "--" keeps a file
    // name that starts with a dash from being read as an option. lp's messages are not ours
    // to show.
    QProcess lp;
    lp.setProgram(QStringLiteral("lp"));
    lp.setArguments({QStringLiteral("--"), QFile::decodeName(QByteArray::fromStdString(path))});
    lp.setStandardInputFile(QProcess::nullDevice());
    lp.setStandardOutputFile(QProcess::nullDevice());
    lp.setStandardErrorFile(QProcess::nullDevice());
    return lp.startDetached();
}

#endif
