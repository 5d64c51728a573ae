// The per-user store of grid layouts and program values, standing where the registry stood.
#include "widgets/Registry.h"

#include <QSettings>
#include <memory>

namespace rotaworks {

namespace {

QString settingsPath(QString key, const QString& name) {
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (key.startsWith(QLatin1Char('/')))
        key.remove(0, 1);
    return key + QLatin1Char('/') + name;
}

std::unique_ptr<QSettings> newStore() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quelt"),
                                       QStringLiteral("Rotaworks"));
}

// The store of the outermost live batch, and how many batches live.
std::unique_ptr<QSettings> batchStore;
int batches = 0;

// Runs `use` on the batch's store, or else on a store of its own, written when it goes.
template <typename Use> auto withStore(Use&& use) {
    if (batchStore) return use(*batchStore);
    const std::unique_ptr<QSettings> store = newStore();
    return use(*store);
}

} // namespace

RegistryBatch::RegistryBatch() {
    if (batches++ == 0) batchStore = newStore();
}

RegistryBatch::~RegistryBatch() {
    if (--batches == 0) batchStore.reset();
}

QString ColumnKey(const QString& grid, const QString& column) {
    return QStringLiteral("Software\\QueltFingerPrint\\") + grid + QStringLiteral("\\Columns\\") + column;
}

bool IsColumnVisible(const QString& key) {
    return withStore([&](QSettings& store) {
        return store.value(settingsPath(key, QStringLiteral("Visible"))).toString() != QLatin1String("0");
    });
}

void SetColumnVisible(const QString& key, bool visible) {
    withStore([&](QSettings& store) {
        store.setValue(settingsPath(key, QStringLiteral("Visible")),
                       visible ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

QString ReadColumnValue(const QString& key, const QString& name) {
    return withStore([&](QSettings& store) { return store.value(settingsPath(key, name)).toString(); });
}

void WriteColumnValue(const QString& key, const QString& name, const QString& value) {
    withStore([&](QSettings& store) { store.setValue(settingsPath(key, name), value); });
}

QString ReadRegString(const QString& key, const QString& name) {
    return withStore([&](QSettings& store) {
        return store.value(settingsPath(QStringLiteral("Machine\\") + key, name)).toString();
    });
}

void WriteRegString(const QString& key, const QString& name, const QString& value) {
    withStore([&](QSettings& store) {
        store.setValue(settingsPath(QStringLiteral("Machine\\") + key, name), value);
    });
}

} // namespace rotaworks
