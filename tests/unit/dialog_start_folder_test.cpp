/*
 * Checks how dialog_start_folder picks the folder a file dialog opens in. It keeps the working
 * folder unless that folder is the program's own and a documents folder is known; then it picks
 * the documents folder. Each row gives the three folders, whether names are compared without case
 * as on Windows, and the expected start. The test turns that flag into the Qt::CaseSensitivity
 * passed to the call.
 */
#include "document/dialog_start_folder.h"

#include <QTest>

class DialogStartFolderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void start_folder_data()
    {
        QTest::addColumn<QString>("working");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("documents");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<QString>("start");
        // Builds one data row from UTF-8 literals, so the non-ASCII folder names reach QString
        // intact.
        const auto row = [](const char *name, const char *working, const char *program,
                            const char *documents, bool windows, const char *start) {
            QTest::newRow(name) << QString::fromUtf8(working) << QString::fromUtf8(program)
                                << QString::fromUtf8(documents) << windows
                                << QString::fromUtf8(start);
        };
        const char *app = "C:/Users/李/AppData/Local/Programs/TextEditor";
        const char *docs = "C:/Users/李/Documents";
        row("started in its own folder", app, app, docs, true, docs);
        row("started elsewhere", "C:/Users/李/notes", app, docs, true, "C:/Users/李/notes");
        // The same folder in other letter case counts as the program's folder only when case is
        // ignored; the Linux row after it keeps the working folder because there case matters.
        row("other case on Windows", "c:/users/李/appdata/local/programs/texteditor", app, docs,
            true, docs);
        row("other case on Linux is another folder", "/opt/Editor", "/opt/editor",
            "/home/li/Documents", false, "/opt/Editor");
        // A trailing separator on either folder, or a "." step, still counts as the program's
        // folder, so these rows open in the documents folder.
        row("trailing separator on the working folder",
            "C:/Users/李/AppData/Local/Programs/TextEditor/", app, docs, true, docs);
        row("trailing separator on the program's folder", app,
            "C:/Users/李/AppData/Local/Programs/TextEditor/", docs, true, docs);
        row("a dot step", "C:/Users/李/AppData/Local/Programs/./TextEditor", app, docs, true, docs);
        // Only the program's folder itself counts: a subfolder, the folder above or a name that
        // merely starts the same keeps the working folder.
        row("a subfolder of the program's", "C:/Users/李/AppData/Local/Programs/TextEditor/styles",
            app, docs, true, "C:/Users/李/AppData/Local/Programs/TextEditor/styles");
        row("the folder above the program's", "C:/Users/李/AppData/Local/Programs", app, docs, true,
            "C:/Users/李/AppData/Local/Programs");
        row("a longer name with the same start", "C:/Users/李/AppData/Local/Programs/TextEditor2",
            app, docs, true, "C:/Users/李/AppData/Local/Programs/TextEditor2");
        // An empty documents folder or an empty program folder leaves the working folder as the
        // start.
        row("no documents folder", app, app, "", true, app);
        row("program's folder unknown", app, "", docs, true, app);
        row("drive root", "C:/", "C:/", docs, true, docs);
        row("Linux, started in its own folder", "/opt/editor", "/opt/editor", "/home/li/Documents",
            false, "/home/li/Documents");
    }

    void start_folder()
    {
        QFETCH(QString, working);
        QFETCH(QString, program);
        QFETCH(QString, documents);
        QFETCH(bool, windows);
        QFETCH(QString, start);
        QCOMPARE(dialog_start_folder(working, program, documents,
                                     windows ? Qt::CaseInsensitive : Qt::CaseSensitive),
                 start);
    }
};

QTEST_GUILESS_MAIN(DialogStartFolderTest)
#include "dialog_start_folder_test.moc"
