// The one-pass search gives the same matches as a simple reference search over the whole
// text, for any text and term. Input: the term's length in the first byte, then term and
// text as UTF-16 code units (lone surrogates included).
#include "text/buffer/text_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

QList<qsizetype> reference_matches(const QString &text, const QString &term)
{
    QList<qsizetype> matches;
    for (qsizetype i = 0; i + term.size() <= text.size();) {
        if (QStringView(text).mid(i, term.size()) == term
            && !(i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())) {
            matches.append(i);
            i += term.size();
        } else {
            ++i;
        }
    }
    return matches;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t term_units = data[0] % 8;
    const size_t units = (size - 1) / 2;
    if (term_units == 0 || term_units > units)
        return 0;
    QString all(qsizetype(units), Qt::Uninitialized);
    std::memcpy(all.data(), data + 1, units * 2);
    // A small alphabet makes matches and line ends likely.
    for (QChar &c : all)
        c = c.unicode() % 5 == 0 ? QChar(u'\n') : (c.isSurrogate() ? c : QChar(u'a' + c.unicode() % 3));
    const QString term = all.left(qsizetype(term_units));
    const QString text = all.mid(qsizetype(term_units));

    TextBuffer buffer;
    buffer.set_text(text);
    const QString whole = buffer.whole_text();
    if (whole != text + QLatin1Char('\n'))
        std::abort();
    QList<TextPosition> expected;
    for (qsizetype offset : reference_matches(whole, term)) {
        // Convert the UTF-16 offset to a position by counting code points.
        const qint64 code_points = QStringView(whole).left(offset).toUcs4().size();
        expected.append(buffer.advanced({1, 0}, code_points));
    }
    if (buffer.find_all(term) != expected)
        std::abort();
    return 0;
}
