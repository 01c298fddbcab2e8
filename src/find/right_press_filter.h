#pragma once

#include <QObject>

#include <functional>

class QMouseEvent;

// Hands every right-button press on the watched widget to a handler and keeps it from the
// widget, so that the widget's own pop-up menu never opens in its place.
class RightPressFilter : public QObject
{
    Q_OBJECT

public:
    RightPressFilter(QObject *parent, std::function<void(QMouseEvent *)> on_press);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(QMouseEvent *)> on_press_;
};
