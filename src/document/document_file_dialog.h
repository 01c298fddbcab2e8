#pragma once

#include <QFileDialog>

// The standard open or save dialog with the two file types, "文本文件" first, and the
// default extension ".txt"; all else is the dialog's own.
class DocumentFileDialog : public QFileDialog
{
public:
    DocumentFileDialog(QWidget *owner, AcceptMode mode);

    // Shows the dialog and waits; the chosen path, or an empty string when cancelled.
    QString ask();

    void accept() override;

private:
    bool take_typed_name();
};
