// Polldesk's data module: the connection to the shared database, shared queries, in-memory tables.
#include "app/UnitDM.h"

#include "AppPath.h"
#include "Database.h"
#include "DateText.h"

namespace polldesk {

TDM* DM = nullptr;

const QString TDM::ConnectionName = QStringLiteral("ADOConnection1");
const QString TDM::QryUserSql = QStringLiteral("SELECT * FROM Userinfo ORDER BY Userid");
// In the order of the punches' moments (then of their arrival): the grid and the export list them so,
// whatever order the engine would read them in.
const QString TDM::QryRecordSql = QStringLiteral(
    "SELECT * FROM V_Record WHERE CheckTime >= :Rq1 AND CheckTime <= :Rq2 ORDER BY CheckTime, Logid");
const QString TDM::QryStatusSql = QStringLiteral("SELECT * FROM Status ORDER BY Statusid");
const QString TDM::QryRecStatusSql =
    QStringLiteral("SELECT Clientid, ClientName, RecStatus, ClientNumber FROM FingerClient");
const QString TDM::QryMachineSql = QStringLiteral("SELECT * FROM UserPower ORDER BY Userid, ClientNumber");

namespace {
// Dates of the record search are compared as moment texts, so a date stands for its midnight.
QString momentText(const QString& text) {
    const QDateTime moment = platform::ParseDateTimeText(text);
    return moment.isValid() ? platform::DateTimeText(moment) : text;
}
} // namespace

TDM::TDM() {
    if (!DM) DM = this;
    DataModuleCreate();
}

TDM::~TDM() {
    Close();
    if (DM == this) DM = nullptr;
}

void TDM::DataModuleCreate() {
    MemUser.clear();
    MemRecord.clear();
    MemMessage.clear();
    MemAttPic.clear();
}

bool TDM::Open(const QString& connection, QString* error) {
    return tallydb::OpenDbConnection(ConnectionName, connection, platform::AppPath(), error);
}

void TDM::Close() {
    tallydb::CloseDbConnection(ConnectionName);
}

bool TDM::IsOpen() const {
    return tallydb::DbConnectionOpen(ConnectionName);
}

// A connection the server closed (it restarted) is opened again here, before the operation uses it.
QSqlDatabase TDM::Database() const {
    return tallydb::LiveDatabase(ConnectionName);
}

QSqlQuery TDM::Qry() const {
    return QSqlQuery(Database());
}

QSqlQuery TDM::run(const QString& sql) const {
    QSqlQuery q(Database());
    q.exec(sql);
    return q;
}

QSqlQuery TDM::QryUser() const {
    return run(QryUserSql);
}

QSqlQuery TDM::QryRecord(const QString& rq1, const QString& rq2) const {
    QSqlQuery q(Database());
    if (q.prepare(QryRecordSql)) {
        q.bindValue(QStringLiteral(":Rq1"), momentText(rq1));
        q.bindValue(QStringLiteral(":Rq2"), momentText(rq2));
        q.exec();
    }
    return q;
}

QSqlQuery TDM::QryStatus() const {
    return run(QryStatusSql);
}

QSqlQuery TDM::QryRecStatus() const {
    return run(QryRecStatusSql);
}

QSqlQuery TDM::QryMachine() const {
    return run(QryMachineSql);
}

} // namespace polldesk
