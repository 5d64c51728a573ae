// A long result read from a database server a batch of rows at a time, through a cursor.
#include "ServerCursor.h"

#include "Database.h"

#include <QSqlError>
#include <libpq-fe.h>

namespace tallydb {

namespace {

const QString kCursor = QStringLiteral("tally_rows");

bool isNameStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

bool isNamePart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

QString PositionalStatement(const QString& statement, const std::vector<std::pair<QString, QVariant>>& params,
                            QVariantList* values) {
    values->clear();
    QStringList positions; // the names in the order of their positions
    QString out;
    out.reserve(statement.size() + 16);
    QChar quote;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement[i];
        if (!quote.isNull()) {
            // A doubled quote inside a quoted text is one quote and leaves the text open.
            if (c == quote) quote = QChar();
            out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < statement.size() && statement[i + 1] == QLatin1Char(':')) {
            out += QStringLiteral("::");
            ++i;
            continue;
        }
        if (c != QLatin1Char(':') || i + 1 >= statement.size() || !isNameStart(statement[i + 1])) {
            out += c;
            continue;
        }
        qsizetype end = i + 1;
        while (end < statement.size() && isNamePart(statement[end]))
            ++end;
        const QString name = statement.mid(i, end - i);
        const auto param =
            std::find_if(params.begin(), params.end(), [&name](const auto& p) { return p.first == name; });
        if (param == params.end()) {
            out += name;
        } else {
            qsizetype position = positions.indexOf(name);
            if (position < 0) {
                position = positions.size();
                positions << name;
                values->append(DbValue(param->second));
            }
            out += QLatin1Char('$') + QString::number(position + 1);
        }
        i = end - 1;
    }
    return out;
}

ServerCursor::ServerCursor(const QSqlDatabase& db, const QString& statement, const Params& params, Plan plan)
    : db_(db) {
    PGconn* conn = ServerHandle(db_);
    if (!conn || !db_.isOpen()) {
        error_ = QStringLiteral("no connection to the database server");
        return;
    }
    if (!db_.transaction()) {
        error_ = DbErrorText(db_);
        return;
    }
    inTransaction_ = true;
    QSqlQuery setting(db_);
    // A cursor is planned for its first tenth unless told otherwise.
    if (plan != Plan::FirstRows && !setting.exec(QStringLiteral("SET LOCAL cursor_tuple_fraction = 1"))) {
        error_ = DbErrorText(setting);
        return;
    }
    // The server takes the table for cached and a walk through an index for cheap; over millions of
    // rows at random it is many times slower than a read straight through and a sort.
    if (plan == Plan::ReadOnce && !setting.exec(QStringLiteral("SET LOCAL effective_cache_size = '8MB'"))) {
        error_ = DbErrorText(setting);
        return;
    }
    QVariantList values;
    const QByteArray sql = (QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(kCursor) +
                            PositionalStatement(statement, params, &values))
                               .toUtf8();
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;
    texts.reserve(size_t(values.size()));
    for (const QVariant& v : values) {
        texts.push_back(v.isNull() ? QByteArray() : v.toString().toUtf8());
        pointers.push_back(v.isNull() ? nullptr : texts.back().constData());
    }
    PGresult* declared = PQexecParams(conn, sql.constData(), int(pointers.size()), nullptr, pointers.data(),
                                      nullptr, nullptr, 0);
    open_ = PQresultStatus(declared) == PGRES_COMMAND_OK;
    if (!open_) error_ = QString::fromUtf8(PQresultErrorMessage(declared)).trimmed();
    PQclear(declared);
}

ServerCursor::~ServerCursor() {
    // The transaction only read; its end closes the cursor.
    if (inTransaction_) db_.rollback();
}

bool ServerCursor::fetch(QSqlQuery& q, int rows) {
    if (!open_) return false;
    if (q.exec(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(rows).arg(kCursor))) return true;
    error_ = DbErrorText(q);
    return false;
}

} // namespace tallydb
