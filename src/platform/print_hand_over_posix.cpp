#include <QtGlobal>

#ifndef Q_OS_WIN

#include "platform/print_hand_over.h"
#include "platform/print_pdf.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

void hand_over_for_printing(const NativePath &path,
                            const std::function<void(const PrintRefusal &)> &refused)
{
    // CUPS prints a text file through a filter with one font, which draws Chinese as empty
    // boxes; a PDF of the same text carries every character in a font that has it. Should
    // the PDF fail, the text file goes as it is.
    const QString text_path = QFile::decodeName(QByteArray::fromStdString(path));
    const QString print_path = write_print_pdf(text_path).value_or(text_path);

    // A refused request leaves no PDF behind: nothing will read it.
    const auto refuse = [refused, made_pdf = print_path != text_path ? print_path : QString()](
                            const PrintRefusal &refusal) {
        if (!made_pdf.isEmpty())
            QFile::remove(made_pdf);
        refused(refusal);
    };
    // Started with an argument vector, never through a shell; "--" keeps a file name that
    // starts with a dash from being read as an option. lp only queues the job and ends at
    // once, so its verdict arrives through the event loop without holding the user up.
    auto *lp = new QProcess(QCoreApplication::instance());
    lp->setProgram(QStringLiteral("lp"));
    lp->setArguments({QStringLiteral("--"), print_path});
    lp->setStandardInputFile(QProcess::nullDevice());
    lp->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(lp, &QProcess::errorOccurred, lp, [lp, refuse](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        PrintRefusal refusal;
        refusal.no_print_program = true;
        refuse(refusal);
        lp->deleteLater();
    });
    QObject::connect(
        lp, &QProcess::finished, lp, [lp, refuse](int exit_code, QProcess::ExitStatus status) {
            if (exit_code != 0 || status != QProcess::NormalExit) {
                PrintRefusal refusal;
                refusal.message =
                    QString::fromLocal8Bit(lp->readAllStandardError()).simplified().toStdString();
                refuse(refusal);
            }
            lp->deleteLater();
        });
    lp->start();
}

#endif
