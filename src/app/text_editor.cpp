#include "app/text_editor.h"

#include "app/exit_question.h"

#include "document/document_commands.h"
#include "document/print_document.h"
#include "fonts/font_dialogs.h"
#include "selection/select_all_trimmed.h"
#include "text/view/text_area.h"
#include "ui/accessible_container_role.h"
#include "ui/accessible_window_role.h"
#include "ui/dialog_look.h"
#include "ui/font_substitutes.h"
#include "ui/menu_style.h"
#include "ui/palette.h"
#include "ui/right_button_binding.h"
#include "ui/tab_entry.h"
#include "ui/widget_colours.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

constexpr QSize initial_inner_size(1000, 680);
constexpr int top_padding_height = 4;
constexpr int outer_margin = 6;
constexpr int border_width = 1;
constexpr int menu_font_size = 12;

QMenu *create_menu(const QString &title, QWidget *parent, const QFont &font)
{
    auto *menu = new QMenu(title, parent);
    menu->setTearOffEnabled(false);
    style_menu(menu, font);
    return menu;
}

// An item bound to one operation. The menu is the connection's context, so the binding
// lives exactly as long as the menu.
template <typename Operation>
void add_item(QMenu *menu, const QString &text, const QFont &font, Operation operation)
{
    QAction *action = menu->addAction(text);
    action->setFont(font);
    QObject::connect(action, &QAction::triggered, menu, operation);
}

// The scrollbar shows the view of text_area, whose own scrollbar is never shown: every
// change of that one is copied over, and moving this one scrolls the view.
void link_scrollbar(QScrollBar *scrollbar, QScrollBar *view)
{
    const auto show_view = [scrollbar, view] {
        scrollbar->setRange(view->minimum(), view->maximum());
        scrollbar->setPageStep(view->pageStep());
        scrollbar->setSingleStep(view->singleStep());
        scrollbar->setValue(view->value());
    };
    QObject::connect(view, &QScrollBar::rangeChanged, scrollbar, show_view);
    QObject::connect(view, &QScrollBar::valueChanged, scrollbar, show_view);
    QObject::connect(scrollbar, &QScrollBar::valueChanged, view, &QScrollBar::setValue);
    show_view();
}

}  // namespace

TextEditor::TextEditor(QMainWindow *main_window) : main_window(main_window)
{
    main_window->setWindowTitle(QStringLiteral("文本编辑器"));
    // The inner area below the menu bar; the window's size follows once the bar is in
    // place (see the end of the constructor).
    auto *inner_area = new QWidget(main_window);
    main_window->setCentralWidget(inner_area);

    bg_window = initial_bg_window;
    bg_editor = initial_bg_editor;
    border_color = initial_border_color;
    fg_text = initial_fg_text;
    highlight_bg = initial_highlight_bg;
    set_colours(main_window, {{QPalette::Window, bg_window}});
    main_window->setAutoFillBackground(true);

    current_font_family = QStringLiteral("新宋体");
    current_font_size = 18;

    register_font_substitutes();
    expose_plain_windows_with_their_role();
    expose_plain_frames_as_containers();
    custom_font = QFont(current_font_family, current_font_size);
    menu_font = QFont(current_font_family, menu_font_size);

    create_layout(inner_area);
    QObject::connect(&text_area->buffer(), &TextBuffer::edited, text_area,
                     [this](const TextEdit &edit) { ill_formed_bytes_.apply(edit); });
    create_menus();
    exit_question = new ExitQuestion(main_window, [this] {
        const TextBuffer &buffer = text_area->buffer();
        return buffer.line_count() > 1 || !buffer.line_text(1).isEmpty();
    });

    // The layout would make its own minimum the window's; the window has none.
    main_window->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // The window's layout gives the menu bar its height for the window's width, which the
    // Windows style makes a pixel taller than its size hint.
    const int menu_bar_height =
        menu_bar->isNativeMenuBar() ? 0 : menu_bar->heightForWidth(initial_inner_size.width());
    main_window->resize(initial_inner_size.width(), initial_inner_size.height() + menu_bar_height);
    // The caret stands in the text from the first moment, so that the first keys typed after
    // start land there instead of going nowhere.
    text_area->setFocus();
}

void TextEditor::create_layout(QWidget *inner_area)
{
    auto *inner_layout = new QVBoxLayout(inner_area);
    inner_layout->setContentsMargins(0, 0, 0, 0);
    inner_layout->setSpacing(0);

    top_padding = coloured_frame(inner_area, bg_window);
    top_padding->setFixedHeight(top_padding_height);
    inner_layout->addWidget(top_padding);

    outer_frame = coloured_frame(inner_area, bg_window);
    inner_layout->addWidget(outer_frame, 1);
    auto *outer_layout = new QVBoxLayout(outer_frame);
    outer_layout->setContentsMargins(outer_margin, outer_margin, outer_margin, outer_margin);
    outer_layout->setSpacing(0);

    inner_frame_border = coloured_frame(outer_frame, border_color);
    outer_layout->addWidget(inner_frame_border);
    auto *border_layout = new QVBoxLayout(inner_frame_border);
    border_layout->setContentsMargins(border_width, border_width, border_width, border_width);
    border_layout->setSpacing(0);

    frame = coloured_frame(inner_frame_border, bg_editor);
    border_layout->addWidget(frame);
    auto *frame_layout = new QHBoxLayout(frame);
    frame_layout->setContentsMargins(0, 0, 0, 0);
    frame_layout->setSpacing(0);

    text_area = new TextArea(frame);
    text_area->setFont(custom_font);
    text_area->set_background_color(QColor(bg_editor));
    text_area->set_text_color(QColor(fg_text));
    text_area->set_cursor_color(QColor(insertion_cursor_color));
    text_area->setFrameShape(QFrame::NoFrame);
    text_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tab focus, activating the window gives it no focus either: the editing
    // area is focused when the user clicks into it, or tabs into it from nowhere.
    text_area->setFocusPolicy(Qt::ClickFocus);
    new TabEntry(main_window, text_area);
    frame_layout->addWidget(text_area, 1);

    scrollbar = new QScrollBar(Qt::Vertical, frame);
    // Qt's scrollbar brings a pop-up menu of its own; here only the text has one.
    scrollbar->setContextMenuPolicy(Qt::PreventContextMenu);
    frame_layout->addWidget(scrollbar);
    link_scrollbar(scrollbar, text_area->verticalScrollBar());
}

