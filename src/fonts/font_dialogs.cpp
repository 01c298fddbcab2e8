#include "fonts/font_dialogs.h"

#include "fonts/font_size.h"
#include "rules/white_space.h"
#include "text/view/text_area.h"
#include "ui/alert_line.h"
#include "ui/button_style.h"
#include "ui/centred_placement.h"
#include "ui/dialog_look.h"
#include "ui/minimise_refusal.h"
#include "ui/palette.h"
#include "ui/widget_colours.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <functional>

namespace {

// What differs between the family and the size dialog.
struct DialogLayout
{
    QString title;
    QSize size;
    QString prompt;
    QString value;
    bool has_message = false;
    int button_row_space = 0;  // free above and below the button row
};

// The widgets of one dialog. They live until the dialog is destroyed; nothing else keeps them.
struct FontDialog
{
    QWidget *dialog = nullptr;
    QLabel *label = nullptr;
    QLineEdit *entry = nullptr;
    AlertLine *error_label = nullptr;
    QFrame *btn_frame = nullptr;
    QFrame *inner_btn_frame = nullptr;
    QPushButton *btn_ok = nullptr;
    QPushButton *btn_cancel = nullptr;
};

constexpr int side_margin = 16;
constexpr int button_chars = 7;
constexpr int button_padding = 4;
constexpr int button_gap = 30;

QFrame *make_frame(QWidget *parent, const QString &name, const QString &bg)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setAutoFillBackground(true);
    set_colours(frame, {{QPalette::Window, bg}, {QPalette::WindowText, bg}});
    return frame;
}

// 确定 or 取消: a named button of the dialog's fixed width.
QPushButton *make_answer_button(QWidget *parent, const QString &name, const QString &text,
                                ButtonKind kind, const DialogLook &look)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    style_button(button, kind, look.font, look.bg_editor, look.fg_text, button_padding);
    // Seven characters of the width of "0", the usual character unit of widget widths.
    const int char_width = QFontMetrics(look.font).horizontalAdvance(QLatin1Char('0'));
    button->setFixedWidth(button_chars * char_width + 2 * button_padding);
    return button;
}

