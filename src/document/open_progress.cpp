/*
 * Times the open from construction. The first advance after the delay creates the modal dialog,
 * and from then on each advance moves the bar and reports whether 取消 was pressed.
 */
#include "document/open_progress.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

namespace {

// The bar's scale: 3 MB read of 12 MB sets it to 250 of 1000.
constexpr int bar_steps = 1000;

}  // namespace

OpenProgress::OpenProgress(QWidget *owner, const QString &path, int delay_ms)
    : owner_(owner), path_(path), delay_ms_(delay_ms)
{
    elapsed_.start();
}

OpenProgress::~OpenProgress() = default;

bool OpenProgress::advance(qint64 read, qint64 size)
{
    if (!dialog_) {
        if (elapsed_.elapsed() < delay_ms_)
            return true;
        show_dialog();
    }
    // A modal progress dialog lets the event loop run inside setValue.
    dialog_->setValue(size > 0 ? int(std::min(read, size) * bar_steps / size) : 0);
    return !dialog_->wasCanceled();
}

void OpenProgress::show_dialog()
{
    dialog_ = std::make_unique<QProgressDialog>(
        QStringLiteral("正在打开“%1”……").arg(QFileInfo(path_).fileName()), QStringLiteral("取消"),
        0, bar_steps, owner_);
    dialog_->setObjectName(QStringLiteral("open_progress"));
    dialog_->setWindowTitle(QStringLiteral("打开"));
    dialog_->setToolTip(QDir::toNativeSeparators(path_));
    dialog_->setWindowModality(Qt::ApplicationModal);
    // Reaching 1000 neither hides nor resets the dialog, and since elapsed_ already counts the
    // delay, Qt adds none of its own.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    dialog_->show();
}
