#include "app/text_editor.h"
#include "cups_pdf_printer.h"
#include "support/document_test_support.h"
#include "support/editor_fixture.h"
#include "support/failure_box_answer.h"
#include "support/text_position_testing.h"
#include "text/view/text_area.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Prints through a CUPS server of the test's own, with a PDF printer as its default
// destination; the jobs' PDFs land where cups-pdf puts them for the user who printed.
class DocumentPrintTest : public QObject, private EditorFixture
{
    Q_OBJECT

private:
    CupsPdfPrinter printer;
    std::unique_ptr<QTemporaryDir> temporary_folder;
    QStringList pdfs_made;

    QStringList print_files() const
    {
        return QDir(temporary_folder->path())
            .entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden, QDir::Name);
    }

    // The PDF that cups-pdf made from a print file: the job's title is the name of the PDF
    // drawn beside the print file, which starts with the print file's name.
    static QString pdf_of(const QString &print_file)
    {
        return CupsPdfPrinter::pdf_titled(QFileInfo(print_file).completeBaseName() + u'-');
    }

    int completed_jobs() const { return printer.completed_jobs(); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString unavailable = CupsPdfPrinter::unavailable();
        if (!unavailable.isEmpty())
            QSKIP(qPrintable(unavailable));
        QVERIFY(printer.start());
    }

    void cleanupTestCase()
    {
        printer.stop();
        for (const QString &pdf : std::as_const(pdfs_made))
            QFile::remove(pdf);
    }

    void init()
    {
        temporary_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(temporary_folder->isValid());
        // The print file goes to the system's temporary folder; here, one of our own.
        qputenv("TMPDIR", QFile::encodeName(temporary_folder->path()));
        QVERIFY(open_editor(Shown::shown));
    }

    void cleanup()
    {
        close_editor();
        qunsetenv("TMPDIR");
        temporary_folder.reset();
    }

    void two_prints_make_two_files_and_two_pdfs()
    {
        const int jobs_before = completed_jobs();
        editor->text_area->set_text(QStringLiteral("第一页\nsecond line"));
        editor->text_area->set_cursor_position({1, 2});
        editor->print_file();
        QCOMPARE(print_files().size(), 1);
        const QString first = print_files().first();
        QCOMPARE(editor->text_area->buffer().whole_text(), QStringLiteral("第一页\nsecond line\n"));
        QCOMPARE(editor->text_area->cursor_position(), (TextPosition{1, 2}));

        editor->text_area->set_text(QString());
        editor->print_file();
        QCOMPARE(print_files().size(), 2);
        QStringList second_list = print_files();
        second_list.removeOne(first);
        const QString second = second_list.first();

        // Later edits do not reach an earlier print file.
        QCOMPARE(read_bytes(temporary_folder->filePath(first)),
                 QByteArray("\xE7\xAC\xAC\xE4\xB8\x80\xE9\xA1\xB5\nsecond line"));
        QCOMPARE(read_bytes(temporary_folder->filePath(second)), QByteArray());
        QCOMPARE(editor->text_area->buffer().whole_text(), QStringLiteral("\n"));

        QTRY_COMPARE_WITH_TIMEOUT(completed_jobs(), jobs_before + 2, 90000);
        for (const QString &print_file : {first, second}) {
            QTRY_VERIFY_WITH_TIMEOUT(!pdf_of(print_file).isEmpty(), 10000);
            pdfs_made.append(pdf_of(print_file));
            QVERIFY(read_bytes(pdf_of(print_file)).startsWith("%PDF"));
            QVERIFY(QFileInfo::exists(temporary_folder->filePath(print_file)));
        }
    }

    // The print system's text filter draws CJK characters as empty boxes; what reaches the
    // printer must draw each of them from a font that has it.
    void chinese_prints_as_chinese()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("poppler's pdftoppm and pdftotext are not installed");
        const int jobs_before = completed_jobs();
        const QStringList words = {QStringLiteral("中文打印"), QStringLiteral("汉字與標點。"),
                                   QStringLiteral("mixed中English")};
        editor->text_area->set_text(words.join(u'\n'));
        editor->print_file();
        QCOMPARE(print_files().size(), 1);
        const QString print_file = print_files().first();
        const QStringList handed_over =
            QDir(temporary_folder->path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(handed_over.size(), 1);
        const QString drawn = temporary_folder->filePath(handed_over.first());

        // What went to the print system holds the words as characters (poppler reads 文 as
        // the Kangxi radical that shares its glyph, hence the compatibility form).
        const std::optional<QString> text = printed_pdf::text(drawn);
        QVERIFY(text);
        const QString read = text->normalized(QString::NormalizationForm_KC);
        for (const QString &word : words)
            QVERIFY2(read.contains(word), qPrintable(read));
        const QRect box = printed_pdf::word_box(drawn, words.first());
        QVERIFY(!box.isEmpty());

        // The printed page carries the same ink where the first word stands.
        QTRY_COMPARE_WITH_TIMEOUT(completed_jobs(), jobs_before + 1, 90000);
        QTRY_VERIFY_WITH_TIMEOUT(!pdf_of(print_file).isEmpty(), 10000);
        const QString printed = pdf_of(print_file);
        pdfs_made.append(printed);
        const QImage drawn_page =
            printed_pdf::first_page(drawn, temporary_folder->filePath(QStringLiteral("drawn")));
        const QImage printed_page =
            printed_pdf::first_page(printed, temporary_folder->filePath(QStringLiteral("printed")));
        const int ink = printed_pdf::dark_pixels(drawn_page, box);
        // Four CJK glyphs cover much of their box, and the printed page shows the same shapes.
        QVERIFY2(ink * 8 > box.width() * box.height(), qPrintable(QString::number(ink)));
        const double alike = printed_pdf::likeness(drawn_page, printed_page, box);
        QVERIFY2(alike > 0.8, qPrintable(QString::number(alike)));
    }

    void lp_gets_the_file_after_the_end_of_its_options()
    {
        // A stand-in lp that records its arguments, one per line.
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString lp = bin.filePath(QStringLiteral("lp"));
        QVERIFY(write_bytes(lp, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n"));
        QVERIFY(QFile::setPermissions(lp, QFile::ReadOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()));
        editor->print_file();
        qputenv("PATH", path);

        QCOMPARE(print_files().size(), 1);
        // The PDF drawn beside the print file goes to lp, after "--".
        const QStringList pdfs =
            QDir(temporary_folder->path()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        QCOMPARE(pdfs.size(), 1);
        QVERIFY(pdfs.first().startsWith(QFileInfo(print_files().first()).completeBaseName()));
        const QByteArray expected =
            "--\n" + QFile::encodeName(temporary_folder->filePath(pdfs.first())) + '\n';
        QTRY_COMPARE_WITH_TIMEOUT(read_bytes(lp + QStringLiteral(".args")), expected, 10000);
        QVERIFY(read_bytes(temporary_folder->filePath(pdfs.first())).startsWith("%PDF"));
    }

    void refused_print_says_why_and_leaves_no_file_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("message");
        QTest::newRow("no lp") << QStringLiteral("no lp")
                               << QStringLiteral("无法打印：没有可以打印文本文件的程序。");
        // lp's refusal arrives once it has ended, with its own words beside ours. The server
        // stays stopped: this comes last.
        QTest::newRow("print server stopped")
            << QStringLiteral("server stopped")
            << QStringLiteral("无法打印：打印系统拒绝了打印请求（");
    }

    // The message names no temporary file (the user never chose one), and neither the print
    // file nor its PDF stays behind: nothing will read them.
    void refused_print_says_why_and_leaves_no_file()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, message);
        QTemporaryDir empty_bin;
        const QByteArray path = qgetenv("PATH");
        if (refusal == QStringLiteral("no lp"))
            qputenv("PATH", QFile::encodeName(empty_bin.path()));
        else
            printer.stop();
        FailureBoxAnswer boxes;
        editor->text_area->set_text(QStringLiteral("unprinted"));
        editor->print_file();
        qputenv("PATH", path);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.shown.size(), 1, 30000);
        QCOMPARE(
            failure_box_mismatch(boxes.shown, main_window.get(), QStringLiteral("打印"), message),
            QString());
        QVERIFY2(boxes.shown.first().text.startsWith(message),
                 qPrintable(boxes.shown.first().text));
        QCOMPARE(QDir(temporary_folder->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList());
        QCOMPARE(editor->text_area->buffer().whole_text(), QStringLiteral("unprinted\n"));
    }
};

QTEST_MAIN(DocumentPrintTest)
#include "document_print_test.moc"
