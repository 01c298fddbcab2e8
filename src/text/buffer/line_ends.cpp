/*
 * Each function looks only at whether the line's last unit is a CR and treats that CR as half of a
 * CR LF line end; pasted_line_ends instead turns every CR LF pair in the text into a line feed.
 */
#include "text/buffer/line_ends.h"

#include "text/buffer/text_buffer.h"

bool ends_with_cr_lf(const TextBuffer &buffer, int line)
{
    return buffer.line_text(line).endsWith(QLatin1Char('\r'));
}

QStringView text_before_line_end(const TextBuffer &buffer, int line)
{
    const QString &text = buffer.line_text(line);
    return QStringView(text).first(text.size() - (ends_with_cr_lf(buffer, line) ? 1 : 0));
}

int line_end_column(const TextBuffer &buffer, int line)
{
    return buffer.line_length(line) - (ends_with_cr_lf(buffer, line) ? 1 : 0);
}

QString line_break_for(const TextBuffer &buffer, int line)
{
    return ends_with_cr_lf(buffer, line) ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

QString pasted_line_ends(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
