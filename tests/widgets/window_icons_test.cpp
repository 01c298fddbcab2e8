#include "app/text_editor.h"
#include "document/failure_box.h"
#include "support/editor_fixture.h"
#include "ui/program_icon.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <map>
#include <optional>

// Every window the program opens carries the program's icon, in its title bar and task bar
// button: the icon set once for the application, which no window replaces with its own.
class WindowIconsTest : public QObject, private EditorFixture
{
    Q_OBJECT

private:
    struct Seen
    {
        QString title;
        qint64 icon_key = 0;
        qint64 native_icon_key = 0;
    };

    std::map<QString, std::function<void()>> commands() const
    {
        return {
            {QStringLiteral("find window"), [this] { editor->find_text(); }},
            {QStringLiteral("font family dialog"), [this] { editor->select_font(); }},
            {QStringLiteral("font size dialog"), [this] { editor->select_font_size(); }},
            {QStringLiteral("exit question"), [this] { editor->exit_editor(); }},
            {QStringLiteral("failure box"),
             [this] {
                 show_failure(main_window.get(), DocumentCommand::open,
                              QStringLiteral("C:\\无.txt"),
                              FileFailure{FailureReason::not_found, {}});
             }},
        };
    }

    static Seen seen_of(QWidget *window)
    {
        QWindow *native = window->windowHandle();
        return {window->windowTitle(), window->windowIcon().cacheKey(),
                native ? native->icon().cacheKey() : 0};
    }

    // Runs the command; the first window that it shows, other than the main one, is noted
    // and closed (a modal one from inside the command's wait).
    std::optional<Seen> window_of(const std::function<void()> &command)
    {
        std::optional<Seen> seen;
        const auto take_new_window = [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (window == main_window.get() || !window->isVisible() ||
                    !window->windowHandle() || seen)
                    continue;
                seen = seen_of(window);
                if (auto *dialog = qobject_cast<QDialog *>(window))
                    dialog->reject();
                else
                    window->close();
            }
        };
        QTimer poll;
        poll.callOnTimeout(take_new_window);
        poll.start(20);
        command();
        take_new_window();
        if (!QTest::qWaitFor([&] { return seen.has_value(); }, 5000))
            return std::nullopt;
        return seen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        use_program_icon();
        const QIcon icon = QApplication::windowIcon();
        // The icon's sizes as the .ico file holds them: a missing image plugin or resource
        // leaves none.
        qInfo() << "program icon sizes:" << icon.availableSizes();
        QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
        QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    }

    void init() { QVERIFY(open_editor(Shown::exposed)); }

    void cleanup() { close_editor(); }

    void main_window_has_the_icon()
    {
        const Seen seen = seen_of(main_window.get());
        QCOMPARE(seen.icon_key, QApplication::windowIcon().cacheKey());
        QCOMPARE(seen.native_icon_key, QApplication::windowIcon().cacheKey());
    }

    void window_has_the_icon_data()
    {
        QTest::addColumn<QString>("command");
        for (const auto &[name, command] : commands())
            QTest::newRow(qPrintable(name)) << name;
    }

    void window_has_the_icon()
    {
        QFETCH(QString, command);
        const std::optional<Seen> seen = window_of(commands().at(command));
        QVERIFY(seen.has_value());
        qInfo("%s: \"%s\"", qPrintable(command), qPrintable(seen->title));
        QVERIFY(!QApplication::windowIcon().isNull());
        QCOMPARE(seen->icon_key, QApplication::windowIcon().cacheKey());
        QCOMPARE(seen->native_icon_key, QApplication::windowIcon().cacheKey());
    }
};

QTEST_MAIN(WindowIconsTest)
#include "window_icons_test.moc"
