// Rotaworks' data module: the database connection and the queries the windows share.
#pragma once

#include "database/DataSet.h"
#include "tables/WorkTables.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace rotaworks {

// The data module of the attendance office program: the connection to the shared database, the
// queries the office windows share with their lookup and calculated fields, and the eight
// in-memory work tables of the attendance calculation, which it owns for the whole run.
class TDM {
public:
    TDM();
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    static const QString ConnectionName;

    // Opens the database the connection setting names ("Provider=SQLite;Data Source=<path>", a
    // relative path taken in the program folder), closing any open one first; a setting of another
    // provider is refused.
    bool Connect(const QString& connectionString, QString* error = nullptr);
    void Disconnect();
    bool Connected() const;
    QSqlDatabase db() const;

    // Builds the work tables empty with their layouts (MemStat in the data module's own layout).
    void CreateWorkTables();

    // Each table has the name of its row type; inside the class the member hides the type.
    WorkTable<rotaworks::MemClass> MemClass{MemClassLayout()};
    WorkTable<rotaworks::MemTab> MemTab{MemTabLayout()};
    WorkTable<rotaworks::MemUClass, ViewRows<rotaworks::MemUClass>> MemUClass{MemUClassLayout()};
    WorkTable<rotaworks::MemRecord> MemRecord{MemRecordLayout()};
    WorkTable<rotaworks::MemRecord, ViewRows<rotaworks::MemRecord>> MemRecord2{MemRecordLayout()};
    WorkTable<rotaworks::MemAbnor> MemAbnor{MemAbnorLayout()};
    WorkTable<rotaworks::MemStat> MemStat{MemStatBaseLayout()};
    WorkTable<rotaworks::MemDay> MemDay{MemDayLayout()};

    // Data sets (each opened by the window that uses it).
    TDataSet QryDept;
    TDataSet QryUser;
    TDataSet Qryrecord;
    TDataSet QryOP;
    TDataSet QryRlog;
    TDataSet QryOlog;
    TDataSet QryFree;
    TDataSet Tableave;
    TDataSet TabTime;
    TDataSet TabClass;
    TDataSet QryClasstime;
    TDataSet QryUserClass;
    TDataSet QryBClass;
    TDataSet Tabholiday;
    TDataSet TabProg;

    // While set, the shift of today of QryUserClass is not looked up (two queries per row).
    bool SkipUserClassCalc = false;

    // Reopens QryDept on every department and gives QryUser its statement for every employee
    // without opening it.
    bool ResetDeptUserQueries(QString* error = nullptr);

    // Calculated fields.
    // The punch-type name of a record type code; an unknown code as it stands, or empty.
    static QString RecordTypeName(const QString& code, bool unknownAsItself);
    // "增加", "修改", "删除" for OPFlag 1, 2, 3; empty otherwise.
    static QString EditTypeName(const QVariant& opFlag);
    // "天", "周", "月" for the units 0, 1, 2 of a shift; empty otherwise.
    static QString UnitsName(const QVariant& units);
    // The employee number as a 32-bit integer; invalid when it is empty or no such number.
    static QVariant UseridInt(const QString& userid);
    // The business-trip text for class 0, else the name of the leave class (empty when none).
    QString LeaveTypeName(const QVariant& leaveClassid) const;
    // The name of the shift in force on `day` for the employee: of the assignments covering the
    // day, the one that began last; empty when there is none.
    QString UserClassOn(const QString& userid, const QDate& day) const;

private:
    void defineFields();
};

// The one data module, created first by the program.
extern TDM* DM;

} // namespace rotaworks
