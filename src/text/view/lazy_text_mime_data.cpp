/*
 * Offers text/plain only and builds the text on the first retrieveData call for that format. The
 * result is kept in the mutable text_, so later requests of either type reuse it.
 */
#include "text/view/lazy_text_mime_data.h"

namespace {

const QString plain_text = QStringLiteral("text/plain");

}  // namespace

LazyTextMimeData::LazyTextMimeData(std::function<QString()> make_text)
    : make_text_(std::move(make_text))
{}

QStringList LazyTextMimeData::formats() const
{
    return {plain_text};
}

bool LazyTextMimeData::hasFormat(const QString &mime_type) const
{
    return mime_type == plain_text;
}

QVariant LazyTextMimeData::retrieveData(const QString &mime_type, QMetaType type) const
{
    if (mime_type != plain_text)
        return {};
    if (!text_)
        text_ = make_text_();
    // A byte-array request gets the UTF-8 encoding; any other type gets the QString.
    if (type.id() == QMetaType::QByteArray)
        return text_->toUtf8();
    return *text_;
}
