#include "platform/print_pdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTextOption>

namespace {

constexpr int print_font_size = 10;

void draw_text(const QString &text, QIODevice *pdf)
{
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // The document adds margins of its own when it lays out the pages.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("文本编辑器"));

    // A fixed-pitch font, as a printed text file looks; characters that it lacks, Chinese
    // among them, come from the installed fonts that have them.
    QFont font(QStringLiteral("monospace"), print_font_size);
    font.setStyleHint(QFont::TypeWriter);
    QTextDocument document;
    document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setPlainText(text);
    document.print(&writer);
}

}  // namespace

std::optional<QString> write_print_pdf(const QString &text_path)
{
    QFile text_file(text_path);
    if (!text_file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(text_file.readAll());
    if (text_file.error() != QFileDevice::NoError)
        return std::nullopt;

    const QFileInfo text_info(text_path);
    QTemporaryFile pdf(
        text_info.dir().filePath(text_info.completeBaseName() + QStringLiteral("-XXXXXX.pdf")));
    if (!pdf.open())
        return std::nullopt;
    draw_text(text, &pdf);
    if (!pdf.flush() || pdf.error() != QFileDevice::NoError || pdf.size() == 0)
        return std::nullopt;
    pdf.setAutoRemove(false);
    return pdf.fileName();
}
