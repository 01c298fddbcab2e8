#include <QtGlobal>

#ifndef Q_OS_WIN

#include "platform/print_hand_over.h"
#include "platform/print_pdf.h"

#include <QFile>
#include <QProcess>

bool hand_over_for_printing(const NativePath &path)
{
    // CUPS prints a text file through a filter with one font, which draws Chinese as empty
    // boxes; a PDF of the same text carries every character in a font that has it. Should
    // the PDF fail, the text file goes as it is.
    const QString text_path = QFile::decodeName(QByteArray::fromStdString(path));
    const QString print_path = write_print_pdf(text_path).value_or(text_path);

    // Started detached with an argument vector, never through a shell; "--" keeps a file
    // name that starts with a dash from being read as an option. lp's messages are not ours
    // to show.
    QProcess lp;
    lp.setProgram(QStringLiteral("lp"));
    lp.setArguments({QStringLiteral("--"), print_path});
    lp.setStandardInputFile(QProcess::nullDevice());
    lp.setStandardOutputFile(QProcess::nullDevice());
    lp.setStandardErrorFile(QProcess::nullDevice());
    return lp.startDetached();
}

#endif
