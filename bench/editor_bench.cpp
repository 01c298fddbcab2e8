// Benchmarks of the real TextEditor on large documents, each beside the straightforward
// way of doing the same with the toolkit's own QPlainTextEdit. Usage:
//   editor_bench [--quick] [--only part-of-a-title] [--no-baselines] [--out folder]
// The results go to folder/results.md and folder/results.json (default bench/results).
#include "app/text_editor.h"
#include "benchmark_run.h"
#include "document/document_file.h"
#include "document/document_format.h"
#include "document/document_loading.h"
#include "document/utf8_decoder.h"
#include "document_generator.h"
#include "idle_watch.h"
#include "process_probes.h"
#include "selection/trimmed_line_ranges.h"
#include "text/buffer/line_chunks.h"
#include "text/view/text_area.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <cstdio>

namespace {

// Command-line choices for one benchmark run. main fills them in, and run_benchmarks and the
// measure functions read them.
struct Settings
{
    bool quick = false;
    QString only;  // run only the documents whose title contains this
    // When false, measure_baselines is skipped, so only the memory row keeps a baseline and the
    // other rows show dashes for baseline and ratio.
    bool baselines = true;
    int runs = 5;           // runs of each of our operations
    int baseline_runs = 3;  // runs of each cheap baseline operation
    // measure_ours caps this at the number of matches found and raises it to at least 1.
    int steps = 1000;       // find_next / find_previous steps measured
};

// A document of the run, with the targets that apply to it.
struct DocumentCase
{
    QString title;
    QByteArray bytes;
    // Typed into our find window, and also given to the baseline's case-sensitive
    // QTextDocument::find.
    QString term;
    // Target texts keyed by exact figure name. target() shows a dash for any name that is not
    // here.
    QHash<QString, QString> targets;
    bool full_baselines = true;  // the slow baselines (find loop, ExtraSelections)
    bool long_line = false;      // its first line is long: typing deep in it is measured
};

// repaint() paints at once instead of queuing an update, so the paint falls inside the timed call.
void paint_now(QWidget *viewport)
{
    viewport->repaint();
}

// Loads the file straight into the text area with no dialog. measure_ours calls new_file() before
// each timed load.
void open_document(TextEditor &editor, const QString &path)
{
    load_document(*editor.text_area, path);
}

// Owns a shown main window holding a TextEditor for one document's measurements. Members are
// destroyed in reverse order of declaration, so editor_ goes before master_.
class EditorRun
{
public:
    EditorRun()
    {
        editor_ = std::make_unique<TextEditor>(&master_);
        master_.show();
        // Pending show events are handled here, before any timing starts.
        QApplication::processEvents();
    }
    TextEditor &editor() { return *editor_; }
    QWidget *viewport() { return editor_->text_area->viewport(); }

private:
    QMainWindow master_;
    std::unique_ptr<TextEditor> editor_;
};

QString target(const DocumentCase &document, const QString &name)
{
    return document.targets.value(name, QStringLiteral("–"));
}

// Installed as the update handler while platform accessibility is active, so events are raised but
// go nowhere.
void ignore_accessibility_event(QAccessibleEvent *)
{
}

// What a screen reader costs: text queries near the end of the text, beside the toolkit's
// default implementation of the same query (which copies the whole text), and the
// commands with their accessibility events going out to a listener that does nothing.
void measure_screen_reader(const Settings &settings, TextEditor &editor, QList<Figure> &figures,
                           QHash<QString, double> &ours)
{
    QAccessibleTextInterface *text =
        QAccessible::queryAccessibleInterface(editor.text_area)->textInterface();
    // This is five characters before the end, or 0 for a shorter text. In a text of 1,000
    // characters, the queries ask about offset 995.
    const int near_end = std::max(0, text->characterCount() - 5);
    int start = 0;
    int end = 0;
    const auto query = [&](QAccessible::TextBoundaryType type, bool toolkit_default) {
        // The qualified call skips virtual dispatch and runs the toolkit's own textAtOffset on the
        // same interface object.
        const QString found = toolkit_default
                                  ? text->QAccessibleTextInterface::textAtOffset(near_end, type,
                                                                                 &start, &end)
                                  : text->textAtOffset(near_end, type, &start, &end);
        // Only the cost of producing the string is wanted, and the text is discarded.
        Q_UNUSED(found);
    };
    for (const auto &[name, type] :
         {std::pair{QStringLiteral("screen reader: word near the end"), QAccessible::WordBoundary},
          std::pair{QStringLiteral("screen reader: line near the end"),
                    QAccessible::LineBoundary}}) {
        // Ours runs four times the configured count. The toolkit default gets only baseline_runs,
        // since each of its calls is the expensive one.
        const double value = median_ms(settings.runs * 4, [&] { query(type, false); });
        const double toolkit =
            median_ms(settings.baseline_runs, [&] { query(type, true); });
        ours.insert(name, value);
        // These rows have no entry in any targets table, so their target is a dash.
        figures.append({name, value, toolkit, QStringLiteral("–")});
    }

    // The buffer counts line starts lazily: an edit at the top makes the next query near the
    // end count every line again.
    const QString after_edit = QStringLiteral("screen reader: line near the end, after an edit at the top");
    const double recount = median_ms(settings.runs, [&] { query(QAccessible::LineBoundary, false); },
                                     [&] { editor.text_area->insert_text({1, 0}, QStringLiteral("x")); });
    ours.insert(after_edit, recount);
    figures.append({after_edit, recount, std::nullopt, QStringLiteral("–")});

    // When the platform integration offers no accessibility, the keystroke and select_all rows are
    // left out.
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    if (!platform)
        return;
    // The handler is installed first and then accessibility is activated, and the reverse happens
    // afterwards. Events raised while it is active reach only the no-op handler, and later
    // measurements run with accessibility off.
    QAccessible::installUpdateHandler(&ignore_accessibility_event);
    platform->setActive(true);
    const double keystroke = median_ms(settings.runs * 4, [&] {
        QTest::keyClick(editor.text_area, Qt::Key_X);
    });
    // The untimed prepare clears the selection, so each run selects the whole text from nothing.
    const double select_all = median_ms(settings.runs, [&] { editor.select_all(); },
                                        [&] { editor.text_area->clear_selection(); });
    platform->setActive(false);
    QAccessible::installUpdateHandler(nullptr);
    for (const auto &[name, value] :
         {std::pair{QStringLiteral("screen reader: keystroke with its events"), keystroke},
          std::pair{QStringLiteral("screen reader: select_all with its event"), select_all}}) {
        ours.insert(name, value);
        figures.append({name, value, std::nullopt, QStringLiteral("–")});
    }
}

// Times our editor on one document, and the order matters. Find sets up the matches the steps walk
// through, select_all leaves the selection that copy uses, and the keystrokes edit the text that
// the screen-reader queries and the scroll see. Every figure goes into figures with its target and
// into ours by name, so baselines can be joined to it later.
void measure_ours(const Settings &settings, const DocumentCase &document, const QString &path,
                  QList<Figure> &figures, QHash<QString, double> &ours)
{
    EditorRun run;
    TextEditor &editor = run.editor();
    auto record = [&](const QString &name, double value) {
        ours.insert(name, value);
        figures.append({name, value, std::nullopt, target(document, name)});
    };

    // Decoding alone, 16 bytes at a time where the processor can, beside the plain loop.
    const QByteArray bytes = read_document_file(path).value_or(QByteArray());
    record(QStringLiteral("decode the bytes"),
           median_ms(settings.runs, [&] { decode_document(bytes); }));
    // Block decoding is off only for the plain-loop figure. It is switched back on before the open
    // figures are taken.
    Utf8Decoder::set_block_decoding(false);
    record(QStringLiteral("decode the bytes, plain loop"),
           median_ms(settings.runs, [&] { decode_document(bytes); }));
    Utf8Decoder::set_block_decoding(true);
    // Bytes divided by a thousand, then by milliseconds, give megabytes of 10^6 bytes a second:
    // 20,000,000 bytes in 40 ms print 500 MB/s.
    std::printf("  decoding: %.0f MB/s, plain loop %.0f MB/s\n",
                bytes.size() / 1e3 / ours.value(QStringLiteral("decode the bytes")),
                bytes.size() / 1e3 / ours.value(QStringLiteral("decode the bytes, plain loop")));

    // new_file() runs untimed before each run, so every load starts from an empty editor. The
    // comma operator loads and then paints, both inside the timer.
    record(QStringLiteral("open to first paint"),
           median_ms(settings.runs, [&] { open_document(editor, path), paint_now(run.viewport()); },
                     [&] { editor.new_file(); }));

    // Opens the find window and types the term into its entry. Only execute_find is timed.
    editor.find_text();
    editor.find_window().entry()->setText(document.term);
    record(QStringLiteral("find all matches"),
           median_ms(settings.runs, [&] { editor.execute_find(); }));
    std::printf("  %d lines, %lld matches of \"%s\"\n", editor.text_area->buffer().line_count(),
                qlonglong(editor.find_state().matches.size()), qPrintable(document.term));
    // Steps are the configured count capped by the match count and at least 1: 1000 over 20,000
    // matches stays 1000, 300 matches give 300, and no match gives 1. Each median below is divided
    // by steps to give the cost of one step.
    const int steps =
        std::max<int>(1, std::min<qsizetype>(settings.steps, editor.find_state().matches.size()));
    record(QStringLiteral("find_next, one step"), median_ms(settings.runs, [&] {
               for (int i = 0; i < steps; ++i)
                   editor.find_next();
           }) / steps);
    record(QStringLiteral("find_previous, one step"), median_ms(settings.runs, [&] {
               for (int i = 0; i < steps; ++i)
                   editor.find_previous();
           }) / steps);
    // The same loop with a synchronous paint after each step, set beside the baseline's find with
    // setTextCursor and paint.
    record(QStringLiteral("find_next with its repaint"), median_ms(settings.runs, [&] {
               for (int i = 0; i < steps; ++i)
                   editor.find_next(), paint_now(run.viewport());
           }) / steps);

    record(QStringLiteral("select_all and paint"),
           median_ms(settings.runs, [&] { editor.select_all(), paint_now(run.viewport()); }));
    // Copies the whole-text selection that select_all left in place.
    record(QStringLiteral("copy the selection"),
           median_ms(settings.runs, [&] { editor.copy(); }));

    // The temporary folder, and the file saved into it, are removed when this function returns.
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("saved.txt"));
    // Each run encodes the buffer with LF endings again, so the figure covers encoding as well as
    // writing.
    record(QStringLiteral("save (encode and write)"), median_ms(settings.runs, [&] {
               write_document_file(saved,
                                   encode_document(editor.text_area->buffer(), LineEnding::lf));
           }));

