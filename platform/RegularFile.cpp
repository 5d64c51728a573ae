// Opens files from outside for reading only when they are regular files of a bounded size.
#include "RegularFile.h"

#include "PlatformTexts.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool OpenRegularFile(QFile& file, const QString& path, qint64 maxBytes, QString* error) {
    const auto fail = [&](const QString& why) {
        if (error) *error = path + QStringLiteral(": ") + why;
        return false;
    };
    // Without O_NONBLOCK opening a FIFO would wait for a writer that may never come.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    QString why;
    if (::fstat(fd, &st) != 0)
        why = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(st.st_mode))
        why = PlatformText(kNotRegularFileKey);
    else if (st.st_size > maxBytes)
        why = PlatformText(kFileTooLargeKey);
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        why = QString::fromLocal8Bit(std::strerror(errno));
    if (why.isEmpty() && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        why = file.errorString();
    if (why.isEmpty()) return true;
    ::close(fd);
    return fail(why);
}

bool SameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    const auto spelled = [](const QString& path) {
        const QFileInfo info(path);
        return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    };
    return spelled(a) == spelled(b);
}

QByteArray ReadToBound(QFile& file, qint64 maxBytes) {
    QByteArray bytes;
    // Each read is sized to what the file holds, not to the bound: a read sets aside all it may take.
    while (bytes.size() <= maxBytes) {
        const qint64 held = qMax<qint64>(file.size() - file.pos(), 0);
        const QByteArray piece = file.read(qMin(held, maxBytes - bytes.size()) + 1);
        if (piece.isEmpty()) break;
        bytes += piece;
    }
    return bytes;
}

bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* error) {
    QFile file;
    if (!OpenRegularFile(file, path, maxBytes, error)) return false;
    *bytes = ReadToBound(file, maxBytes);
    if (bytes->size() <= maxBytes) return true;
    bytes->clear();
    if (error) *error = path + QStringLiteral(": ") + PlatformText(kFileTooLargeKey);
    return false;
}

} // namespace platform
