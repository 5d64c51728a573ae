// The program folder every kept file lives in, and the seam that points tests at a temporary one.
#include "AppPath.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

namespace {
QString& overridePath() {
    static QString path;
    return path;
}
QString withSeparator(QString p) {
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}
} // namespace

QString AppPath() {
    if (!overridePath().isEmpty())
        return overridePath();
    if (QCoreApplication::instance())
        return withSeparator(QCoreApplication::applicationDirPath());
    return withSeparator(QDir::currentPath());
}

void setAppPath(const QString& folder) { overridePath() = folder.isEmpty() ? QString() : withSeparator(folder); }

} // namespace platform
