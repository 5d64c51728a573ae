// Appends the frames of every exchange to the day's traffic log in the Log folder.
#include "link/CommLog.h"

#include "AppPath.h"
#include "Clock.h"
#include "link/Frame.h"

#include <QFile>

namespace polldesk {

bool WriteCommLog(const QString& text) {
    // The name is built anew on each call, so the log changes files at midnight: a request logged
    // at 23:59:59 and its reply two seconds later land in two files.
    const QString name =
        platform::AppPath() + QStringLiteral("Log/") + platform::now().toString(QStringLiteral("yyyy-MM-dd")) + ".txt";
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = text.toUtf8();
    const bool ok = f.write(bytes) == bytes.size();
    f.close();
    // QFile buffers writes, so a full disk may show only when close() flushes; that is why the
    // error is read after closing as well as the byte count.
    return ok && f.error() == QFileDevice::NoError;
}

bool LogRequestSent(const uint8_t* frame, int length) {
    return WriteCommLog(platform::now().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') +
                        HexText(frame, length) + QStringLiteral("\r\n"));
}

bool LogReplyAccepted(const uint8_t* frame, int length) {
    return WriteCommLog(HexText(frame, length) + QStringLiteral("\r\n"));
}

} // namespace polldesk
