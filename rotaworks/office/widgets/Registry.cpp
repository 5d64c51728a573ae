// The per-user store of grid layouts and program values, standing where the registry stood.
#include "widgets/Registry.h"

#include <QSettings>

namespace rotaworks {

namespace {

QString settingsPath(QString key, const QString& name) {
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (key.startsWith(QLatin1Char('/')))
        key.remove(0, 1);
    return key + QLatin1Char('/') + name;
}

QSettings userStore() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quelt"),
                     QStringLiteral("Rotaworks"));
}

} // namespace

QString ColumnKey(const QString& grid, const QString& column) {
    return QStringLiteral("Software\\QueltFingerPrint\\") + grid + QStringLiteral("\\Columns\\") + column;
}

bool IsColumnVisible(const QString& key) {
    return userStore().value(settingsPath(key, QStringLiteral("Visible"))).toString() != QLatin1String("0");
}

void SetColumnVisible(const QString& key, bool visible) {
    userStore().setValue(settingsPath(key, QStringLiteral("Visible")),
                         visible ? QStringLiteral("1") : QStringLiteral("0"));
}

QString ReadColumnValue(const QString& key, const QString& name) {
    return userStore().value(settingsPath(key, name)).toString();
}

void WriteColumnValue(const QString& key, const QString& name, const QString& value) {
    userStore().setValue(settingsPath(key, name), value);
}

QString ReadRegString(const QString& key, const QString& name) {
    return userStore().value(settingsPath(QStringLiteral("Machine\\") + key, name)).toString();
}

void WriteRegString(const QString& key, const QString& name, const QString& value) {
    userStore().setValue(settingsPath(QStringLiteral("Machine\\") + key, name), value);
}

} // namespace rotaworks
