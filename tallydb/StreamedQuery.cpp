// A long result read row by row while other statements run on the same connection.
#include "StreamedQuery.h"

#include "Database.h"
#include "Schema.h"
#include "SqlDialect.h"

#include <QSqlError>
#include <atomic>

namespace platform {

StreamedQuery::StreamedQuery(const QSqlDatabase& db, const QString& statement) : statement_(statement) {
    if (!IsServerDatabase(db)) {
        query_.emplace(db);
        query_->setForwardOnly(true);
        return;
    }
    if (!polldesk::ReadsConnectionWorkTable(statement)) {
        static std::atomic<int> serial{0};
        const QString name = QStringLiteral("%1_stream_%2").arg(db.connectionName()).arg(++serial);
        if (OpenConnectionCopy(db.connectionName(), name, nullptr)) {
            copy_ = name;
            query_.emplace(QSqlDatabase::database(copy_, false));
            query_->setForwardOnly(true);
            return;
        }
    }
    query_.emplace(db);
    query_->setForwardOnly(false);
}

StreamedQuery::~StreamedQuery() {
    query_.reset();
    if (copy_.isEmpty()) return;
    QSqlDatabase::database(copy_, false).close();
    QSqlDatabase::removeDatabase(copy_);
}

bool StreamedQuery::prepare(QString* error) {
    if (query_->prepare(statement_)) return true;
    if (error) *error = query_->lastError().text();
    return false;
}

} // namespace platform
