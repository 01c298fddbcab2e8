#pragma once

#include <QFile>
#include <QString>

#include <sys/mount.h>

// A small empty file system mounted read-only on a folder while the scope lasts: every file
// made in it is refused, also to root.
class ReadOnlyDisk
{
public:
    explicit ReadOnlyDisk(const QString &folder) : folder_(QFile::encodeName(folder))
    {
        mounted_ = mount("tmpfs", folder_.constData(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    }
    ReadOnlyDisk(const ReadOnlyDisk &) = delete;
    ReadOnlyDisk &operator=(const ReadOnlyDisk &) = delete;
    ~ReadOnlyDisk()
    {
        if (mounted_)
            umount2(folder_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    QByteArray folder_;
    bool mounted_ = false;
};
