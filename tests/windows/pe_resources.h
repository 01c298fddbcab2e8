#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <optional>

// One resource of a Windows program, as its resource directory lists it.
struct PeResource
{
    quint32 id = 0;
    quint32 language = 0;
    QByteArray data;
};

// The resources of one numbered type (24 for RT_MANIFEST) in a 64-bit Windows program's
// image, read from the file as Windows' loader would map it: every id and language, in
// the directory's order. Nothing when the image is not a PE32+ file or its directory
// points outside the file; an empty list when it has no resource of that type.
inline std::optional<QList<PeResource>> pe_resources_of_type(const QByteArray &image, quint32 type)
{
    const auto fits = [&](qint64 offset, qint64 size) {
        return offset >= 0 && size >= 0 && offset + size <= image.size();
    };
    const auto u16 = [&](qint64 offset) {
        return qFromLittleEndian<quint16>(image.constData() + offset);
    };
    const auto u32 = [&](qint64 offset) {
        return qFromLittleEndian<quint32>(image.constData() + offset);
    };
    if (!fits(0, 0x40) || !image.startsWith("MZ"))
        return std::nullopt;
    const qint64 pe = u32(0x3c);
    if (!fits(pe, 24) || image.mid(pe, 4) != QByteArray("PE\0\0", 4))
        return std::nullopt;
    const int section_count = u16(pe + 6);
    const qint64 optional_header = pe + 24;
    const qint64 optional_size = u16(pe + 20);
    // PE32+ keeps its data directories at 112; the resource directory is the third.
    if (!fits(optional_header, optional_size) || optional_size < 136 ||
        u16(optional_header) != 0x20b)
        return std::nullopt;
    const quint32 directory_rva = u32(optional_header + 128);
    if (directory_rva == 0)
        return QList<PeResource>();

    // Maps an address of the loaded image to its place in the file.
    const qint64 sections = optional_header + optional_size;
    const auto file_offset = [&](quint32 rva) -> qint64 {
        for (int i = 0; i < section_count; ++i) {
            const qint64 header = sections + 40 * qint64(i);
            if (!fits(header, 40))
                return -1;
            const quint32 start = u32(header + 12);
            const quint32 size = std::max(u32(header + 8), u32(header + 16));
            if (rva >= start && rva - start < size)
                return qint64(u32(header + 20)) + (rva - start);
        }
        return -1;
    };
    const qint64 root = file_offset(directory_rva);
    if (root < 0)
        return std::nullopt;

    // A directory's entries: the id or name, and where its subdirectory or data lies (the
    // high bit marks a subdirectory), relative to the root.
    struct Entry
    {
        quint32 name;
        quint32 target;
    };
    const auto entries = [&](qint64 directory) -> std::optional<QList<Entry>> {
        if (!fits(directory, 16))
            return std::nullopt;
        const int count = u16(directory + 12) + u16(directory + 14);
        if (!fits(directory + 16, 8 * qint64(count)))
            return std::nullopt;
        QList<Entry> list;
        for (int i = 0; i < count; ++i)
            list.append({u32(directory + 16 + 8 * i), u32(directory + 20 + 8 * i)});
        return list;
    };
    constexpr quint32 high_bit = 0x80000000;

    const auto types = entries(root);
    if (!types)
        return std::nullopt;
    QList<PeResource> found;
    for (const Entry &type_entry : *types) {
        if (type_entry.name != type || !(type_entry.target & high_bit))
            continue;
        const auto ids = entries(root + (type_entry.target & ~high_bit));
        if (!ids)
            return std::nullopt;
        for (const Entry &id_entry : *ids) {
            if (!(id_entry.target & high_bit))
                return std::nullopt;
            const auto languages = entries(root + (id_entry.target & ~high_bit));
            if (!languages)
                return std::nullopt;
            for (const Entry &language_entry : *languages) {
                const qint64 leaf = root + language_entry.target;
                if ((language_entry.target & high_bit) || !fits(leaf, 16))
                    return std::nullopt;
                const qint64 data = file_offset(u32(leaf));
                const qint64 size = u32(leaf + 4);
                if (data < 0 || !fits(data, size))
                    return std::nullopt;
                found.append({id_entry.name, language_entry.name, image.mid(data, size)});
            }
        }
    }
    return found;
}

// One string of a VS_VERSIONINFO resource (CompanyName, LegalCopyright, ...), as a file's
// Details tab shows it: the key in UTF-16LE with its terminator, then the value from the next
// 32-bit boundary up to its own terminator. Nothing when the key is absent.
inline std::optional<QString> version_string(const QByteArray &version_info, const QString &key)
{
    QByteArray needle(reinterpret_cast<const char *>(key.utf16()), key.size() * 2);
    needle.append(2, '\0');
    qsizetype at = version_info.indexOf(needle);
    while (at >= 0 && at % 2 != 0)
        at = version_info.indexOf(needle, at + 1);
    if (at < 0)
        return std::nullopt;
    QString value;
    for (qsizetype unit = (at + needle.size() + 3) & ~qsizetype(3); unit + 1 < version_info.size();
         unit += 2) {
        const quint16 code = qFromLittleEndian<quint16>(version_info.constData() + unit);
        if (code == 0)
            return value;
        value.append(QChar(code));
    }
    return std::nullopt;
}
