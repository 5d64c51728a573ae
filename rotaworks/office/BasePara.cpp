#include "BasePara.h"

#include "OfficeGlobals.h"
#include "OfficeLang.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace rotaworks {

namespace {

bool fail(const QSqlQuery& q, QString* error) {
    if (error) *error = q.lastError().text();
    return false;
}

int intOf(const QSqlRecord& r, const char* column) {
    return r.value(QString::fromLatin1(column)).toInt();
}
double realOf(const QSqlRecord& r, const char* column) {
    return r.value(QString::fromLatin1(column)).toDouble();
}
bool boolOf(const QSqlRecord& r, const char* column) {
    return r.value(QString::fromLatin1(column)).toInt() != 0;
}

bool selectBasePara(QSqlDatabase& db, QSqlQuery& q) {
    q = QSqlQuery(db);
    return q.exec(QStringLiteral("SELECT * FROM BasePara"));
}

} // namespace

bool RenameLegacyItems(QSqlDatabase& db, QString* error) {
    struct Rename {
        const char* table;
        const char* column;
        const char* to;
        const char* from;
    };
    static const Rename renames[] = {
        {"DefineField", "FieldName", "Field1", "职务"},  {"DefineField", "FieldName", "Field2", "学历"},
        {"DefineField", "FieldName", "Field3", "专业"},  {"DefineField", "FieldName", "Field4", "民族"},
        {"Statitems", "Itemname", "Normal", "正常"},     {"Statitems", "Itemname", "Late", "迟到"},
        {"Statitems", "Itemname", "Early", "早退"},      {"Statitems", "Itemname", "BLeave", "公出"},
        {"Statitems", "Itemname", "Leave", "请假"},      {"Statitems", "Itemname", "Absent", "旷工"},
        {"Statitems", "Itemname", "Out", "外出"},        {"Statitems", "Itemname", "Overtime", "加班"},
        {"Statitems", "Itemname", "FreeOT", "自由加班"},
    };
    for (const Rename& r : renames) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                      .arg(QLatin1String(r.table), QLatin1String(r.column)));
        q.addBindValue(QString::fromLatin1(r.to));
        q.addBindValue(QString::fromUtf8(r.from));
        if (!q.exec()) return fail(q, error);
    }
    return true;
}

bool LoadStatRule(QSqlDatabase& db, int item, const QString& name, QString* error) {
    if (item < 0 || item >= Item::Count) return false;
    auto select = [&](QSqlQuery& q) {
        q = QSqlQuery(db);
        q.prepare(QStringLiteral("SELECT * FROM Statitems WHERE Itemname = ?"));
        q.addBindValue(name);
        return q.exec();
    };
    QSqlQuery q(db);
    if (!select(q)) return fail(q, error);
    if (!q.next()) {
        QSqlQuery ins(db);
        ins.prepare(QStringLiteral("INSERT INTO Statitems (Itemname) VALUES (?)"));
        ins.addBindValue(name);
        if (!ins.exec()) return fail(ins, error);
        if (!select(q)) return fail(q, error);
        if (!q.next()) {
            if (error) *error = QStringLiteral("Statitems: %1").arg(name);
            return false;
        }
    }
    const QSqlRecord r = q.record();
    TRULE& rule = Rule[static_cast<size_t>(item)];
    rule.Itemname = name;
    rule.Units = intOf(r, "Units");
    rule.MinUnit = realOf(r, "MinUnit");
    rule.SRControl = intOf(r, "SRControl");
    rule.Isaddup = boolOf(r, "Isaddup");
    rule.Istimes = boolOf(r, "Istimes");
    return true;
}

bool LoadBaseParaData(QSqlDatabase& db, QString* error) {
    RulesLoaded = false;
    QSqlQuery q(db);
    if (!selectBasePara(db, q)) return fail(q, error);
    if (!q.next()) {
        const QString company =
            GetLangText(QStringLiteral("Resource"), QStringLiteral("Company"), QStringLiteral("总公司"));
        BasePar.Company = company;
        QSqlQuery ins(db);
        ins.prepare(QStringLiteral("INSERT INTO BasePara (Company) VALUES (?)"));
        ins.addBindValue(company);
        if (!ins.exec()) return fail(ins, error);
        QSqlQuery root(db);
        if (!root.exec(QStringLiteral("SELECT Deptid FROM Dept WHERE SupDeptid = 0")))
            return fail(root, error);
        if (!root.next()) {
            QSqlQuery dept(db);
            dept.prepare(QStringLiteral("INSERT INTO Dept (DeptName, SupDeptid) VALUES (?, 0)"));
            dept.addBindValue(company);
            if (!dept.exec()) return fail(dept, error);
        }
        if (!selectBasePara(db, q)) return fail(q, error);
        if (!q.next()) {
            if (error) *error = QStringLiteral("BasePara");
            return false;
        }
    }
    const QSqlRecord r = q.record();
    BasePar.Company = r.value(QStringLiteral("Company")).toString();
    BasePar.Workdaylong = intOf(r, "Workdaylong");
    BasePar.Twoday = intOf(r, "Twoday");
    BasePar.Noclockin = boolOf(r, "Noclockin");
    BasePar.Noclockout = boolOf(r, "Noclockout");
    BasePar.Isovertime = boolOf(r, "Isovertime");
    BasePar.Latetime = intOf(r, "Latetime");
    BasePar.Leavetime = intOf(r, "Leavetime");
    BasePar.Overtime = intOf(r, "Overtime");
    BasePar.WOvertime = realOf(r, "WOvertime");
    BasePar.HOvertime = realOf(r, "HOvertime");
    BasePar.FOvertime = realOf(r, "FOvertime");
    BasePar.IsovertimeIn = boolOf(r, "IsovertimeIn");
    BasePar.OvertimeIn = intOf(r, "OvertimeIn");
    BasePar.DeductIn = boolOf(r, "DeductIn");
    BasePar.DeductOut = boolOf(r, "DeductOut");
    q = QSqlQuery();

    if (!RenameLegacyItems(db, error)) return false;
    for (int i = 0; i < Item::Count; ++i)
        if (!LoadStatRule(db, i, QString::fromLatin1(StatItemNames[static_cast<size_t>(i)]), error))
            return false;
    RulesLoaded = true;
    return true;
}

} // namespace rotaworks