    // Clearing the selection left by select_all puts the keystrokes at a plain caret, which is
    // then scrolled into view so each repaint draws it.
    editor.text_area->clear_selection();
    const int middle = std::max(1, editor.text_area->buffer().line_count() / 2);
    editor.text_area->set_cursor_position({middle, 3});
    editor.text_area->ensure_visible({middle, 3});
    record(QStringLiteral("keystroke and repaint"), median_ms(settings.runs * 4, [&] {
               QTest::keyClick(editor.text_area, Qt::Key_X);
               paint_now(run.viewport());
           }));

    // Deep in a long line, the rows before the caret are laid out from the start of its
    // segment when the view first goes there; later keystrokes lay out only the chunks
    // that an edit can move.
    const qsizetype first_line = editor.text_area->buffer().line_text(1).size();
    // Only a first line longer than four chunks gets these two figures. The caret goes to half the
    // line plus the length of half a segment's chunks.
    if (first_line > 4 * line_chunk_size) {
        const TextPosition deep{1, int(first_line / 2) + chunks_per_segment / 2 * line_chunk_size};
        // Timed once with its own timer, because a repeated jump would find the rows already laid
        // out.
        QElapsedTimer jump;
        jump.start();
        editor.text_area->set_cursor_position(deep);
        editor.text_area->ensure_visible(deep);
        paint_now(run.viewport());
        record(QStringLiteral("first view deep in the line"), double(jump.nsecsElapsed()) / 1e6);
        record(QStringLiteral("keystroke and repaint deep in the line"),
               median_ms(settings.runs * 4, [&] {
                   QTest::keyClick(editor.text_area, Qt::Key_X);
                   paint_now(run.viewport());
               }));
    }

