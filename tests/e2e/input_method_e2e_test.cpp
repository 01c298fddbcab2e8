#include "support/pinyin_input_method.h"
#include "support/x_session.h"

#include <QTest>

#include <memory>

// Chinese typed with a real pinyin input method (ibus with libpinyin): the committed text,
// and the candidate window, which must show at the caret wherever it has gone.
class InputMethodE2eTest : public QObject
{
    Q_OBJECT

private:
    static constexpr int inner_height = 680;
    static constexpr int wait_ms = 30000;

    std::unique_ptr<XSession> session;
    std::unique_ptr<PinyinInputMethod> input_method;
    QString window;
    int inner_top = 0;

    // The candidate window once it shows for the pinyin just typed and has stopped moving
    // (it follows the preedit text as the input method turns the letters into characters).
    QRect candidates_for(const QString &pinyin)
    {
        if (!session->type_text(pinyin))
            return {};
        QRect shown;
        int same = 0;
        XSession::wait_until(
            [&] {
                const QRect now = input_method->candidate_window();
                same = !now.isEmpty() && now == shown ? same + 1 : 0;
                shown = now;
                return same == 3;
            },
            wait_ms, 150);
        return same == 3 ? shown : QRect();
    }

    // Space takes the first candidate; done once the candidate window has gone.
    bool choose_first_candidate()
    {
        return session->key(QStringLiteral("space")) &&
               XSession::wait_until([&] { return input_method->candidate_window().isEmpty(); },
                                    wait_ms, 100);
    }

    // The whole text, through select-all and the clipboard.
    QString whole_text()
    {
        session->key(QStringLiteral("ctrl+a"));
        session->key(QStringLiteral("ctrl+c"));
        return session->clipboard_text(wait_ms);
    }

private Q_SLOTS:
    void init()
    {
        session = std::make_unique<XSession>();
        QVERIFY2(session->start(XSession::with_window_manager), session->last_error());
        input_method = std::make_unique<PinyinInputMethod>(*session);
        QVERIFY2(input_method->start(wait_ms), input_method->last_error());
        QVERIFY2(session->start_editor(), session->last_error());
        window = session->wait_for_window(QStringLiteral("^文本编辑器$"), wait_ms);
        QVERIFY2(!window.isEmpty(), session->last_error());
        QVERIFY2(session->activate(window), session->last_error());
        QImage image;
        QVERIFY(XSession::wait_until(
            [&] {
                image = session->grab_window(window);
                return image.height() > inner_height &&
                       same_colour(image.pixel(6, image.height() - 7), "#d0d0d0");
            },
            wait_ms, 100));
        inner_top = image.height() - inner_height;
        // The click gives the editing area the keyboard focus, and with it the input method.
        QVERIFY(session->click(window, {400, inner_top + 300}));
        QVERIFY2(input_method->switch_to_pinyin(wait_ms), input_method->last_error());
    }

    void cleanup()
    {
        input_method.reset();
        session.reset();
    }

    void typed_pinyin_commits_its_characters()
    {
        QVERIFY2(!candidates_for(QStringLiteral("nihao")).isEmpty(), "no candidate window");
        QVERIFY(choose_first_candidate());
        QVERIFY(!candidates_for(QStringLiteral("bianji")).isEmpty());
        QVERIFY(choose_first_candidate());
        QCOMPARE(whole_text(), QStringLiteral("你好编辑"));
    }

    // The candidate window stands just below the caret: it moves down with the caret to
    // the fourth line, and after a click it goes to the clicked place. The click itself
    // keeps what was being composed where it was typed.
    void candidate_window_follows_the_caret()
    {
        const QRect first_line = candidates_for(QStringLiteral("nihao"));
        QVERIFY2(!first_line.isEmpty(), "no candidate window");
        QVERIFY(choose_first_candidate());
        for (int line = 2; line <= 4; ++line)
            QVERIFY(session->key(QStringLiteral("Return")));

        const QRect fourth_line = candidates_for(QStringLiteral("nihao"));
        QVERIFY2(!fourth_line.isEmpty(), "no candidate window on the fourth line");
        // Three rows of an 18-point font lower.
        QVERIFY2(
            fourth_line.top() - first_line.top() >= 60,
            qPrintable(
                QStringLiteral("from y %1 to %2").arg(first_line.top()).arg(fourth_line.top())));
        QVERIFY(choose_first_candidate());

        QVERIFY(!candidates_for(QStringLiteral("women")).isEmpty());
        // Right of the first line's text: the caret goes to that line's end.
        QVERIFY(session->click(window, {700, inner_top + 11 + 10}));
        QVERIFY(XSession::wait_until([&] { return input_method->candidate_window().isEmpty(); },
                                     wait_ms, 100));
        const QRect after_click = candidates_for(QStringLiteral("women"));
        QVERIFY2(!after_click.isEmpty(), "no candidate window after the click");
        QVERIFY2(qAbs(after_click.top() - first_line.top()) <= 2,
                 qPrintable(QStringLiteral("at y %1, the first line's at %2")
                                .arg(after_click.top())
                                .arg(first_line.top())));
        QVERIFY(after_click.left() > first_line.left());
        QVERIFY(choose_first_candidate());

        QCOMPARE(whole_text(), QStringLiteral("你好我们\n\n\n你好我们"));
    }
};

QTEST_GUILESS_MAIN(InputMethodE2eTest)
#include "input_method_e2e_test.moc"
