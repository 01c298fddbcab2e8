#include "app/text_editor.h"

#include "find/find_entry.h"
#include "ui/button_style.h"
#include "ui/centred_placement.h"
#include "ui/right_button_binding.h"
#include "ui/widget_colours.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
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

QPushButton *make_button(const QString &text, ButtonKind kind, TextEditor &editor,
                         void (TextEditor::*command)(), QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    style_button(button, kind, editor.menu_font, editor.bg_editor, editor.fg_text,
                 button_text_padding);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QObject::connect(button, &QPushButton::clicked, parent,
                     [&editor, command] { (editor.*command)(); });
    return button;
}

}  // namespace

void TextEditor::find_text()
{
    auto *window = new QWidget(master, Qt::Window);
    // Deleted when closed, so that the fields of a closed newest window read as null.
    window->setAttribute(Qt::WA_DeleteOnClose);
    find_window = window;
    window->setWindowTitle(QStringLiteral("查找"));
    // The inside of the window goes to the centred place, as the main window's area is
    // measured inside its frame too; move() would place the frame instead.
    window->setGeometry(
        QRect(centred_position(main_window_area(master), find_window_size), find_window_size));
    set_colours(window, {{QPalette::Window, bg_window}});
    window->setAutoFillBackground(true);

    auto *rows = new QVBoxLayout(window);
    rows->setContentsMargins(0, row_padding, 0, row_padding);
    rows->setSpacing(2 * row_padding);
    // The window keeps the size it was given, whatever its rows ask for.
    rows->setSizeConstraint(QLayout::SetNoConstraint);

    auto *label = new QLabel(QStringLiteral("查找:"), window);
    find_label = label;
    label->setFont(menu_font);
    set_colours(label, {{QPalette::Window, bg_window}, {QPalette::WindowText, fg_text}});
    rows->addWidget(label, 0, Qt::AlignHCenter);

    auto *entry = new FindEntry(window);
    find_entry = entry;
    // The label names the entry for screen readers.
    label->setBuddy(entry);
    entry->setFont(menu_font);
    entry->set_preferred_width(entry_width(entry, entry_width_in_characters));
    set_colours(entry, {{QPalette::Base, bg_editor}, {QPalette::Text, fg_text}});
    entry->setMaxLength(std::numeric_limits<int>::max());
    // The right button posts the shared find menu instead of the entry's own.
    entry->setContextMenuPolicy(Qt::PreventContextMenu);
    new RightButtonBinding(entry, [this](QMouseEvent *event) { show_find_context_menu(event); });
    QObject::connect(entry, &QLineEdit::returnPressed, window, [this] { execute_find(); });
    rows->addWidget(entry, 0, Qt::AlignHCenter);

    auto *button_frame = new QFrame(window);
    find_button_frame = button_frame;
    set_colours(button_frame, {{QPalette::Window, bg_window}});
    auto *buttons = new QHBoxLayout(button_frame);
    buttons->setContentsMargins(button_padding, 0, button_padding, 0);
    buttons->setSpacing(2 * button_padding);
    previous_button = make_button(QStringLiteral("上一个"), ButtonKind::secondary, *this,
                                  &TextEditor::find_previous, button_frame);
    find_button = make_button(QStringLiteral("查找"), ButtonKind::primary, *this,
                              &TextEditor::execute_find, button_frame);
    next_button = make_button(QStringLiteral("下一个"), ButtonKind::secondary, *this,
                              &TextEditor::find_next, button_frame);
    buttons->addWidget(previous_button);
    buttons->addWidget(find_button);
    buttons->addWidget(next_button);
    rows->addWidget(button_frame, 0, Qt::AlignHCenter);
    // The rows keep their sizes at the top however the window is resized.
    rows->addStretch(1);

    window->show();
    entry->setFocus();
    window->raise();
    window->activateWindow();
}

void TextEditor::show_find_context_menu(QMouseEvent *event)
{
    find_menu->popup(event->globalPosition().toPoint());
}

void TextEditor::copy_find_text()
{
    if (!find_entry)
        return;
    const QString text = find_entry->text();
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    if (!text.isEmpty())
        clipboard->setText(text);
}

void TextEditor::paste_find_text()
{
    if (!find_entry)
        return;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    QLineEdit *entry = find_entry;
    // The text goes after the last character, replacing nothing; the entry's own cursor
    // and selection stay as they were.
    const int cursor = entry->cursorPosition();
    const int selection_start = entry->selectionStart();
    const int selection_length = int(entry->selectedText().size());
    entry->deselect();
    entry->end(false);
    entry->insert(text);
    if (selection_start < 0)
        entry->setCursorPosition(cursor);
    else if (cursor == selection_start)
        entry->setSelection(selection_start + selection_length, -selection_length);
    else
        entry->setSelection(selection_start, selection_length);
}