    // Runs after the keystrokes, so its queries see the edited text. It appends its own
    // screen-reader figures.
    measure_screen_reader(settings, editor, figures, ours);

    // Starts at the top. Each timed run moves one page on from where the last one left off.
    editor.text_area->verticalScrollBar()->setValue(0);
    QScrollBar *bar = editor.text_area->verticalScrollBar();
    record(QStringLiteral("page scroll and repaint"), median_ms(settings.runs * 4, [&] {
               bar->setValue(bar->value() + bar->pageStep());
               paint_now(run.viewport());
           }));
}

// The same operations done the straightforward way: QPlainTextEdit with undo on,
// QTextDocument::find in a loop, an ExtraSelection per trimmed range.
void measure_baselines(const Settings &settings, const DocumentCase &document,
                       const QString &path, QHash<QString, double> &baselines)
{
    // A fixed-size, shown QPlainTextEdit. Events are processed once so it is on screen before the
    // first timing.
    QPlainTextEdit edit;
    edit.resize(986, 662);
    edit.show();
    QApplication::processEvents();
    const int runs = settings.baseline_runs;
    // Each run reads the file again and decodes it with QString::fromUtf8 before setPlainText, so
    // the baseline pays for reading and decoding.
    baselines.insert(QStringLiteral("open to first paint"), median_ms(runs, [&] {
                         QFile file(path);
                         file.open(QIODevice::ReadOnly);
                         edit.setPlainText(QString::fromUtf8(file.readAll()));
                         paint_now(edit.viewport());
                     }));
    QTextDocument *text = edit.document();

    // Cases with full_baselines false skip this block. Their find all, find_next with repaint,
    // select_all and copy rows then get no baseline.
    if (document.full_baselines) {
        // A single run, because the loop is slow. It counts case-sensitive matches from the start
        // until find returns a null cursor, and prints the count to compare with ours.
        baselines.insert(QStringLiteral("find all matches"), median_ms(1, [&] {
                             int count = 0;
                             QTextCursor cursor(text);
                             while (!(cursor = text->find(document.term, cursor,
                                                          QTextDocument::FindCaseSensitively))
                                         .isNull())
                                 ++count;
                             std::printf("  baseline: %d matches\n", count);
                         }));
        // The cursor lives outside the lambda, so each run continues from the last match of the
        // run before. The 20 steps are divided out to give one step.
        QTextCursor step(text);
        const double step_ms = median_ms(runs, [&] {
                                   for (int i = 0; i < 20; ++i) {
                                       step = text->find(document.term, step,
                                                         QTextDocument::FindCaseSensitively);
                                       edit.setTextCursor(step);
                                       paint_now(edit.viewport());
                                   }
                               }) / 20;
        baselines.insert(QStringLiteral("find_next with its repaint"), step_ms);

        // Our own buffer computes the trimmed line ranges, so the baseline marks one span per
        // range that ours selects.
        TextBuffer buffer;
        buffer.set_text(edit.toPlainText());
        const QList<TextRange> ranges = trimmed_line_ranges(buffer);
        QList<QTextEdit::ExtraSelection> selections;
        // selections is kept outside the timer so the copy figure reads the same cursors.
        baselines.insert(QStringLiteral("select_all and paint"), median_ms(1, [&] {
                             QTextCharFormat format;
                             format.setBackground(edit.palette().highlight());
                             for (const TextRange &r : ranges) {
                                 // Range lines count from 1 and blocks from 0, so line
                                 // r.start.line is block r.start.line - 1. Both cursor positions
                                 // are offsets from that block's start.
                                 const int block = text->findBlockByNumber(r.start.line - 1).position();
                                 QTextCursor c(text);
                                 c.setPosition(block + r.start.column);
                                 c.setPosition(block + r.end.column, QTextCursor::KeepAnchor);
                                 selections.append({c, format});
                             }
                             edit.setExtraSelections(selections);
                             paint_now(edit.viewport());
                         }));
        // Joins each selection's text with line feeds and puts the result on the clipboard.
        baselines.insert(QStringLiteral("copy the selection"), median_ms(1, [&] {
                             QStringList parts;
                             for (const auto &s : selections)
                                 parts.append(s.cursor.selectedText());
                             QApplication::clipboard()->setText(parts.join(QLatin1Char('\n')));
                         }));
        // Dropping the extra selections keeps them out of the keystroke and scroll timings that
        // follow.
        edit.setExtraSelections({});
    }

    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("saved.txt"));
    // Each run converts the whole text to UTF-8 and writes it to a fresh temporary file.
    baselines.insert(QStringLiteral("save (encode and write)"), median_ms(runs, [&] {
                         QFile file(saved);
                         file.open(QIODevice::WriteOnly);
                         file.write(edit.toPlainText().toUtf8());
                     }));

    // The caret goes to the start of the middle block and is scrolled into view before typing.
    QTextCursor middle(text->findBlockByNumber(text->blockCount() / 2));
    edit.setTextCursor(middle);
    edit.ensureCursorVisible();
    baselines.insert(QStringLiteral("keystroke and repaint"), median_ms(runs, [&] {
                         QTest::keyClick(&edit, Qt::Key_X);
                         paint_now(edit.viewport());
                     }));
    QScrollBar *bar = edit.verticalScrollBar();
    // Starts at the top, and each run moves one page further on.
    bar->setValue(0);
    baselines.insert(QStringLiteral("page scroll and repaint"), median_ms(runs, [&] {
                         bar->setValue(bar->value() + bar->pageStep());
                         paint_now(edit.viewport());
                     }));
}

