// A long result read row by row while other statements run on the same connection.
#include "StreamedQuery.h"

#include "Database.h"
#include "Schema.h"
#include "SqlDialect.h"

#include <QSqlError>

namespace tallydb {

StreamedQuery::StreamedQuery(const QSqlDatabase& db, const QString& statement) : statement_(statement) {
    const bool server = IsServerDatabase(db);
    if (server && !tallydb::ReadsConnectionWorkTable(statement)) {
        copy_.emplace(db.connectionName());
        if (!copy_->isOpen()) copy_.reset();
    }
    query_.emplace(copy_ ? copy_->database() : db);
    query_->setForwardOnly(!server || copy_);
}

StreamedQuery::~StreamedQuery() = default;

bool StreamedQuery::prepare(QString* error) {
    if (query_->prepare(statement_)) return true;
    if (error) *error = query_->lastError().text();
    return false;
}

} // namespace tallydb
