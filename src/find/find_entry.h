#pragma once

#include <QLineEdit>

// The find window's entry: it asks for a given width, and takes less when its window is
// narrower, so that the window keeps the size it was given.
class FindEntry : public QLineEdit
{
    Q_OBJECT

public:
    explicit FindEntry(QWidget *parent = nullptr);

    void set_preferred_width(int width);
    QSize sizeHint() const override;

private:
    int preferred_width_ = 0;
};
