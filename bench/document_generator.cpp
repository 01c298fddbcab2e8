/*
 * Builds the benchmark documents from a seeded QRandomGenerator, so every run produces the same
 * bytes. mixed_line draws the shape and words of one line. joined_mixed_lines appends such lines
 * until the size is reached, and the two public builders differ only in seed and separator.
 * short_lines_document counts lines and draws nothing at random.
 */
#include "document_generator.h"

#include <QRandomGenerator>

namespace {

const char *const ascii_words[] = {"the",   "editor", "keeps", "every", "byte", "of",
                                   "a",     "file",   "while", "it",    "opens", "saves",
                                   "log",   "line",   "value", "=",     "42;"};
const char *const chinese_words[] = {"文本", "编辑器", "保存", "打开", "查找", "字体",
                                     "中文", "数据",   "日志", "文件", "，",   "。"};

QByteArray mixed_line(QRandomGenerator &random)
{
    QByteArray line;
    // One draw in ten picks the line's shape: 0 is blank, 1 is white space only, 2 and 3 are
    // indented by 1 to 8 spaces, and the rest are unindented. The first two shapes return before
    // any word is drawn.
    switch (random.bounded(10)) {
    case 0:
        return line;  // blank
    case 1:
        return " \t  \xe3\x80\x80";  // white space only, an ideographic space among it
    case 2:
    case 3:
        line = QByteArray(random.bounded(1, 9), ' ');  // indented
        break;
    default:
        break;
    }
    const int words = random.bounded(10, 34);
    for (int w = 0; w < words; ++w) {
        if (w > 0)
            line += ' ';
        // The draws happen in this order, so changing any one of them changes every later line of
        // a seeded document. A word is Chinese one time in three and otherwise "needle" two times
        // in 25, which is 4/75 a word. With 10 to 33 words on 8 lines in 10, that comes to about
        // 0.92 needles a line.
        if (random.bounded(3) == 0)
            line += chinese_words[random.bounded(12)];
        else if (random.bounded(25) < 2)
            line += "needle";
        else
            line += ascii_words[random.bounded(17)];
    }
    return line;
}

}  // namespace

namespace {

// Mixed lines joined by separator until the text reaches about target_bytes.
QByteArray joined_mixed_lines(qint64 target_bytes, quint32 seed, char separator)
{
    QRandomGenerator random(seed);
    QByteArray document;
    document.reserve(target_bytes + 256);
    // The loop stops as soon as the size reaches target_bytes. The text therefore ends with the
    // separator and can pass the target by up to one line.
    while (document.size() < target_bytes) {
        document += mixed_line(random);
        document += separator;
    }
    return document;
}

}  // namespace

QByteArray mixed_document(qint64 target_bytes)
{
    return joined_mixed_lines(target_bytes, 7, '\n');
}

QByteArray single_line_document(qint64 target_bytes)
{
    return joined_mixed_lines(target_bytes, 11, ' ');
}

QByteArray short_lines_document(int line_count)
{
    QByteArray document;
    // Each line is "ab ", 1 to 3 digits and a line feed, which is 5 to 7 bytes, so 8 bytes a line
    // reserves enough. For example, i = 1234 gives "ab 234".
    document.reserve(qsizetype(line_count) * 8);
    for (int i = 0; i < line_count; ++i) {
        document += "ab ";
        document += QByteArray::number(i % 1000);
        document += '\n';
    }
    return document;
}
