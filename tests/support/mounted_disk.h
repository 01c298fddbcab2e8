#pragma once

#include <QFile>
#include <QString>

#include <sys/mount.h>

// A small file system of its own, mounted on a folder while the scope lasts: a full disk a
// few pages large, or a read-only one that refuses every new file, also to root.
class MountedDisk
{
public:
    MountedDisk(const QString &folder, const char *options, unsigned long flags = 0)
        : folder_(QFile::encodeName(folder))
    {
        mounted_ = mount("tmpfs", folder_.constData(), "tmpfs", flags, options) == 0;
    }
    MountedDisk(const MountedDisk &) = delete;
    MountedDisk &operator=(const MountedDisk &) = delete;
    ~MountedDisk()
    {
        if (mounted_)
            umount2(folder_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    QByteArray folder_;
    bool mounted_ = false;
};