// The first open in a fresh process beside the floor measured the same way.
void append_fresh_open_figures(const Settings &settings, const DocumentCase &document,
                               const QString &path, QList<Figure> &figures)
{
    const QString program = QCoreApplication::applicationFilePath();
    const FreshOpen floor = fresh_floor(program, path, settings.runs);
    const FreshOpen open = fresh_open(program, path, settings.runs);
    const auto add = [&](const QString &name, double value, const QString &unit) {
        figures.append({name, value, std::nullopt, target(document, name), unit});
    };
    add(QStringLiteral("first open to first paint, fresh process"), open.ms, QStringLiteral("ms"));
    add(QStringLiteral("floor: read and ICU-decode, fresh process"), floor.ms, QStringLiteral("ms"));
    // The ratio of the two times, or 0 when the floor is not positive: 600 ms against 400 ms gives
    // 1.5 ×, the limit set for the 20 MB and 100 MB documents.
    add(QStringLiteral("first open / floor"), floor.ms > 0 ? open.ms / floor.ms : 0,
        QStringLiteral("×"));
    // The unit text carries the kernel share, so a CPU time of 500 with 120 in the kernel reads
    // 500 ms (120 ms) in the table.
    add(QStringLiteral("first open: CPU time (of it in the kernel)"), open.cpu_ms,
        QStringLiteral("ms (%1 ms)").arg(open.system_ms, 0, 'f', 0));
    add(QStringLiteral("floor: CPU time (of it in the kernel)"), floor.cpu_ms,
        QStringLiteral("ms (%1 ms)").arg(floor.system_ms, 0, 'f', 0));
    // Counts take an empty unit, so the cell shows just the number.
    add(QStringLiteral("first open: minor page faults"), open.faults, QStringLiteral(""));
    add(QStringLiteral("floor: minor page faults"), floor.faults, QStringLiteral(""));
    add(QStringLiteral("first open: peak resident memory above the empty editor"), open.peak_mb,
        QStringLiteral("MB"));
    add(QStringLiteral("floor: peak resident memory above the process before"), floor.peak_mb,
        QStringLiteral("MB"));
}