FontDialog build_dialog(const DialogLook &look, const DialogLayout &shape)
{
    FontDialog d;
    // Fixed in size, with a title and a close button only: no minimise or maximise button.
    d.dialog =
        new QWidget(look.owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    new MinimiseRefusal(d.dialog);
    d.dialog->setObjectName(QStringLiteral("dialog"));
    d.dialog->setAttribute(Qt::WA_DeleteOnClose);
    d.dialog->setWindowTitle(shape.title);
    d.dialog->setAutoFillBackground(true);
    set_colours(d.dialog,
                {{QPalette::Window, look.bg_window}, {QPalette::WindowText, look.fg_text}});

    // Place from the main window's geometry as it is once pending layout work is done.
    QCoreApplication::sendPostedEvents();
    d.dialog->setFixedSize(shape.size);
    // The inside goes to the centred place, as for the find window.
    d.dialog->setGeometry(
        QRect(centred_position(main_window_area(look.owner), shape.size), shape.size));

    auto *column = new QVBoxLayout(d.dialog);
    column->setContentsMargins(side_margin, 0, side_margin, 0);
    column->setSpacing(0);

    d.label = new QLabel(shape.prompt, d.dialog);
    d.label->setObjectName(QStringLiteral("label"));
    d.label->setFont(look.font);
    set_colours(d.label,
                {{QPalette::Window, look.bg_window}, {QPalette::WindowText, look.fg_text}});
    column->addSpacing(8);
    column->addWidget(d.label, 0, Qt::AlignLeft);
    column->addSpacing(2);

    d.entry = new QLineEdit(shape.value, d.dialog);
    d.entry->setObjectName(QStringLiteral("entry"));
    // The prompt names the entry for screen readers.
    d.label->setBuddy(d.entry);
    d.entry->setFont(look.font);
    set_colours(d.entry, {{QPalette::Base, look.bg_editor}, {QPalette::Text, look.fg_text}});
    // Selected, so that typing replaces the pre-filled value instead of adding to it.
    d.entry->selectAll();
    column->addWidget(d.entry);

    if (shape.has_message) {
        d.error_label = new AlertLine(d.dialog);
        d.error_label->setObjectName(QStringLiteral("error_label"));
        QFont message_font(QStringLiteral("Microsoft YaHei UI"));
        message_font.setPointSize(9);
        d.error_label->setFont(message_font);
        set_colours(d.error_label, {{QPalette::Window, look.bg_window},
                                    {QPalette::WindowText, QString(error_fg)}});
        // An empty message keeps its line, so that the buttons do not move when it appears.
        d.error_label->setMinimumHeight(QFontMetrics(message_font).height());
        column->addSpacing(2);
        column->addWidget(d.error_label, 0, Qt::AlignLeft);
    }

    d.btn_frame = make_frame(d.dialog, QStringLiteral("btn_frame"), look.bg_window);
    column->addSpacing(shape.button_row_space);
    column->addWidget(d.btn_frame);
    column->addSpacing(shape.button_row_space);
    column->addStretch();

    auto *row = new QHBoxLayout(d.btn_frame);
    row->setContentsMargins(0, 0, 0, 0);
    d.inner_btn_frame = make_frame(d.btn_frame, QStringLiteral("inner_btn_frame"), look.bg_window);
    row->addWidget(d.inner_btn_frame, 0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout(d.inner_btn_frame);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    d.btn_ok = make_answer_button(d.inner_btn_frame, QStringLiteral("btn_ok"),
                                  QStringLiteral("确定"), ButtonKind::primary, look);
    d.btn_cancel = make_answer_button(d.inner_btn_frame, QStringLiteral("btn_cancel"),
                                      QStringLiteral("取消"), ButtonKind::secondary, look);
    buttons->addWidget(d.btn_ok);
    buttons->addSpacing(button_gap);
    buttons->addWidget(d.btn_cancel);
    return d;
}

// Binds the keys and buttons, blocks input to the other windows and waits until the dialog
// is destroyed.
void run_dialog(const FontDialog &d, const std::function<void()> &on_ok,
                const std::function<void()> &on_cancel)
{
    QObject::connect(d.btn_ok, &QPushButton::clicked, d.dialog, on_ok);
    QObject::connect(d.btn_cancel, &QPushButton::clicked, d.dialog, on_cancel);
    // Window-wide shortcuts act whichever widget has the focus, a button included: none of
    // them claims Return or Escape for itself.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), d.dialog);
        QObject::connect(shortcut, &QShortcut::activated, d.dialog, on_ok);
    }
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), d.dialog);
    QObject::connect(escape, &QShortcut::activated, d.dialog, on_cancel);

    d.dialog->setWindowModality(Qt::ApplicationModal);
    QPointer<QWidget> dialog = d.dialog;
    QEventLoop wait;
    QObject::connect(d.dialog, &QObject::destroyed, &wait, &QEventLoop::quit);
    d.dialog->show();
    wait.exec();
    // The wait also ends when the whole program is leaving; the dialog goes with it.
    delete dialog.data();
}

}  // namespace

void choose_font_family(const DialogLook &look, QString &family, QFont &font, TextArea &text_area)
{
    const FontDialog d = build_dialog(look, {QStringLiteral("选择字体"), QSize(300, 110),
                                             QStringLiteral("字体名称："), family, false, 15});
    const auto on_ok = [&family, &font, &text_area, d] {
        const QString font_family = trimmed(d.entry->text()).toString();
        if (!font_family.isEmpty()) {
            family = font_family;
            font.setFamily(family);
            text_area.setFont(font);
        }
        d.dialog->close();
    };
    const auto on_cancel = [d] { d.dialog->close(); };
    run_dialog(d, on_ok, on_cancel);
}

void choose_font_size(const DialogLook &look, int &size, QFont &font, TextArea &text_area)
{
    const FontDialog d =
        build_dialog(look, {QStringLiteral("选择字体大小"), QSize(300, 130),
                            QStringLiteral("字体大小（数字）："), QString::number(size), true, 1});
    const auto on_ok = [&size, &font, &text_area, d] {
        const FontSizeEntry val = parse_font_size(d.entry->text());
        switch (val.kind) {
        case FontSizeEntry::Kind::not_a_number:
            d.error_label->show_message(QStringLiteral("请输入正整数。"));
            return;
        case FontSizeEntry::Kind::zero:
            d.error_label->show_message(QStringLiteral("字体大小必须大于 0。"));
            return;
        case FontSizeEntry::Kind::size:
            break;
        }
        size = val.size;
        font.setPointSize(size);
        text_area.setFont(font);
        d.dialog->close();
    };
    const auto on_cancel = [d] { d.dialog->close(); };
    run_dialog(d, on_ok, on_cancel);
}