void TextEditor::create_menus()
{
    menu_bar = new QMenuBar(main_window);
    style_menu(menu_bar, menu_font);
    main_window->setMenuBar(menu_bar);
    // Reached with the keyboard, the bar takes the focus and hands it back after a command
    // only to a widget that had it before. When none had, the editing area takes it: the
    // window's one place for keys, and one that a screen reader announces (a focus cleared
    // to nothing is announced as nothing, and the reader stays on the bar).
    QObject::connect(menu_bar, &QMenuBar::triggered, menu_bar, [this] {
        if (menu_bar->hasFocus())
            text_area->setFocus(Qt::MenuBarFocusReason);
    });

    file_menu = create_menu(QStringLiteral("文件"), menu_bar, menu_font);
    menu_bar->addMenu(file_menu);
    add_item(file_menu, QStringLiteral("新建"), menu_font, [this] { new_file(); });
    add_item(file_menu, QStringLiteral("打开"), menu_font, [this] { open_file(); });
    add_item(file_menu, QStringLiteral("保存"), menu_font, [this] { save_file(); });
    add_item(file_menu, QStringLiteral("打印"), menu_font, [this] { print_file(); });
    file_menu->addSeparator();
    add_item(file_menu, QStringLiteral("退出"), menu_font, [this] { exit_editor(); });

    edit_menu = create_menu(QStringLiteral("编辑"), menu_bar, menu_font);
    menu_bar->addMenu(edit_menu);
    add_item(edit_menu, QStringLiteral("全选"), menu_font, [this] { select_all(); });
    add_item(edit_menu, QStringLiteral("查找"), menu_font, [this] { find_text(); });

    font_menu = create_menu(QStringLiteral("字体"), menu_bar, menu_font);
    menu_bar->addMenu(font_menu);
    add_item(font_menu, QStringLiteral("选择字体"), menu_font, [this] { select_font(); });
    add_item(font_menu, QStringLiteral("选择字体大小"), menu_font, [this] { select_font_size(); });

    context_menu = create_menu(QString(), main_window, menu_font);
    add_item(context_menu, QStringLiteral("复制"), menu_font, [this] { copy(); });
    add_item(context_menu, QStringLiteral("剪切"), menu_font, [this] { cut(); });
    add_item(context_menu, QStringLiteral("粘贴"), menu_font, [this] { paste(); });
    // Only the text's own surface: the scrollbar, the border, the margins and the strip
    // show no menu.
    new RightButtonBinding(text_area->viewport(),
                           [this](QMouseEvent *event) { show_context_menu(event); });

    find_menu = create_menu(QString(), main_window, menu_font);
    add_item(find_menu, QStringLiteral("复制"), menu_font, [this] { copy_find_text(); });
    add_item(find_menu, QStringLiteral("粘贴"), menu_font, [this] { paste_find_text(); });
}

DialogLook TextEditor::dialog_look() const
{
    return {main_window, menu_font, bg_window, bg_editor, fg_text};
}

void TextEditor::new_file()
{
    new_document(*text_area);
}

void TextEditor::open_file()
{
    open_document(*text_area, ill_formed_bytes_, main_window);
}

void TextEditor::save_file()
{
    save_document(text_area->buffer(), ill_formed_bytes_, main_window);
}

void TextEditor::print_file()
{
    print_document(text_area->buffer(), main_window);
}

void TextEditor::exit_editor()
{
    if (exit_question->confirmed())
        QCoreApplication::exit(0);
}

void TextEditor::show_context_menu(QMouseEvent *event)
{
    context_menu->popup(event->globalPosition().toPoint());
}

void TextEditor::copy()
{
    text_area->copy();
}

void TextEditor::cut()
{
    text_area->cut();
}

void TextEditor::paste()
{
    text_area->paste();
}

void TextEditor::copy_find_text()
{
    find_commands_.copy_term();
}

void TextEditor::paste_find_text()
{
    find_commands_.paste_term();
}

void TextEditor::find_text()
{
    find_commands_.open_window(dialog_look());
}

void TextEditor::show_find_context_menu(QMouseEvent *event)
{
    find_commands_.show_entry_menu(event);
}

void TextEditor::execute_find()
{
    find_commands_.execute_find();
}

void TextEditor::search_in_text(const QString &search_term)
{
    find_commands_.search_in_text(search_term);
}

void TextEditor::show_current_find_match()
{
    find_commands_.show_current_match();
}

void TextEditor::find_next()
{
    find_commands_.find_next();
}

void TextEditor::find_previous()
{
    find_commands_.find_previous();
}

void TextEditor::select_all()
{
    select_all_trimmed(*text_area);
}

void TextEditor::select_font()
{
    choose_font_family(dialog_look(), current_font_family, custom_font, *text_area);
}

void TextEditor::select_font_size()
{
    choose_font_size(dialog_look(), current_font_size, custom_font, *text_area);
}
