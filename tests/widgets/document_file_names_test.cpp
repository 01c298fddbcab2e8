/*
 * Drives the editor's open dialog in a temporary folder of five small files. Each data row types a
 * name into the dialog with FileDialogAnswer, calls open_file and compares the buffer text.
 * Another test polls for the modal dialog with a timer, reads its list view under the first and
 * second file types, and then rejects it. init builds a fresh folder, window and editor for every
 * test, and cleanup drops the editor before the window it was built with.
 */
#include "app/text_editor.h"
#include "file_dialog_answer.h"
#include "support/document_test_support.h"
#include "text/view/text_area.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QListView>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// Names as a user types them into the open dialog, and the files each file type lists:
// README, Makefile or LICENSE open as they are, and "所有文件" shows them.
class DocumentFileNamesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QMainWindow> main_window;
    std::unique_ptr<TextEditor> editor;

    QString path(const QString &name) const { return folder->filePath(name); }
    QString text() const { return editor->text_area->buffer().whole_text(); }

    // The names that the dialog's list shows, once it shows as many as expected (the
    // folder is read in the background) or a few seconds have passed.
    static QStringList names_listed(QFileDialog *dialog, qsizetype expected)
    {
        auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
        QStringList names;
        // Polls at most 5000 ms in 20 ms steps, about 250 passes, rebuilding the list each time;
        // if the list view is not found, the result is an empty list.
        for (int waited = 0; list != nullptr && waited < 5000; waited += 20) {
            names.clear();
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row)
                names.append(list->model()->index(row, 0, root).data().toString());
            if (names.size() == expected)
                break;
            QTest::qWait(20);
        }
        // The sort is case-sensitive, so capitals come first: Makefile, README, README.txt,
        // archive.tar.gz, notes.txt, the order the expected lists use.
        names.sort();
        return names;
    }

private Q_SLOTS:
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        // Each file holds "file " plus its own name, so the buffer text shows which file was
        // loaded; the expected texts end in a newline the files lack.
        for (const char *name : {"README", "README.txt", "Makefile", "notes.txt", "archive.tar.gz"})
            QVERIFY(write_bytes(path(QString::fromLatin1(name)), QByteArray("file ") + name));
        main_window = std::make_unique<QMainWindow>();
        editor = std::make_unique<TextEditor>(main_window.get());
        main_window->resize(600, 400);
        main_window->show();
    }

    void cleanup()
    {
        editor.reset();
        main_window.reset();
        folder.reset();
    }

    void typed_name_opens_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened");
        QTest::newRow("README, beside README.txt: README as typed")
            << QStringLiteral("README") << QStringLiteral("file README\n");
        QTest::newRow("notes.txt as typed")
            << QStringLiteral("notes.txt") << QStringLiteral("file notes.txt\n");
        QTest::newRow("Makefile, no such .txt")
            << QStringLiteral("Makefile") << QStringLiteral("file Makefile\n");
        // No file is called "notes", so the name resolves to notes.txt.
        QTest::newRow("notes, missing: notes.txt")
            << QStringLiteral("notes") << QStringLiteral("file notes.txt\n");
        QTest::newRow("other extension as typed")
            << QStringLiteral("archive.tar.gz") << QStringLiteral("file archive.tar.gz\n");
    }

    void typed_name_opens()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
#ifdef Q_OS_WIN
        // Only rows whose result differs from the typed name are skipped: for "notes", "file
        // notes\n" is not "file notes.txt\n".
        if (opened != QStringLiteral("file ") + typed + u'\n')
            QSKIP("Windows' own dialog adds the .txt there; Qt's, which stands in for it here, "
                  "asks for an existing file");
#endif
        FileDialogAnswer answer(FileDialogAnswer::Typed{folder->path(), typed});
        editor->open_file();
        QCOMPARE(answer.accepted, 1);
        QCOMPARE(text(), opened);
    }

    // A name that names nothing, with or without ".txt", is refused by the dialog.
    void typed_missing_name_opens_nothing()
    {
        // The text set beforehand must survive unchanged, which shows that nothing was loaded over
        // it.
        editor->text_area->set_text(QStringLiteral("kept"));
        FileDialogAnswer answer(FileDialogAnswer::Typed{folder->path(), QStringLiteral("LICENSE")});
        editor->open_file();
        QCOMPARE(answer.accepted, 0);
        QCOMPARE(text(), QStringLiteral("kept\n"));
    }

    void each_file_type_lists_its_files()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows' own dialog lists dotless names under \"*.*\"; Qt's, which stands in "
              "for it here, does not");
#endif
        QStringList text_files;
        QStringList all_files;
        QTimer poll;
        // open_file blocks in the dialog's modal loop, so the timer fires inside it; the timer is
        // stopped first, because the qWait calls in names_listed run events and would otherwise
        // call this lambda again.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            poll.stop();
            dialog->setDirectory(folder->path());
            // Under the first file type only README.txt and notes.txt are listed.
            text_files = names_listed(dialog, 2);
            // The second file type, chosen from the list of types by key.
            auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            if (types != nullptr)
                QTest::keyClick(types, Qt::Key_Down);
            // All five files, the dotless ones included.
            all_files = names_listed(dialog, 5);
            // Rejecting the dialog ends the modal loop, so open_file returns and the comparisons
            // below run.
            dialog->reject();
        });
        poll.start(5);
        editor->open_file();
        QCOMPARE(text_files,
                 (QStringList{QStringLiteral("README.txt"), QStringLiteral("notes.txt")}));
        QCOMPARE(all_files,
                 (QStringList{QStringLiteral("Makefile"), QStringLiteral("README"),
                              QStringLiteral("README.txt"), QStringLiteral("archive.tar.gz"),
                              QStringLiteral("notes.txt")}));
    }
};

QTEST_MAIN(DocumentFileNamesTest)
#include "document_file_names_test.moc"
