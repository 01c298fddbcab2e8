#pragma once

#include <QLabel>

// A one-line message inside a window ("请输入正整数。") that screen readers present when it
// appears, as they do a message box: to assistive technology it is a message named by its
// text (appearing_message_role), and it is shown only while it holds one, so that each
// message arrives as a message being shown. While hidden it keeps its place in the layout, so that
// nothing moves when a message appears.
class AlertLine : public QLabel
{
    Q_OBJECT

public:
    explicit AlertLine(QWidget *parent);

    // Shows the message; the same message again is presented again, as the user's new
    // attempt failed again.
    void show_message(const QString &message);
};
