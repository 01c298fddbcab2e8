#pragma once

// Helpers for tests of document files that need the file system to refuse something.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

#ifdef Q_OS_WIN

// Windows has no POSIX file semantics (permission bits that refuse, FIFOs, device files,
// symbolic links, other users, file size limits): the tests that need them skip themselves
// there, and these stand-ins do nothing. The cases that run on Windows need no other user.
#define SKIP_WITHOUT_POSIX_FILES() QSKIP("needs POSIX permissions, links, FIFOs or users")
class [[maybe_unused]] UnprivilegedScope
{
};
class [[maybe_unused]] FileSizeLimitScope
{
public:
    explicit FileSizeLimitScope(long long) {}
};
inline int mkfifo(const char *, int)
{
    return -1;
}

#else

#define SKIP_WITHOUT_POSIX_FILES()                                                                 \
    do {                                                                                           \
    } while (false)

#include <csignal>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

// Root ignores permission bits, so a refusal is made real by acting as an unprivileged user
// while the scope lasts: real and effective ids both, since Qt asks access(), which checks
// the real one. The saved id stays root, to come back. Without root the bits already apply.
// The working directory moves to the root folder meanwhile: the test's own may lie in a
// private folder that the unprivileged user cannot reach (a clone in root's home), and the
// file dialogs start there.
class UnprivilegedScope
{
public:
    UnprivilegedScope()
    {
        if (geteuid() != 0)
            return;
        old_directory_ = QDir::currentPath();
        QDir::setCurrent(QStringLiteral("/"));
        const passwd *nobody = getpwnam("nobody");
        if (nobody == nullptr || setresgid(nobody->pw_gid, nobody->pw_gid, 0) != 0 ||
            setresuid(nobody->pw_uid, nobody->pw_uid, 0) != 0)
            qFatal("cannot act as user nobody");
        active_ = true;
    }
    UnprivilegedScope(const UnprivilegedScope &) = delete;
    UnprivilegedScope &operator=(const UnprivilegedScope &) = delete;
    ~UnprivilegedScope()
    {
        if (active_ && (setresuid(0, 0, 0) != 0 || setresgid(0, 0, 0) != 0))
            qFatal("cannot return to root");
        if (!old_directory_.isEmpty())
            QDir::setCurrent(old_directory_);
    }

private:
    bool active_ = false;
    QString old_directory_;
};

// Files written while the scope lasts cannot grow beyond the limit: a write past it fails
// with EFBIG, as on a full disk.
class FileSizeLimitScope
{
public:
    explicit FileSizeLimitScope(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &old_limit_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old_limit_;
        limited.rlim_cur = limit;
        if (setrlimit(RLIMIT_FSIZE, &limited) != 0)
            qFatal("cannot limit the file size");
    }
    FileSizeLimitScope(const FileSizeLimitScope &) = delete;
    FileSizeLimitScope &operator=(const FileSizeLimitScope &) = delete;
    ~FileSizeLimitScope()
    {
        setrlimit(RLIMIT_FSIZE, &old_limit_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_limit_{};
    void (*old_handler_)(int) = nullptr;
};

#endif

inline bool write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

inline QByteArray read_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
