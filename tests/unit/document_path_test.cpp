/*
 * Checks path_to_open, which takes a typed path and whether it exists and gives the path to open.
 * Per the rows, .txt is added only when the name is missing and its last part has no dot at all.
 * Dots in folder names do not count, a leading or trailing dot does, and an empty path or one
 * ending in a slash stays as typed.
 */
#include "document/document_path.h"

#include <QTest>

class DocumentPathTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void path_to_open_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("opened");
        // Each row's strings are built from UTF-8 literals, so the Chinese name arrives intact.
        const auto row = [](const char *name, const char *typed, bool exists, const char *opened) {
            QTest::newRow(name) << QString::fromUtf8(typed) << exists << QString::fromUtf8(opened);
        };
        row("existing name without a dot: as typed", "/d/README", true, "/d/README");
        row("missing name without a dot: .txt added", "/d/notes", false, "/d/notes.txt");
        row("missing name with an extension: as typed", "/d/notes.md", false, "/d/notes.md");
        row("existing name with an extension", "/d/a.txt", true, "/d/a.txt");
        row("dot in the folder only", "/d/v1.2/LICENSE", false, "/d/v1.2/LICENSE.txt");
        row("existing name in a dotted folder", "/d/v1.2/LICENSE", true, "/d/v1.2/LICENSE");
        row("leading dot counts as an extension", "/d/.profile", false, "/d/.profile");
        row("trailing dot counts as an extension", "/d/name.", false, "/d/name.");
        row("Chinese name without a dot", "/d/说明", false, "/d/说明.txt");
        row("relative name", "Makefile", false, "Makefile.txt");
        row("folder path", "/d/sub/", false, "/d/sub/");
        row("empty", "", false, "");
    }

    void path_to_open()
    {
        QFETCH(QString, typed);
        QFETCH(bool, exists);
        QFETCH(QString, opened);
        // The free function has the same name as this slot, so it is qualified with ::.
        QCOMPARE(::path_to_open(typed, exists), opened);
    }
};

QTEST_GUILESS_MAIN(DocumentPathTest)
#include "document_path_test.moc"
