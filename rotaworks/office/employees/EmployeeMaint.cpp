// The writes and searches of the employee window, apart from its widgets.
#include "employees/EmployeeMaint.h"

#include "Database.h"
#include "TemplateFile.h"
#include "app/OpLog.h"
#include "database/DbTransaction.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace rotaworks {

namespace {

bool fail(const QSqlQuery& q, QString* error) {
    if (error) *error = q.lastError().text();
    return false;
}

bool run(QSqlQuery& q, const QString& sql, const QVariantList& values, QString* error) {
    if (!q.prepare(sql)) return fail(q, error);
    platform::BindValues(q, values);
    return q.exec() || fail(q, error);
}

QVariant dateOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

int MgFlagFromIndex(int index) {
    if (index == 0) return 1;
    if (index == 1) return 3;
    return index;
}

int IndexFromMgFlag(const QVariant& mgFlag) {
    bool ok = false;
    const int v = mgFlag.toInt(&ok);
    return ok && v == 3 ? 1 : 0;
}

SaveResult SaveEmployee(QSqlDatabase& db, SaveMode mode, int deptId, const EmployeeForm& form,
                        QString* error) {
    const QString number = form.Userid.trimmed();
    if (number.isEmpty()) return SaveResult::EmptyNumber;
    if (number.startsWith(QLatin1Char('0'))) return SaveResult::LeadingZero;
    const QString card = form.Cardnum.trimmed();

    QSqlQuery q(db);
    if (!card.isEmpty()) {
        if (!run(q, QStringLiteral("SELECT 1 FROM Userinfo WHERE Userid <> ? AND Cardnum = ?"),
                 {number, card}, error))
            return SaveResult::DbError;
        if (q.next()) return SaveResult::CardTaken;
    }

    const QVariantList fields{card,
                              form.Name,
                              form.IDCard,
                              form.Sex,
                              form.Nation,
                              dateOrNull(form.Brithday),
                              form.Educated,
                              form.Specialty,
                              form.Duty,
                              form.Telephone,
                              form.Mobile,
                              dateOrNull(form.EmployDate),
                              form.NativePlace,
                              form.Address,
                              form.Polity,
                              form.IsAtt ? 1 : 0,
                              form.Isovertime ? 1 : 0,
                              form.Isrest ? 1 : 0,
                              MgFlagFromIndex(form.UserTypeIndex),
                              form.GroupIndex};

    if (mode == SaveMode::Insert) {
        QVariantList values{number, deptId};
        values += fields;
        if (!run(q,
                 QStringLiteral("INSERT INTO Userinfo (Userid, Deptid, Cardnum, Name, IDCard, Sex, Nation, "
                                "Brithday, Educated, Specialty, Duty, Telephone, Mobile, EmployDate, "
                                "NativePlace, Address, Polity, IsAtt, Isovertime, Isrest, MgFlag, Groupid) "
                                "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 values, error)) {
            // The unique number refuses the row; the database's own text stays in `error`.
            QSqlQuery probe(db);
            return run(probe, QStringLiteral("SELECT 1 FROM Userinfo WHERE Userid = ?"), {number}, nullptr) &&
                           probe.next()
                       ? SaveResult::Duplicate
                       : SaveResult::DbError;
        }
        return SaveResult::Saved;
    }

    QVariantList values = fields;
    values << number;
    if (!run(q,
             QStringLiteral("UPDATE Userinfo SET Cardnum = ?, Name = ?, IDCard = ?, Sex = ?, Nation = ?, "
                            "Brithday = ?, Educated = ?, Specialty = ?, Duty = ?, Telephone = ?, Mobile = ?, "
                            "EmployDate = ?, NativePlace = ?, Address = ?, Polity = ?, IsAtt = ?, "
                            "Isovertime = ?, Isrest = ?, MgFlag = ?, Groupid = ? WHERE Userid = ?"),
             values, error))
        return SaveResult::DbError;
    return q.numRowsAffected() > 0 ? SaveResult::Saved : SaveResult::NotFound;
}

QList<int> ParseDeptIds(const QString& ids) {
    QList<int> out;
    for (const QString& part : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok) out << id;
    }
    if (out.isEmpty()) out << -1;
    return out;
}

namespace {

EmployeeQuery scopeQuery(const QString& deptIds, bool unassigned) {
    EmployeeQuery query;
    const QList<int> ids = ParseDeptIds(deptIds);
    QStringList names;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        names << QStringLiteral(":Dept") + QString::number(i);
        query.params.append({names.last(), ids[i]});
    }
    query.sql = QStringLiteral("SELECT * FROM Userinfo WHERE (Deptid IN (") + names.join(QLatin1Char(',')) +
                QLatin1Char(')');
    if (unassigned)
        query.sql += QStringLiteral(" OR NOT EXISTS (SELECT 1 FROM Dept WHERE Dept.Deptid = Userinfo.Deptid)");
    query.sql += QLatin1Char(')');
    return query;
}

} // namespace

EmployeeQuery DeptEmployeesQuery(const QString& deptIds, bool unassigned) {
    return scopeQuery(deptIds, unassigned);
}

EmployeeQuery SearchEmployeesQuery(const QString& deptIds, const QString& text) {
    EmployeeQuery query = scopeQuery(deptIds, true);
    if (text.isEmpty()) return query;
    query.sql += QStringLiteral(
        " AND (Userid = :Text OR Name LIKE :Pattern OR Telephone LIKE :Pattern OR Duty LIKE :Pattern)");
    query.params.append({QStringLiteral(":Text"), text});
    query.params.append({QStringLiteral(":Pattern"), QString(QLatin1Char('%') + text + QLatin1Char('%'))});
    return query;
}

QStringList DefineFieldItems(const QSqlDatabase& db, const QString& fieldName, QString* error) {
    QStringList items;
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT FieldValue FROM DefineField WHERE Fieldname = ? ORDER BY Fieldid"),
             {fieldName}, error))
        return items;
    while (q.next())
        items << q.value(0).toString();
    return items;
}

bool DeleteEmployees(QSqlDatabase& db, const QStringList& userIds, const QString& logText, QString* error) {
    if (userIds.isEmpty()) return true;
    {
        TDbTransaction t(db);
        if (!t.begun(error)) return false;
        QSqlQuery q(db);
        for (const QString& id : userIds)
            for (const char* table :
                 {"Checkinout", "CheckLog", "Usershift", "UserTempshift", "UserLeave", "Userinfo"})
                if (!run(q,
                         QStringLiteral("DELETE FROM ") + QLatin1String(table) +
                             QStringLiteral(" WHERE Userid = ?"),
                         {id}, error))
                    return false;
        if (!t.commit(error)) return false;
    }
    for (const QString& id : userIds)
        for (int n = 0; n < 2; ++n)
            if (const QString path = polldesk::UserTemplatePath(id, n); !path.isEmpty()) QFile::remove(path);
    WriteOpLog(db, logText);
    return true;
}

} // namespace rotaworks
