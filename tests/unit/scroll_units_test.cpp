#include "text/buffer/line_chunks.h"
#include "text/buffer/text_buffer.h"
#include "text/layout/scroll_units.h"

#include <QTest>

namespace {

// Keeps a ScrollUnits in step with a buffer, as the editing area does.
struct Fixture
{
    TextBuffer buffer;
    ScrollUnits units;

    Fixture()
    {
        QObject::connect(&buffer, &TextBuffer::edited,
                         [this](const TextEdit &edit) { units.follow(buffer, edit); });
    }

    // Every unit maps to its line and chunk and back, in order, with none left over.
    void verify_against_the_buffer()
    {
        int unit = 0;
        for (int line = 1; line <= buffer.line_count(); ++line) {
            const int chunks = line_chunk_count(buffer.line_text(line).size());
            for (int chunk = 0; chunk < chunks; ++chunk, ++unit) {
                QCOMPARE(units.unit_of(line, chunk), unit);
                QCOMPARE(units.line_of(unit), (std::pair{line, chunk}));
            }
        }
        QCOMPARE(units.count(buffer.line_count()), unit);
    }
};

QString long_line(int chunks)
{
    return QStringLiteral("x").repeated((chunks - 1) * line_chunk_size + 1);
}

}  // namespace

class ScrollUnitsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void follows_edits()
    {
        Fixture f;
        f.verify_against_the_buffer();
        f.buffer.set_text(QStringLiteral("a\n") + long_line(3) + QStringLiteral("\nb\n") +
                          long_line(2) + QStringLiteral("\nc"));
        f.verify_against_the_buffer();
        QCOMPARE(f.units.count(f.buffer.line_count()), 8);

        // Lines before the long ones shift them.
        f.buffer.insert({1, 0}, QStringLiteral("new\nnew\n"));
        f.verify_against_the_buffer();
        // A short line grows long.
        f.buffer.insert({1, 1}, long_line(4));
        f.verify_against_the_buffer();
        // A long line shrinks.
        f.buffer.remove({4, 10}, {4, 2000});
        f.verify_against_the_buffer();
        // Long lines joined and split.
        f.buffer.remove({4, 5}, {6, 5});
        f.verify_against_the_buffer();
        f.buffer.insert({4, 1500}, QStringLiteral("\n\n"));
        f.verify_against_the_buffer();
        // Everything deleted.
        f.buffer.remove({1, 0}, f.buffer.end_of_text());
        f.verify_against_the_buffer();
        QCOMPARE(f.units.count(f.buffer.line_count()), 1);
    }
};

QTEST_APPLESS_MAIN(ScrollUnitsTest)
#include "scroll_units_test.moc"
