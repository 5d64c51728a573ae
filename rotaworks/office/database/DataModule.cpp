// Rotaworks' data module: the database connection and the queries the windows share.
#include "database/DataModule.h"

#include "Clock.h"
#include "Database.h"
#include "DateText.h"
#include "Schema.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"
#include "app/OfficeSettings.h"

#include <QSqlQuery>

namespace rotaworks {

TDM* DM = nullptr;

const QString TDM::ConnectionName = QStringLiteral("rotaworks");

namespace {
const QString kRes = QStringLiteral("Resource");

QString SqlText(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// SQL that gives, for each value of `compared`, the text shown for it (a literal each), and
// `otherwise` for any other value: a calculated column sorts by it as it shows.
QString ShownTextSql(const QString& compared, const std::vector<std::pair<QString, QString>>& shown,
                     const QString& otherwise) {
    // A case that never holds keeps the expression whole when there is nothing to name.
    QString sql = shown.empty() ? QStringLiteral("CASE WHEN 1 = 0 THEN ''") : QStringLiteral("CASE");
    for (const auto& [value, text] : shown)
        sql += QStringLiteral(" WHEN %1 = %2 THEN %3").arg(compared, value, SqlText(text));
    return sql + QStringLiteral(" ELSE %1 END").arg(otherwise);
}

// The punch types by their codes, shown as their captions. The codes differ by case only ("I"
// and "i"), while the column compares without case: a joined text compares with it.
QString TypenameSql(const QString& column, bool unknownAsItself) {
    std::vector<std::pair<QString, QString>> shown;
    for (const char* code : {"I", "O", "i", "o", "0", "1"})
        shown.emplace_back(SqlText(QString::fromLatin1(code)),
                           TDM::RecordTypeName(QString::fromLatin1(code), false));
    return ShownTextSql(QStringLiteral("(%1 || '')").arg(column), shown,
                        unknownAsItself ? column : QStringLiteral("''"));
}
} // namespace

// The tables' data sets read in key order: a database server keeps no insertion order, and the
// windows list these rows (and pick the first of them) as the file always gave them.
TDM::TDM()
    : QryDept(ConnectionName, QStringLiteral("Select * from Dept order by Deptid")),
      QryUser(ConnectionName, QStringLiteral("select * from Userinfo")),
      Qryrecord(ConnectionName, QStringLiteral("select * from Checkinout")),
      QryOP(ConnectionName, QStringLiteral("Select * from OPinfo order by OPid")),
      QryRlog(ConnectionName, QStringLiteral("select * from CheckLog where Logid=0")),
      QryOlog(ConnectionName, QStringLiteral("Select * from OPLog where Logid=0")),
      QryFree(ConnectionName, QStringLiteral("Select * from UserLeave where lsh=0 order by Userid")),
      Tableave(ConnectionName, QStringLiteral("Select * from LeaveClass order by Classid")),
      TabTime(ConnectionName, QStringLiteral("Select * from TimeTable order by Timeid")),
      TabClass(ConnectionName, QStringLiteral("Select * from Schedule order by Schid")),
      QryClasstime(ConnectionName,
                   QStringLiteral("Select * from Schtime where Schid=:Schid order by Beginday,Timeid")),
      QryUserClass(ConnectionName, QStringLiteral("Select * from Userinfo where Userid='0' order by Userid")),
      QryBClass(ConnectionName, QStringLiteral("Select * from Usershift")),
      Tabholiday(ConnectionName, QStringLiteral("Select * from Holiday order by Holidayid")),
      TabProg(ConnectionName, QStringLiteral("Select * from OutProg order by Progid")) {
    defineFields();
    CreateWorkTables();
}

TDM::~TDM() {
    Disconnect();
}

void TDM::defineFields() {
    QryUser.addField(QStringLiteral("DeptName"), [this](const QSqlRecord& r) {
        return QryDept.lookup(QStringLiteral("Deptid"), r.value(QStringLiteral("Deptid")),
                              QStringLiteral("DeptName"));
    });
    QryUser.addField(QStringLiteral("Userid_int"), [](const QSqlRecord& r) {
        return UseridInt(r.value(QStringLiteral("Userid")).toString());
    });

    auto userLookup = [this](const char* result) {
        return [this, result](const QSqlRecord& r) {
            return QryUser.lookup(QStringLiteral("Userid"), r.value(QStringLiteral("Userid")),
                                  QString::fromLatin1(result));
        };
    };
    // The record browser's and the change log's searches select each row's employee name and
    // department with it: no list of every employee is read for them.
    Qryrecord.addField(
        QStringLiteral("Typename"),
        [](const QSqlRecord& r) {
            return RecordTypeName(r.value(QStringLiteral("CheckType")).toString(), true);
        },
        [] { return TypenameSql(QStringLiteral("CheckType"), true); });
    // Years of punches: the browser shows the first rows while the rest are counted, and a large
    // result is sorted into the list of its punches' keys, so no screen waits for a deep page.
    Qryrecord.setBackgroundCount(true);
    Qryrecord.setRowKey(QStringLiteral("Logid"));

    QryRlog.addField(
        QStringLiteral("Edittype"),
        [](const QSqlRecord& r) { return EditTypeName(r.value(QStringLiteral("OPFlag"))); },
        [] {
            std::vector<std::pair<QString, QString>> shown;
            for (int flag = 1; flag <= 3; ++flag)
                shown.emplace_back(QString::number(flag), EditTypeName(flag));
            return ShownTextSql(QStringLiteral("OPFlag"), shown, QStringLiteral("''"));
        });
    QryRlog.addField(
        QStringLiteral("Typename"),
        [](const QSqlRecord& r) {
            return RecordTypeName(r.value(QStringLiteral("Checktype")).toString(), false);
        },
        [] { return TypenameSql(QStringLiteral("Checktype"), false); });

    QryOlog.addField(
        QStringLiteral("OPname"),
        [this](const QSqlRecord& r) {
            return QryOP.lookup(QStringLiteral("OPid"), r.value(QStringLiteral("OPid")),
                                QStringLiteral("Name"));
        },
        // The names the rows show: those of the operator list the lookup reads.
        [this] {
            std::vector<std::pair<QString, QString>> shown;
            for (int row = 0; row < QryOP.rowCount(); ++row)
                shown.emplace_back(QString::number(QryOP.fieldValue(row, QStringLiteral("OPid")).toInt()),
                                   QryOP.fieldValue(row, QStringLiteral("Name")).toString());
            return ShownTextSql(QStringLiteral("OPid"), shown, QStringLiteral("''"));
        });

    // The leave window's searches select the leave type's name with the periods.
    QryFree.addField(QStringLiteral("LeaveType"), [this](const QSqlRecord& r) {
        const QVariant id = r.value(QStringLiteral("LeaveClassid"));
        if (id.toInt() == 0 || !r.contains(QStringLiteral("LeaveClassname"))) return LeaveTypeName(id);
        return r.value(QStringLiteral("LeaveClassname")).toString();
    });

    TabClass.addField(QStringLiteral("Unitsname"),
                      [](const QSqlRecord& r) { return UnitsName(r.value(QStringLiteral("Units"))); });
    QryClasstime.addField(QStringLiteral("Timename"), [this](const QSqlRecord& r) {
        return TabTime.lookup(QStringLiteral("Timeid"), r.value(QStringLiteral("Timeid")),
                              QStringLiteral("Timename"));
    });
    QryUserClass.addField(QStringLiteral("Deptname"), userLookup("DeptName"));
    QryUserClass.addField(QStringLiteral("UserClass"), [this](const QSqlRecord& r) -> QVariant {
        if (SkipUserClassCalc) return {};
        return UserClassOn(r.value(QStringLiteral("Userid")).toString(), platform::now().date());
    });
    QryBClass.addField(QStringLiteral("Classname"), [this](const QSqlRecord& r) {
        return TabClass.lookup(QStringLiteral("Schid"), r.value(QStringLiteral("Schid")),
                               QStringLiteral("Schname"));
    });
}

bool TDM::Connect(const QString& connectionString, QString* error) {
    Disconnect();
    if (!tallydb::OpenDbConnection(ConnectionName, connectionString, ExeDir(), error)) return false;
    QSqlDatabase connection = db();
    if (tallydb::CreateConnectionWorkTables(connection, error)) return true;
    Disconnect();
    return false;
}

void TDM::Disconnect() {
    for (TDataSet* d : {&QryDept, &QryUser, &Qryrecord, &QryOP, &QryRlog, &QryOlog, &QryFree, &Tableave,
                        &TabTime, &TabClass, &QryClasstime, &QryUserClass, &QryBClass, &Tabholiday, &TabProg})
        d->close();
    tallydb::CloseDbConnection(ConnectionName);
}

bool TDM::Connected() const {
    return tallydb::DbConnectionOpen(ConnectionName);
}

// A connection the server closed (it restarted) is opened again here, before the operation uses it.
QSqlDatabase TDM::db() const {
    return tallydb::LiveDatabase(ConnectionName);
}

void TDM::CreateWorkTables() {
    MemClass.setLayout(MemClassLayout());
    MemTab.setLayout(MemTabLayout());
    MemUClass.setLayout(MemUClassLayout());
    MemRecord.setLayout(MemRecordLayout());
    MemRecord2.setLayout(MemRecordLayout());
    MemAbnor.setLayout(MemAbnorLayout());
    MemStat.setLayout(MemStatBaseLayout());
    MemDay.setLayout(MemDayLayout());
}

bool TDM::ResetDeptUserQueries(QString* error) {
    QryDept.setStatement(QStringLiteral("select * from Dept order by Deptid"));
    const bool ok = QryDept.open(error);
    QryUser.setStatement(QStringLiteral("select * from Userinfo"));
    return ok;
}

QString TDM::RecordTypeName(const QString& code, bool unknownAsItself) {
    const QString name = CheckTypeName(code);
    return name.isEmpty() && unknownAsItself ? code : name;
}

QString TDM::EditTypeName(const QVariant& opFlag) {
    switch (opFlag.isNull() ? 0 : opFlag.toInt()) {
    case 1:
        return GetLangText(kRes, QStringLiteral("RecordEditType1"), QStringLiteral("增加"));
    case 2:
        return GetLangText(kRes, QStringLiteral("RecordEditType2"), QStringLiteral("修改"));
    case 3:
        return GetLangText(kRes, QStringLiteral("RecordEditType3"), QStringLiteral("删除"));
    default:
        return {};
    }
}

QString TDM::UnitsName(const QVariant& units) {
    if (units.isNull()) return {};
    switch (units.toInt()) {
    case 0:
        return GetLangText(kRes, QStringLiteral("Unit1"), QStringLiteral("天"));
    case 1:
        return GetLangText(kRes, QStringLiteral("Unit2"), QStringLiteral("周"));
    case 2:
        return GetLangText(kRes, QStringLiteral("Unit3"), QStringLiteral("月"));
    default:
        return {};
    }
}

QVariant TDM::UseridInt(const QString& userid) {
    if (userid.isEmpty()) return {};
    bool ok = false;
    const int v = userid.toInt(&ok, 10);
    return ok ? QVariant(v) : QVariant();
}

QString TDM::LeaveTypeName(const QVariant& leaveClassid) const {
    const int id = leaveClassid.toInt();
    if (id == 0) return GetLangText(kRes, QStringLiteral("Beaway"), QStringLiteral("公出"));
    QSqlQuery q(db());
    if (!q.prepare(QStringLiteral("SELECT Classname FROM LeaveClass WHERE Classid = ?"))) return QString();
    q.addBindValue(id);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

QString TDM::UserClassOn(const QString& userid, const QDate& day) const {
    const QString text = platform::DateText(day);
    QSqlQuery q(db());
    if (!q.prepare(
            QStringLiteral("SELECT Schid FROM Usershift WHERE Userid = ? AND BeginDate <= ? AND EndDate >= ? "
                           "ORDER BY BeginDate DESC")))
        return {};
    q.addBindValue(userid);
    q.addBindValue(text);
    q.addBindValue(text);
    if (!q.exec() || !q.next()) return {};
    const int schid = q.value(0).toInt();
    QSqlQuery s(db());
    if (!s.prepare(QStringLiteral("SELECT Schname FROM Schedule WHERE Schid = ?"))) return QString();
    s.addBindValue(schid);
    return s.exec() && s.next() ? s.value(0).toString() : QString();
}

} // namespace rotaworks
