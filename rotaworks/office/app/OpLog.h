// Writes one operator-log row for the logged-in operator.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace rotaworks {

// One row of the operator log for the logged-in operator, stamped with the current local time.
// False, with the database's message, when the row cannot be written.
bool WriteOpLog(QSqlDatabase& db, const QString& text, QString* error = nullptr);

} // namespace rotaworks