// Typing deep in a long first line, as a user does after opening the file: every key
// changes the rows after it, which must be laid out again without shaping the whole line.
void append_typing_figures(const Settings &settings, const DocumentCase &document,
                           const QString &path, QList<Figure> &figures)
{
    // Only the CPU time per character is reported. The figure has no baseline.
    const TypingCost typing =
        fresh_typing(QCoreApplication::applicationFilePath(), path, settings.runs, 200);
    const QString name = QStringLiteral("typing deep in the line, fresh process: CPU a character");
    figures.append(
        {name, typing.cpu_ms, std::nullopt, target(document, name), QStringLiteral("ms")});
}

// Builds every document up front and holds them all in memory at once. A full run generates about
// 137 MB of text before the first case is measured, including when write_document needs only one
// of them.
QList<DocumentCase> document_cases(const Settings &settings)
{
    const qint64 mb = 1024 * 1024;
    // Quick cases carry no targets, so every target cell reads a dash. The one-line case sets both
    // full_baselines and long_line.
    if (settings.quick) {
        return {{QStringLiteral("mixed text, 200 kB"),
                 mixed_document(200 * 1024),
                 QStringLiteral("needle"),
                 {}},
                {QStringLiteral("one line, 200 kB"),
                 single_line_document(200 * 1024),
                 QStringLiteral("needle"),
                 {},
                 true,
                 true},
                {QStringLiteral("10,000 short lines"),
                 short_lines_document(10000),
                 QStringLiteral("ab"),
                 {}}};
    }
    // Keys must match figure names exactly, or the figure shows a dash. The values are shown in
    // the table as they are written.
    const QHash<QString, QString> twenty{
        {QStringLiteral("open to first paint"), QStringLiteral("≤ 400 ms, ≥ 3 ×")},
        {QStringLiteral("find all matches"), QStringLiteral("≤ 60 ms, ≥ 100 ×")},
        {QStringLiteral("find_next, one step"), QStringLiteral("≤ 1 ms")},
        {QStringLiteral("find_previous, one step"), QStringLiteral("≤ 1 ms")},
        {QStringLiteral("find_next with its repaint"), QStringLiteral("–")},
        {QStringLiteral("select_all and paint"), QStringLiteral("≤ 100 ms, ≥ 50 ×")},
        {QStringLiteral("save (encode and write)"), QStringLiteral("≤ 120 ms")},
        {QStringLiteral("keystroke and repaint"), QStringLiteral("≤ 5 ms")},
        {QStringLiteral("resident memory above the empty editor"),
         QStringLiteral("≤ 3 × file size")},
        {QStringLiteral("first open / floor"), QStringLiteral("≤ 1.5 ×")},
        {QStringLiteral("first open: peak resident memory above the empty editor"),
         QStringLiteral("≤ 2 × file size")}};
    const QHash<QString, QString> hundred{
        {QStringLiteral("open to first paint"), QStringLiteral("≤ 2000 ms")},
        {QStringLiteral("find all matches"), QStringLiteral("≤ 300 ms")},
        {QStringLiteral("keystroke and repaint"), QStringLiteral("≤ 10 ms")},
        {QStringLiteral("first open / floor"), QStringLiteral("≤ 1.5 ×")}};
    const QHash<QString, QString> long_line{
        {QStringLiteral("open to first paint"), QStringLiteral("≤ 300 ms")},
        {QStringLiteral("keystroke and repaint"), QStringLiteral("≤ 50 ms")},
        {QStringLiteral("page scroll and repaint"), QStringLiteral("≤ 50 ms")},
        {QStringLiteral("typing deep in the line, fresh process: CPU a character"),
         QStringLiteral("≤ 2 ms")}};
    // Only the 20 MB case keeps full_baselines, and only the one-line case sets long_line. The
    // term "ab 99" occurs on lines whose number ends in 99 or 990 to 999 within each thousand,
    // which is 11,000 lines in all.
    return {{QStringLiteral("mixed text, 20 MB, 200,000 lines"), mixed_document(20 * mb),
             QStringLiteral("needle"), twenty},
            {QStringLiteral("mixed text, 100 MB"), mixed_document(100 * mb),
             QStringLiteral("needle"), hundred, false},
            {QStringLiteral("one line of 10 MB"), single_line_document(10 * mb),
             QStringLiteral("needle"), long_line, false, true},
            {QStringLiteral("1,000,000 short lines"),
             short_lines_document(1000000),
             QStringLiteral("ab 99"),
             {},
             false}};
}

