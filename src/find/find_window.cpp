#include "find/find_window.h"

#include "find/find_entry.h"
#include "ui/button_style.h"
#include "ui/centred_placement.h"
#include "ui/dialog_look.h"
#include "ui/right_button_binding.h"
#include "ui/widget_colours.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <limits>

namespace {

constexpr QSize find_window_size(400, 140);
constexpr int row_padding = 5;
constexpr int button_padding = 5;
constexpr int button_text_padding = 10;
constexpr int entry_width_in_characters = 30;

// The outer width of a line edit showing a given number of average characters of its font,
// frame and inner margins included, as the style measures a line edit.
int entry_width(const QLineEdit *entry, int characters)
{
    const int text_width = entry->fontMetrics().averageCharWidth() * characters;
    QStyleOptionFrame option;
    option.initFrom(entry);
    option.lineWidth = entry->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, entry);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QMargins margins = entry->textMargins();
    // QLineEdit keeps 2 pixels between its frame and its text on either side.
    const int inner = text_width + 2 * 2 + margins.left() + margins.right();
    return entry->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, entry->sizeHint().height()),
                           entry)
        .width();
}

// A button that steps through the matches (or finds them), in the find window's look.
QPushButton *make_step_button(const QString &text, ButtonKind kind, const DialogLook &look,
                              const std::function<void()> &action, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    style_button(button, kind, look.font, look.bg_editor, look.fg_text, button_text_padding);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QObject::connect(button, &QPushButton::clicked, parent, [action] { action(); });
    return button;
}

}  // namespace

void FindWindow::open(const DialogLook &look, const Actions &actions)
{
    QVBoxLayout *rows = create_window(look);
    add_label(rows, look);
    add_entry(rows, look, actions);
    add_buttons(rows, look, actions);
    // The rows keep their sizes at the top however the window is resized.
    rows->addStretch(1);

    window_->show();
    entry_->setFocus();
    window_->raise();
    window_->activateWindow();
}

void FindWindow::restore_and_raise() const
{
    if (!window_)
        return;
    window_->showNormal();
    window_->raise();
}

QWidget *FindWindow::window() const
{
    return window_;
}

QLabel *FindWindow::label() const
{
    return label_;
}

QLineEdit *FindWindow::entry() const
{
    return entry_;
}

QFrame *FindWindow::button_frame() const
{
    return button_frame_;
}

QPushButton *FindWindow::previous_button() const
{
    return previous_button_;
}

QPushButton *FindWindow::find_button() const
{
    return find_button_;
}

QPushButton *FindWindow::next_button() const
{
    return next_button_;
}

QVBoxLayout *FindWindow::create_window(const DialogLook &look)
{
    // A dialog-type window of the main window's: the window system keeps it above its owner
    // (WM_TRANSIENT_FOR on X11, an owned window on Windows).
    auto *window = new QWidget(look.owner, Qt::Dialog);
    // Deleted when closed, so that the widgets of a closed newest window read as null.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window_ = window;
    window->setWindowTitle(QStringLiteral("查找"));
    // The inside of the window goes to the centred place, as the main window's area is
    // measured inside its frame too; move() would place the frame instead.
    window->setGeometry(
        QRect(centred_position(main_window_area(look.owner), find_window_size), find_window_size));
    set_colours(window, {{QPalette::Window, look.bg_window}});
    window->setAutoFillBackground(true);

    auto *rows = new QVBoxLayout(window);
    rows->setContentsMargins(0, row_padding, 0, row_padding);
    rows->setSpacing(2 * row_padding);
    // The window keeps the size it was given, whatever its rows ask for.
    rows->setSizeConstraint(QLayout::SetNoConstraint);
    return rows;
}

void FindWindow::add_label(QVBoxLayout *rows, const DialogLook &look)
{
    auto *label = new QLabel(QStringLiteral("查找:"), rows->parentWidget());
    label_ = label;
    label->setFont(look.font);
    set_colours(label, {{QPalette::Window, look.bg_window}, {QPalette::WindowText, look.fg_text}});
    rows->addWidget(label, 0, Qt::AlignHCenter);
}

void FindWindow::add_entry(QVBoxLayout *rows, const DialogLook &look, const Actions &actions)
{
    QWidget *window = rows->parentWidget();
    auto *entry = new FindEntry(window);
    entry_ = entry;
    // The label names the entry for screen readers.
    label_->setBuddy(entry);
    entry->setFont(look.font);
    entry->set_preferred_width(entry_width(entry, entry_width_in_characters));
    set_colours(entry, {{QPalette::Base, look.bg_editor}, {QPalette::Text, look.fg_text}});
    entry->setMaxLength(std::numeric_limits<int>::max());
    // The right button posts the shared find menu instead of the entry's own.
    entry->setContextMenuPolicy(Qt::PreventContextMenu);
    new RightButtonBinding(entry, actions.show_entry_menu);
    QObject::connect(entry, &QLineEdit::returnPressed, window, [find = actions.find] { find(); });
    rows->addWidget(entry, 0, Qt::AlignHCenter);
}

void FindWindow::add_buttons(QVBoxLayout *rows, const DialogLook &look, const Actions &actions)
{
    auto *button_frame = new QFrame(rows->parentWidget());
    button_frame_ = button_frame;
    set_colours(button_frame, {{QPalette::Window, look.bg_window}});
    auto *buttons = new QHBoxLayout(button_frame);
    buttons->setContentsMargins(button_padding, 0, button_padding, 0);
    buttons->setSpacing(2 * button_padding);
    previous_button_ = make_step_button(QStringLiteral("上一个"), ButtonKind::secondary, look,
                                        actions.previous, button_frame);
    find_button_ = make_step_button(QStringLiteral("查找"), ButtonKind::primary, look, actions.find,
                                    button_frame);
    next_button_ = make_step_button(QStringLiteral("下一个"), ButtonKind::secondary, look,
                                    actions.next, button_frame);
    buttons->addWidget(previous_button_);
    buttons->addWidget(find_button_);
    buttons->addWidget(next_button_);
    rows->addWidget(button_frame, 0, Qt::AlignHCenter);
}
