// The per-user store of grid layouts and program values, standing where the registry stood.
#pragma once

#include <QString>

namespace rotaworks {

// The per-user store of grid layouts and of the program's own values, standing where the Windows
// registry stood: QSettings in its native format. Keys are written as in the registry, with
// backslashes ("Software\QueltFingerPrint\UserInfo\Columns\Name").

// A grid column's layout key: "Software\QueltFingerPrint\<grid>\Columns\<column>".
QString ColumnKey(const QString& grid, const QString& column);

// False exactly when the key's value `Visible` is "0": a column the user never hid is visible.
bool IsColumnVisible(const QString& key);
void SetColumnVisible(const QString& key, bool visible);
// Another value of a column's layout key (`Width`, `Index`); empty when missing.
QString ReadColumnValue(const QString& key, const QString& name);
void WriteColumnValue(const QString& key, const QString& name, const QString& value);

// While one lives, the store's values are read and written through one open store, whose file is
// written once when the outermost batch ends instead of once per value written: a grid's layout is
// dozens of values, and each writing of the file waits for the disk. For the main thread.
class RegistryBatch {
public:
    RegistryBatch();
    ~RegistryBatch();
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;
};

// A string value of the program's machine-wide parameters (empty when missing). They are kept per
// user here: an ordinary user cannot write the system-wide store.
QString ReadRegString(const QString& key, const QString& name);
void WriteRegString(const QString& key, const QString& name, const QString& value);

} // namespace rotaworks
