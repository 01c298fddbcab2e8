#include "text/text_area.h"
#include "support/text_position_testing.h"

#include <QAccessible>
#include <QTest>

#include <memory>

class TextAreaAccessibilityTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TextArea> area;

    QAccessibleTextInterface *text_interface()
    {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(area.get());
        return accessible ? accessible->textInterface() : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        area = std::make_unique<TextArea>();
        area->resize(300, 200);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area.get()));
        area->set_text(QStringLiteral("first\n\U0001F600 second"));
    }
    void cleanup() { area.reset(); }

    void describes_an_editable_multi_line_text()
    {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(area.get());
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QVERIFY(accessible->state().editable);
        QVERIFY(accessible->state().multiLine);
        QVERIFY(accessible->editableTextInterface());
        QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("first\n\U0001F600 second"));
    }

    void reads_text_and_caret_in_utf16_offsets()
    {
        QAccessibleTextInterface *text = text_interface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 15);
        QCOMPARE(text->text(0, 5), QStringLiteral("first"));
        QCOMPARE(text->text(6, 9), QStringLiteral("\U0001F600 "));
        // The caret after the astral character: line 2, column 1.
        area->set_cursor_position({2, 1});
        QCOMPARE(text->cursorPosition(), 8);
        text->setCursorPosition(3);
        QCOMPARE(area->cursor_position(), (TextPosition{1, 3}));
    }

    void reads_and_sets_the_selection()
    {
        QAccessibleTextInterface *text = text_interface();
        area->add_selection({1, 1}, {1, 3});
        area->add_selection({2, 3}, {2, 5});
        QCOMPARE(text->selectionCount(), 2);
        int start = -1;
        int end = -1;
        text->selection(1, &start, &end);
        QCOMPARE(start, 10);
        QCOMPARE(end, 12);
        text->removeSelection(0);
        text->addSelection(0, 2);
        QCOMPARE(area->selected_text(), QStringLiteral("fi\nec"));
    }

    void edits_through_the_editable_interface()
    {
        QAccessibleEditableTextInterface *edit =
            QAccessible::queryAccessibleInterface(area.get())->editableTextInterface();
        edit->insertText(5, QStringLiteral("!"));
        edit->deleteText(0, 1);
        edit->replaceText(0, 4, QStringLiteral("F"));
        QCOMPARE(text_interface()->text(0, text_interface()->characterCount()),
                 QStringLiteral("F!\n\U0001F600 second"));
    }
};

QTEST_MAIN(TextAreaAccessibilityTest)
#include "text_area_accessibility_test.moc"
