// Polldesk's data module: the connection to the shared database, shared queries, in-memory tables.
#pragma once

#include "app/MemTables.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace polldesk {

// The data module of Polldesk: the one connection to the shared database, the shared queries and
// the four in-memory tables. One instance, `DM`, lives for the whole run; the main window opens
// the connection at start-up.
class TDM {
public:
    TDM();
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Closes the connection and opens the database that the connection setting names
    // ("Provider=SQLite;Data Source=<path>", a relative path taken in AppPath). The file is created
    // when missing; a folder that does not exist, a file that is no database or another provider
    // fail with the reason in `error`.
    bool Open(const QString& connection, QString* error = nullptr);
    void Close();
    bool IsOpen() const;

    // The connection ("ADOConnection1"), for every reader and writer of the database.
    QSqlDatabase Database() const;
    static const QString ConnectionName;

    // A work query on the connection (the role of `Qry`, `Qry2`, `AdoQry`, …).
    QSqlQuery Qry() const;

    // The shared queries, executed; on failure the query is inactive and holds the error.
    static const QString QryUserSql;
    static const QString QryRecordSql;
    static const QString QryStatusSql;
    static const QString QryRecStatusSql;
    static const QString QryMachineSql;
    QSqlQuery QryUser() const;
    // Punches from `rq1` to `rq2`, each a date ("yyyy-MM-dd", meaning its midnight) or a moment.
    QSqlQuery QryRecord(const QString& rq1, const QString& rq2) const;
    QSqlQuery QryStatus() const;
    QSqlQuery QryRecStatus() const;
    QSqlQuery QryMachine() const;

    // Empties the four in-memory tables.
    void DataModuleCreate();

    MemTable<MemUserRow> MemUser;
    MemTable<MemRecordRow> MemRecord;
    MemTable<MemMessageRow> MemMessage;
    MemTable<MemAttPicRow> MemAttPic;

private:
    QSqlQuery run(const QString& sql) const;
};

// The one data module of the running program (the first one created).
extern TDM* DM;

} // namespace polldesk
