#include "support/accessibility_bus.h"
#include "support/main_window_view.h"
#include "support/spoken_screen_reader.h"
#include "support/x_session.h"

#include <QTest>

#include <memory>

namespace {

constexpr int wait_ms = 30000;

}  // namespace

// The editor as a blind user meets it: Orca running in the session before the editor starts,
// and what Orca says, captured through speech-dispatcher, compared with what a user must
// hear. Listening to AT-SPI events alone is not enough: Orca drops events that it cannot
// place in the active window, and says nothing for a label whose name merely changes.
class SpokenEditorE2eTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<XSession> session;
    std::unique_ptr<AccessibilityBus> bus;
    std::unique_ptr<SpokenScreenReader> orca;
    std::unique_ptr<MainWindowView> view;
    QString main_window;

    // Presses a key and waits until Orca has said the given line.
    bool key_and_hear(const QString &key, const QString &line)
    {
        orca->forget_speech();
        return session->key(key) && orca->wait_for_line(line, 5000);
    }

    // "编辑" → "全选" with the keyboard only, each menu item heard as it takes the focus. Just
    // after the window became active the keys after Alt now and then go astray (the toolkit
    // seems to miss the release of the synthetic Alt); Escape and a new start get past that.
    bool select_all_by_keyboard()
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0 &&
                !(session->key(QStringLiteral("Escape")) && session->key(QStringLiteral("Escape"))))
                return false;
            if (key_and_hear(QStringLiteral("alt"), QStringLiteral("文件.")) &&
                key_and_hear(QStringLiteral("Right"), QStringLiteral("编辑.")) &&
                key_and_hear(QStringLiteral("Down"), QStringLiteral("全选.")))
                break;
        }
        return key_and_hear(QStringLiteral("Return"), QStringLiteral("one two selected."));
    }

private Q_SLOTS:
    void init()
    {
        session = std::make_unique<XSession>();
        QVERIFY2(session->start(XSession::with_window_manager), session->last_error());
        bus = std::make_unique<AccessibilityBus>(*session);
        QVERIFY2(bus->start(wait_ms), bus->last_error());
        orca = std::make_unique<SpokenScreenReader>(*session);
        QVERIFY2(orca->start(wait_ms), orca->last_error());
        QVERIFY2(session->start_editor(), session->last_error());
        main_window = session->wait_for_window(QStringLiteral("^文本编辑器$"), wait_ms);
        QVERIFY2(!main_window.isEmpty() && session->activate(main_window), session->last_error());
        view = std::make_unique<MainWindowView>(*session, main_window);
        QVERIFY2(view->wait_until_drawn(wait_ms), view->last_error());
        // The window, then the editing area that has the focus at start.
        QVERIFY2(orca->wait_for_line(QStringLiteral("text."), wait_ms),
                 qPrintable(orca->speech().join(u'|')));
    }

    void cleanup()
    {
        const bool survived = session->editor_running();
        view.reset();
        orca.reset();
        bus.reset();
        session.reset();
        QVERIFY2(survived, "the editor ended while Orca was reading it");
    }

    // After 全选 the window is activated again; Orca then takes the window that holds the
    // editing area for the active one, or it drops every caret move from then on.
    void arrows_after_select_all_are_heard()
    {
        orca->forget_speech();
        QVERIFY(session->type_text(QStringLiteral("one two")));
        QVERIFY2(orca->wait_for_line(QStringLiteral("w"), wait_ms),
                 qPrintable(orca->speech().join(u'|')));
        QVERIFY2(select_all_by_keyboard(), qPrintable(orca->speech().join(u'|')));
        // Left ends the selection at its start, then each Right says the letter it reaches.
        QVERIFY2(key_and_hear(QStringLiteral("Left"), QStringLiteral("o")),
                 qPrintable(orca->speech().join(u'|')));
        QVERIFY2(key_and_hear(QStringLiteral("Right"), QStringLiteral("n")),
                 qPrintable(orca->speech().join(u'|')));
        QVERIFY2(key_and_hear(QStringLiteral("Right"), QStringLiteral("e")),
                 qPrintable(orca->speech().join(u'|')));
    }

    // A refused size's message is said when it appears, as a message box's text is.
    void refused_font_size_is_heard()
    {
        QVERIFY2(view->choose(2, 1, wait_ms), view->last_error());
        const QString dialog = session->wait_for_window(QStringLiteral("^选择字体大小$"), wait_ms);
        QVERIFY(!dialog.isEmpty() && session->activate(dialog));
        QVERIFY2(orca->wait_for_line(QStringLiteral("选择字体大小 dialog."), wait_ms),
                 qPrintable(orca->speech().join(u'|')));
        // Each key heard before the next: a key that Orca is slow to pass on can otherwise
        // reach the dialog after a later one.
        QVERIFY(session->key(QStringLiteral("ctrl+a")));
        for (const char *letter : {"a", "b", "c"})
            QVERIFY2(key_and_hear(QString::fromLatin1(letter), QString::fromLatin1(letter)),
                     qPrintable(orca->speech().join(u'|')));
        orca->forget_speech();
        QVERIFY(session->key(QStringLiteral("Return")));
        const auto message_heard = [&] {
            const QStringList lines = orca->speech();
            return std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
                return line.contains(QStringLiteral("请输入正整数"));
            });
        };
        QVERIFY2(XSession::wait_until(message_heard, wait_ms, 50),
                 qPrintable(orca->speech().join(u'|')));
        QVERIFY(session->key(QStringLiteral("Escape")));
    }
};

QTEST_MAIN(SpokenEditorE2eTest)
#include "spoken_editor_e2e_test.moc"
