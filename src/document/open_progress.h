#pragma once

#include <QElapsedTimer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// The progress of a long open: a modal dialog 打开 with the file's name, a bar and 取消, shown
// once the open has run for a moment. Until then the open runs without the event loop, so
// that no other command can start in the middle of it; once the dialog shows, each step lets
// it be drawn and 取消 be pressed, while it keeps every other window from input.
class OpenProgress
{
public:
    static constexpr int default_delay_ms = 500;

    OpenProgress(QWidget *owner, const QString &path, int delay_ms = default_delay_ms);
    ~OpenProgress();
    OpenProgress(const OpenProgress &) = delete;
    OpenProgress &operator=(const OpenProgress &) = delete;

    // Shows that read of size bytes are done; false once the user has chosen 取消.
    bool advance(qint64 read, qint64 size);

private:
    void show_dialog();

    QWidget *owner_;
    QString path_;
    int delay_ms_;
    QElapsedTimer elapsed_;
    std::unique_ptr<QProgressDialog> dialog_;
};
