#pragma once

#include <QMimeData>
#include <QString>

#include <functional>
#include <optional>

// Plain text for the clipboard that is made only when someone asks for it, once. The X11
// primary selection changes with every selection the user makes, and most of those texts
// are never pasted anywhere: 全选 on a large text would otherwise join all of it at once.
class LazyTextMimeData : public QMimeData
{
public:
    explicit LazyTextMimeData(std::function<QString()> make_text);

    QStringList formats() const override;
    bool hasFormat(const QString &mime_type) const override;

protected:
    QVariant retrieveData(const QString &mime_type, QMetaType type) const override;

private:
    std::function<QString()> make_text_;
    mutable std::optional<QString> text_;
};
