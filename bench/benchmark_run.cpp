/*
 * Times operations and renders the resulting figures as a Markdown table and as a JSON array.
 * median_ms yields the one number a figure holds for each side. markdown_table and json_document
 * both read the same Figure list and each derive the baseline-to-ours ratio on their own, so a
 * Figure stores only the two raw measurements.
 */
#include "benchmark_run.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <vector>

double median_ms(int runs, const std::function<void()> &operation,
                 const std::function<void()> &prepare)
{
    // Every run's time is kept so the median, not the mean, is reported, and one outlying run does
    // not shift it.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        // prepare is called before the timer starts, so its cost never enters the figure.
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        operation();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With an even count this takes the upper middle value: four runs sorted as 1, 2, 3 and 4 ms
    // give times[2], which is 3 ms.
    return times[times.size() / 2];
}

namespace {

QString number(double value)
{
    // Values of 100 or more lose their decimals, and smaller ones keep three significant digits:
    // 1234.7 prints as 1235 and 0.012345 as 0.0123.
    return value >= 100 ? QString::number(value, 'f', 0) : QString::number(value, 'g', 3);
}

}  // namespace

QString markdown_table(const QList<Figure> &figures, const QString &title)
{
    QString table = QStringLiteral("### %1\n\n| figure | ours | baseline | ratio | target |\n"
                                   "|---|---:|---:|---:|---|\n")
                        .arg(title);
    for (const Figure &f : figures) {
        const QString baseline = f.baseline ? number(*f.baseline) + QLatin1Char(' ') + f.unit
                                            : QStringLiteral("–");
        // The ratio is baseline over ours, so a value above 1 means ours is faster: 300 ms against
        // 100 ms shows 3 ×. When our value is zero or negative, the cell shows a dash instead of
        // dividing.
        const QString ratio = f.baseline && f.value > 0
                                  ? number(*f.baseline / f.value) + QStringLiteral(" ×")
                                  : QStringLiteral("–");
        table += QStringLiteral("| %1 | %2 %3 | %4 | %5 | %6 |\n")
                     .arg(f.name, number(f.value), f.unit, baseline, ratio, f.target);
    }
    return table + QLatin1Char('\n');
}

QByteArray json_document(const QList<Figure> &figures)
{
    QJsonArray rows;
    for (const Figure &f : figures) {
        QJsonObject row{{QStringLiteral("figure"), f.name},
                        {QStringLiteral("value"), f.value},
                        {QStringLiteral("unit"), f.unit},
                        {QStringLiteral("target"), f.target}};
        if (f.baseline) {
            row.insert(QStringLiteral("baseline"), *f.baseline);
            // A ratio is written only beside a baseline. It is 0 when our value is not positive.
            row.insert(QStringLiteral("ratio"), f.value > 0 ? *f.baseline / f.value : 0.0);
        }
        rows.append(row);
    }
    return QJsonDocument(rows).toJson();
}