// Measures each selected document and writes one Markdown report and one JSON array. Returns 1
// when either output file cannot be opened, and 0 otherwise.
int run_benchmarks(const Settings &settings, const QString &out_folder)
{
    QString report = QStringLiteral("# Benchmark results\n\n");
    QList<Figure> all;
    // Start-up is measured first, runs times, and the upper middle of the sorted times is taken,
    // as median_ms does.
    QList<double> startups;
    for (int i = 0; i < settings.runs; ++i)
        startups.append(startup_ms());
    std::sort(startups.begin(), startups.end());
    const QList<Figure> startup{{QStringLiteral("start-up to first paint"),
                                 startups[startups.size() / 2], std::nullopt,
                                 QStringLiteral("≤ 300 ms")}};
    report += markdown_table(startup, QStringLiteral("Start-up"));
    all += startup;

    QTemporaryDir folder;
    for (DocumentCase &document : document_cases(settings)) {
        // An empty only is contained in every title, so without --only every document runs.
        if (!document.title.contains(settings.only))
            continue;
        std::printf("%s\n", qPrintable(document.title));
        std::fflush(stdout);
        // Every document is written to the same temporary path, replacing the one before. The
        // folder lives for the whole loop.
        const QString path = folder.filePath(QStringLiteral("document.txt"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(document.bytes);
        file.close();
        const double file_mb = double(document.bytes.size()) / (1024 * 1024);
        // The generated bytes are released once written, before any editor loads the file.
        document.bytes.clear();

        QList<Figure> figures;
        QHash<QString, double> ours;
        measure_ours(settings, document, path, figures, ours);
        QHash<QString, double> baselines;
        if (settings.baselines)
            measure_baselines(settings, document, path, baselines);
        // Baselines join our figures by exact name. A baseline with no figure of that name is
        // dropped.
        for (Figure &f : figures) {
            if (baselines.contains(f.name))
                f.baseline = baselines.value(f.name);
        }
        // The second call, with true, measures the toolkit editor. Only its above-empty figure is
        // used, as the baseline of the first memory row.
        const auto [above, peak] = memory_mb(path, false);
        const auto [baseline_above, baseline_peak] = memory_mb(path, true);
        Q_UNUSED(baseline_peak);
        figures.append({QStringLiteral("resident memory above the empty editor"), above,
                        baseline_above, target(document, QStringLiteral("resident memory above the empty editor")),
                        QStringLiteral("MB")});
        figures.append({QStringLiteral("peak resident memory"), peak, std::nullopt,
                        QStringLiteral("–"), QStringLiteral("MB")});
        append_fresh_open_figures(settings, document, path, figures);
        if (document.long_line)
            append_typing_figures(settings, document, path, figures);
        // The title gives the file size in units of 1024 × 1024 bytes with one decimal, so 20 ×
        // 1024 × 1024 bytes show as 20.0.
        const QString title = QStringLiteral("%1 (file %2 MB)").arg(document.title).arg(file_mb, 0, 'f', 1);
        report += markdown_table(figures, title);
        // Names get the document title only after the report table is built, so JSON rows stay
        // distinct across documents. The table printed next already shows the long names.
        for (Figure &f : figures)
            f.name = document.title + QStringLiteral(": ") + f.name;
        all += figures;
        std::printf("%s", qPrintable(markdown_table(figures, title)));
        std::fflush(stdout);
    }

    // The folder is created, with any missing parents, before both files are opened.
    QDir().mkpath(out_folder);
    QFile markdown(QDir(out_folder).filePath(QStringLiteral("results.md")));
    QFile json(QDir(out_folder).filePath(QStringLiteral("results.json")));
    if (!markdown.open(QIODevice::WriteOnly) || !json.open(QIODevice::WriteOnly))
        return 1;
    markdown.write(report.toUtf8());
    json.write(json_document(all));
    std::printf("\n%s", qPrintable(report));
    return 0;
}

// Writes the full run's document whose title contains part, for bench/real_open.
int write_document(const QString &part, const QString &path)
{
    // Settings{} is not quick, so this builds the full-size documents. The first title containing
    // part is written, and 1 comes back when none matches or the write falls short.
    for (const DocumentCase &document : document_cases(Settings{})) {
        if (!document.title.contains(part))
            continue;
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(document.bytes) == document.bytes.size()
                   ? 0
                   : 1;
    }
    return 1;
}

// The offscreen platform warns on every raise(); printing that would be measured too.
void drop_platform_warnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Only critical and fatal messages reach stderr.
    if (type != QtWarningMsg && type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char *argv[])
{
    // Installed first, so the probe modes below are filtered too.
    qInstallMessageHandler(drop_platform_warnings);
    // The floor runs before anything else has touched the heap.
    if (argc == 3 && qstrcmp(argv[1], "--floor-probe") == 0)
        return floor_probe(QString::fromLocal8Bit(argv[2]));
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Each probe flag runs one measurement and returns its status, skipping the full benchmark.
    if (arguments.contains(QStringLiteral("--startup-probe")))
        return startup_probe();
    const qsizetype watch = arguments.indexOf(QStringLiteral("--time-until-idle"));
    // At least one argument must follow the two numbers. For example, prog --time-until-idle 5 0.5
    // cmd has size 5 and watch 1, and 1 + 3 < 5 holds. Everything from watch + 3 on is passed as a
    // list.
    if (watch >= 0 && watch + 3 < arguments.size())
        return time_until_idle(arguments[watch + 1].toLongLong(), arguments[watch + 2].toDouble(),
                               arguments.mid(watch + 3));
    const qsizetype fresh = arguments.indexOf(QStringLiteral("--open-probe"));
    if (fresh >= 0 && fresh + 1 < arguments.size())
        return open_probe(arguments[fresh + 1]);
    const qsizetype typing = arguments.indexOf(QStringLiteral("--typing-probe"));
    if (typing >= 0 && typing + 2 < arguments.size())
        return typing_probe(arguments[typing + 1], arguments[typing + 2].toInt());
    const qsizetype written = arguments.indexOf(QStringLiteral("--write-document"));
    // Writes the full-size document whose title contains the first value to the path given in the
    // second.
    if (written >= 0 && written + 2 < arguments.size())
        return write_document(arguments[written + 1], arguments[written + 2]);
    const qsizetype probe = arguments.indexOf(QStringLiteral("--memory-probe"));
    if (probe >= 0 && probe + 1 < arguments.size())
        return memory_probe(arguments[probe + 1], arguments.contains(QStringLiteral("--baseline")));

    Settings settings;
    // --quick replaces the whole Settings, so it is applied before --only and --no-baselines,
    // which still take effect.
    if (arguments.contains(QStringLiteral("--quick")))
        settings = {true, {}, 1, 1, 20};
    const qsizetype only = arguments.indexOf(QStringLiteral("--only"));
    if (only >= 0 && only + 1 < arguments.size())
        settings.only = arguments[only + 1];
    settings.baselines = !arguments.contains(QStringLiteral("--no-baselines"));
    const qsizetype out = arguments.indexOf(QStringLiteral("--out"));
    // Without --out, results go under the source tree, whose path EDITOR_SOURCE_DIR supplies at
    // build time.
    const QString folder = out >= 0 && out + 1 < arguments.size()
                               ? arguments[out + 1]
                               : QStringLiteral(EDITOR_SOURCE_DIR "/bench/results");
    return run_benchmarks(settings, folder);
}
