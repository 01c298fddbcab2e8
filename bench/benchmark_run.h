#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One row of the results: our figure, the toolkit baseline measured in the same run, and
// the target it must meet.
struct Figure
{
    QString name;
    double value = 0;  // milliseconds, or megabytes where unit says so
    std::optional<double> baseline;
    QString target;
    QString unit = QStringLiteral("ms");
};

// Median wall-clock milliseconds of runs calls of operation; prepare runs untimed before
// each call.
double median_ms(int runs, const std::function<void()> &operation,
                 const std::function<void()> &prepare = {});

QString markdown_table(const QList<Figure> &figures, const QString &title);
QByteArray json_document(const QList<Figure> &figures);
