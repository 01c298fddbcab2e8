#include "find/find_commands.h"

#include "find/find_entry.h"
#include "find/match_search.h"
#include "text/view/text_area.h"
#include "ui/button_style.h"
#include "ui/centred_placement.h"
#include "ui/right_button_binding.h"
#include "ui/widget_colours.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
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

QPushButton *make_button(const QString &text, ButtonKind kind, const FindCommands::Fields &f,
                         FindCommands &commands, void (FindCommands::*command)(),
                         QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    style_button(button, kind, f.menu_font, f.bg_editor, f.fg_text, button_text_padding);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QObject::connect(button, &QPushButton::clicked, parent,
                     [&commands, command] { (commands.*command)(); });
    return button;
}

void restore_and_raise(QWidget *window)
{
    if (!window)
        return;
    window->showNormal();
    window->raise();
}

}  // namespace

void FindCommands::open_window()
{
    // A dialog-type window of the main window's: the window system keeps it above its owner
    // (WM_TRANSIENT_FOR on X11, an owned window on Windows).
    auto *window = new QWidget(f.master, Qt::Dialog);
    // Deleted when closed, so that the fields of a closed newest window read as null.
    window->setAttribute(Qt::WA_DeleteOnClose);
    f.find_window = window;
    window->setWindowTitle(QStringLiteral("查找"));
    // The inside of the window goes to the centred place, as the main window's area is
    // measured inside its frame too; move() would place the frame instead.
    window->setGeometry(
        QRect(centred_position(main_window_area(f.master), find_window_size), find_window_size));
    set_colours(window, {{QPalette::Window, f.bg_window}});
    window->setAutoFillBackground(true);

    auto *rows = new QVBoxLayout(window);
    rows->setContentsMargins(0, row_padding, 0, row_padding);
    rows->setSpacing(2 * row_padding);
    // The window keeps the size it was given, whatever its rows ask for.
    rows->setSizeConstraint(QLayout::SetNoConstraint);

    auto *label = new QLabel(QStringLiteral("查找:"), window);
    f.find_label = label;
    label->setFont(f.menu_font);
    set_colours(label, {{QPalette::Window, f.bg_window}, {QPalette::WindowText, f.fg_text}});
    rows->addWidget(label, 0, Qt::AlignHCenter);

    auto *entry = new FindEntry(window);
    f.find_entry = entry;
    // The label names the entry for screen readers.
    label->setBuddy(entry);
    entry->setFont(f.menu_font);
    entry->set_preferred_width(entry_width(entry, entry_width_in_characters));
    set_colours(entry, {{QPalette::Base, f.bg_editor}, {QPalette::Text, f.fg_text}});
    entry->setMaxLength(std::numeric_limits<int>::max());
    // The right button posts the shared find menu instead of the entry's own.
    entry->setContextMenuPolicy(Qt::PreventContextMenu);
    new RightButtonBinding(entry, [this](QMouseEvent *event) { show_entry_menu(event); });
    QObject::connect(entry, &QLineEdit::returnPressed, window, [this] { execute_find(); });
    rows->addWidget(entry, 0, Qt::AlignHCenter);

    auto *button_frame = new QFrame(window);
    f.find_button_frame = button_frame;
    set_colours(button_frame, {{QPalette::Window, f.bg_window}});
    auto *buttons = new QHBoxLayout(button_frame);
    buttons->setContentsMargins(button_padding, 0, button_padding, 0);
    buttons->setSpacing(2 * button_padding);
    f.previous_button = make_button(QStringLiteral("上一个"), ButtonKind::secondary, f, *this,
                                    &FindCommands::find_previous, button_frame);
    f.find_button = make_button(QStringLiteral("查找"), ButtonKind::primary, f, *this,
                                &FindCommands::execute_find, button_frame);
    f.next_button = make_button(QStringLiteral("下一个"), ButtonKind::secondary, f, *this,
                                &FindCommands::find_next, button_frame);
    buttons->addWidget(f.previous_button);
    buttons->addWidget(f.find_button);
    buttons->addWidget(f.next_button);
    rows->addWidget(button_frame, 0, Qt::AlignHCenter);
    // The rows keep their sizes at the top however the window is resized.
    rows->addStretch(1);

    window->show();
    entry->setFocus();
    window->raise();
    window->activateWindow();
}

void FindCommands::show_entry_menu(QMouseEvent *event)
{
    f.find_menu->popup(event->globalPosition().toPoint());
}

void FindCommands::copy_term()
{
    if (!f.find_entry)
        return;
    const QString text = f.find_entry->text();
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    if (!text.isEmpty())
        clipboard->setText(text);
}

void FindCommands::paste_term()
{
    if (!f.find_entry)
        return;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    QLineEdit *entry = f.find_entry;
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

void FindCommands::remove_whole_highlight()
{
    f.text_area->remove_highlight({1, 0}, f.text_area->buffer().end_of_text());
}

void FindCommands::run(FindCommand command)
{
    // A closed newest window leaves no entry to read the term from: the command ends here.
    if (!f.find_entry)
        return;
    const QString term = f.find_entry->text();
    const FindStep step = find_step(command, term, f.find_search_term,
                                    int(f.find_matches.size()), f.find_current_index);
    switch (step.action) {
    case FindStep::Action::none:
        return;
    case FindStep::Action::reset:
        remove_whole_highlight();
        f.find_matches.clear();
        f.find_current_index = -1;
        f.find_search_term.clear();
        return;
    case FindStep::Action::search:
        search_in_text(term);
        break;
    case FindStep::Action::search_last:
        search_in_text(term);
        if (!f.find_matches.isEmpty()) {
            f.find_current_index = int(f.find_matches.size()) - 1;
            show_current_match();
        }
        break;
    case FindStep::Action::step:
        f.find_current_index = step.index;
        show_current_match();
        break;
    }
    if (step.raise_window)
        restore_and_raise(f.find_window);
}

void FindCommands::execute_find()
{
    run(FindCommand::find);
}

void FindCommands::find_next()
{
    run(FindCommand::next);
}

void FindCommands::find_previous()
{
    run(FindCommand::previous);
}

void FindCommands::search_in_text(const QString &term)
{
    remove_whole_highlight();
    f.find_search_term = term;
    f.find_matches = search_matches(f.text_area->buffer(), term);
    f.find_current_index = -1;
    f.text_area->set_highlight_color(QColor(f.highlight_bg));
    if (f.find_matches.isEmpty())
        return;
    f.find_current_index = 0;
    show_current_match();
}

void FindCommands::show_current_match()
{
    if (f.find_matches.isEmpty())
        return;
    remove_whole_highlight();
    TextArea *text_area = f.text_area;
    const TextRange range = match_range(text_area->buffer(), f.find_matches[f.find_current_index]);
    if (!range.is_empty())
        text_area->add_highlight(range.start, range.end);
    // A start at the end of the text puts the caret at the end of the last line.
    text_area->set_cursor_position(range.start);
    text_area->ensure_visible(range.start);
    // Like a focus change inside the application: the main window becomes the active one
    // when the application has the keyboard, so typing goes on in the text.
    if (QApplication::activeWindow())
        text_area->activateWindow();
    text_area->setFocus();
    restore_and_raise(f.find_window);
}
