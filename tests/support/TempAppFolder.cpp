#include "TempAppFolder.h"

#include "AppPath.h"
#include "DataProtect.h"

#include <QDir>
#include <QFile>

TempAppFolder::TempAppFolder() {
    QDir(dir_.path()).mkpath(QStringLiteral("Log"));
    platform::setAppPath(dir_.path());
    // The user's sealing key stays with the test too, never in the real home folder.
    platform::setDataProtectionKeyFile(dir_.path() + QStringLiteral("/userconfig/datakey"));
}

TempAppFolder::~TempAppFolder() {
    platform::setAppPath(QString());
    platform::setDataProtectionKeyFile(QString());
}

QString TempAppFolder::path() const {
    return dir_.path() + QLatin1Char('/');
}

QString TempAppFolder::readText(const QString& name) const {
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}
