#include "TempAppFolder.h"

#include "AppPath.h"

#include <QDir>
#include <QFile>

TempAppFolder::TempAppFolder() {
    QDir(dir_.path()).mkpath(QStringLiteral("Log"));
    platform::setAppPath(dir_.path());
}

TempAppFolder::~TempAppFolder() { platform::setAppPath(QString()); }

QString TempAppFolder::path() const { return dir_.path() + QLatin1Char('/'); }

QString TempAppFolder::readText(const QString& name) const {
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
