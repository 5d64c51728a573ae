// Loads the system parameters and statistic rules, adding the rows an empty database lacks.
#include "input/CalcParams.h"

#include "input/DeptTree.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace rotaworks {

namespace {

// Gives false so that a caller can report and leave in one statement. It must get the query that
// failed, since the message is read from that object.
bool fail(const QSqlQuery& q, QString* error) {
    if (error) *error = q.lastError().text();
    return false;
}

// A NULL, or a column the table does not have, gives an invalid or null variant and so reads as 0;
// the two readers below rely on the same rule.
int intOf(const QSqlRecord& r, const char* column) {
    return r.value(QString::fromLatin1(column)).toInt();
}
double realOf(const QSqlRecord& r, const char* column) {
    return r.value(QString::fromLatin1(column)).toDouble();
}
// Goes through the integer, so any nonzero number counts as true, -1 included.
bool boolOf(const QSqlRecord& r, const char* column) {
    return r.value(QString::fromLatin1(column)).toInt() != 0;
}

// Without an ORDER BY, the row used is whichever the database returns first.
bool selectBasePara(QSqlDatabase& db, QSqlQuery& q) {
    q = QSqlQuery(db);
    return q.exec(QStringLiteral("SELECT * FROM BasePara"));
}

// Inserts the row holding only the company and, when there is no root department, the root.
bool createBasePara(QSqlDatabase& db, const QString& company, QString* error) {
    QSqlQuery ins(db);
    if (!ins.prepare(QStringLiteral("INSERT INTO BasePara (Company) VALUES (?)"))) return fail(ins, error);
    ins.addBindValue(company);
    if (!ins.exec()) return fail(ins, error);
    return EnsureRootDept(db, company, error);
}

} // namespace

bool RenameLegacyItems(QSqlDatabase& db, QString* error) {
    struct Rename {
        const char* table;
        const char* column;
        const char* to;
        const char* from;
    };
    // Each entry reads table, column, new name, old name; the new name is bound first below, to
    // match the order of the placeholders.
    static const Rename renames[] = {
        {"DefineField", "FieldName", "Field1", "职务"},  {"DefineField", "FieldName", "Field2", "学历"},
        {"DefineField", "FieldName", "Field3", "专业"},  {"DefineField", "FieldName", "Field4", "民族"},
        {"Statitems", "Itemname", "Normal", "正常"},     {"Statitems", "Itemname", "Late", "迟到"},
        {"Statitems", "Itemname", "Early", "早退"},      {"Statitems", "Itemname", "BLeave", "公出"},
        {"Statitems", "Itemname", "Leave", "请假"},      {"Statitems", "Itemname", "Absent", "旷工"},
        {"Statitems", "Itemname", "Out", "外出"},        {"Statitems", "Itemname", "Overtime", "加班"},
        {"Statitems", "Itemname", "FreeOT", "自由加班"},
    };
    // No transaction is opened here, so after a failure the earlier renamings stay unless the
    // caller rolls back. Running it again is harmless, as names already changed no longer match.
    for (const Rename& r : renames) {
        QSqlQuery q(db);
        // Table and column names cannot be bound as values, so they are put into the text; they
        // come only from the fixed list above.
        if (!q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                           .arg(QLatin1String(r.table), QLatin1String(r.column))))
            return fail(q, error);
        q.addBindValue(QString::fromLatin1(r.to));
        q.addBindValue(QString::fromUtf8(r.from));
        if (!q.exec()) return fail(q, error);
    }
    return true;
}

bool LoadStatRule(QSqlDatabase& db, const QString& name, TRULE& rule, QString* error) {
    // Shared by the first look and the one after the insert, so both read the row in the same way.
    auto select = [&](QSqlQuery& q) {
        q = QSqlQuery(db);
        if (!q.prepare(QStringLiteral("SELECT * FROM Statitems WHERE Itemname = ? ORDER BY Itemid")))
            return false;
        q.addBindValue(name);
        return q.exec();
    };
    QSqlQuery q(db);
    if (!select(q)) return fail(q, error);
    if (!q.next()) {
        QSqlQuery ins(db);
        if (!ins.prepare(QStringLiteral("INSERT INTO Statitems (Itemname) VALUES (?)")))
            return fail(ins, error);
        ins.addBindValue(name);
        if (!ins.exec()) return fail(ins, error);
        // Reading the new row back picks up whatever defaults the database gave its other columns.
        if (!select(q)) return fail(q, error);
        if (!q.next()) {
            if (error) *error = QStringLiteral("Statitems: %1").arg(name);
            return false;
        }
    }
    const QSqlRecord r = q.record();
    // `rule` is first written here, so every failure above leaves it as the caller passed it.
    rule.Itemname = name;
    rule.Units = intOf(r, "Units");
    rule.MinUnit = realOf(r, "MinUnit");
    rule.SRControl = intOf(r, "SRControl");
    rule.Isaddup = boolOf(r, "Isaddup");
    rule.Istimes = boolOf(r, "Istimes");
    return true;
}

bool LoadBaseParaRules(QSqlDatabase& db, const QString& company, TBasePar& basePar, TRuleSet& rules,
                       QString* error) {
    QSqlQuery q(db);
    if (!selectBasePara(db, q)) return fail(q, error);
    if (!q.next()) {
        // Set before the insert, so the company name is there even when creating the row fails.
        basePar.Company = company;
        if (!createBasePara(db, company, error)) return false;
        // The second read lets a new row take the same path as an existing one, with column
        // defaults included.
        if (!selectBasePara(db, q)) return fail(q, error);
        if (!q.next()) {
            if (error) *error = QStringLiteral("BasePara");
            return false;
        }
    }
    const QSqlRecord r = q.record();
    basePar.Company = r.value(QStringLiteral("Company")).toString();
    basePar.Workdaylong = intOf(r, "Workdaylong");
    basePar.Twoday = intOf(r, "Twoday");
    basePar.Noclockin = boolOf(r, "Noclockin");
    basePar.Noclockout = boolOf(r, "Noclockout");
    basePar.Isovertime = boolOf(r, "Isovertime");
    basePar.Latetime = intOf(r, "Latetime");
    basePar.Leavetime = intOf(r, "Leavetime");
    basePar.Overtime = intOf(r, "Overtime");
    basePar.WOvertime = realOf(r, "WOvertime");
    basePar.HOvertime = realOf(r, "HOvertime");
    basePar.FOvertime = realOf(r, "FOvertime");
    basePar.IsovertimeIn = boolOf(r, "IsovertimeIn");
    basePar.OvertimeIn = intOf(r, "OvertimeIn");
    basePar.DeductIn = boolOf(r, "DeductIn");
    basePar.DeductOut = boolOf(r, "DeductOut");
    // Drops the finished SELECT before the updates below, because an open result can hold a lock
    // on some databases. The values were already copied out of the record.
    q = QSqlQuery();

    // Must run before the rules are loaded: otherwise LoadStatRule would not find "Late" in an
    // older table and would insert an empty row beside the one still under its old name.
    if (!RenameLegacyItems(db, error)) return false;
    // Position i in kStatItemNames is also the RuleItem index, so the two orders must be changed
    // together.
    for (size_t i = 0; i < rules.size(); ++i)
        if (!LoadStatRule(db, QLatin1String(kStatItemNames[i]), rules[i], error)) return false;
    return true;
}

} // namespace rotaworks
