/*
 * Reads operator rights from two texts, one with a character per right and one with an item per
 * department, and builds department trees from the Dept table. The items written by DeptItem are
 * what DeptPermitted searches for and DeptPowerToIdList takes apart, so these three must agree on
 * their form. LoadDeptTree reads its rows before linking them, and ChildIdsBelow walks the nodes
 * it builds. Functions that query the database put the failure text in `error` when it is given.
 */
#include "Rights.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace rotaworks {

bool RightGranted(const QString& authority, int position) {
    if (position < 1 || position > authority.size()) return false;
    return authority.at(position - 1) != QLatin1Char('N');
}

QString AllRights() {
    return QString(32, QLatin1Char('Y'));
}

QString DeptItem(int deptid) {
    return QStringLiteral("A%1Z").arg(deptid);
}

// Both letters keep ids apart: neither "A1Z" nor "A2Z" occurs in "A12Z".
bool DeptPermitted(const QString& deptpower, int deptid) {
    return deptpower.contains(DeptItem(deptid));
}

QString DeptPowerToIdList(const QString& deptpower) {
    QStringList ids;
    QString rest = deptpower.trimmed();
    for (qsizetype z = rest.indexOf(QLatin1Char('Z')); z >= 0; z = rest.indexOf(QLatin1Char('Z'))) {
        const QString piece = rest.left(z);
        rest.remove(0, z + 1);
        if (!piece.startsWith(QLatin1Char('A'))) continue;
        bool ok = false;
        const int id = piece.mid(1).toInt(&ok);
        // toInt also takes a sign, so the digit test is what drops a negative id: "A3ZA-5ZA12Z"
        // gives "3,12".
        if (ok && piece.size() > 1 && piece.at(1).isDigit()) ids << QString::number(id);
    }
    return ids.isEmpty() ? QStringLiteral("-1") : ids.join(QLatin1Char(','));
}

// An empty result with `error` untouched means that the table has no departments.
QString AllDeptPower(QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Deptid FROM Dept ORDER BY Deptid"))) {
        if (error) *error = q.lastError().text();
        return {};
    }
    QString text;
    while (q.next())
        text += DeptItem(q.value(0).toInt());
    return text;
}

bool EnsureRootDept(QSqlDatabase& db, const QString& company, QString* error) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Deptid FROM Dept WHERE SupDeptid = 0"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    if (q.next()) return true;
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO Dept (DeptName, SupDeptid) VALUES (?, 0)"));
    ins.addBindValue(company);
    if (!ins.exec()) {
        if (error) *error = ins.lastError().text();
        return false;
    }
    return true;
}

namespace {

struct DeptRow {
    int Deptid;
    int SupDeptid;
    QString DeptName;
};

// An id goes into `placed` before its own children are visited, so a cycle or a repeated id ends
// there. Under DeptScope::Operator a department that is not permitted is skipped with its whole
// branch: if 2 is not permitted, a permitted 5 below it does not appear.
void attachChildren(DeptNode& node, const QHash<int, std::vector<DeptRow>>& byParent,
                    const QString& deptpower, DeptScope scope, QSet<int>& placed) {
    const auto it = byParent.find(node.Deptid);
    if (it == byParent.end()) return;
    for (const DeptRow& row : *it) {
        const bool permitted = DeptPermitted(deptpower, row.Deptid);
        if ((scope == DeptScope::Operator && !permitted) || placed.contains(row.Deptid)) continue;
        placed.insert(row.Deptid);
        DeptNode child{row.Deptid, row.DeptName, permitted, {}};
        attachChildren(child, byParent, deptpower, scope, placed);
        node.children.push_back(std::move(child));
    }
}

} // namespace

std::vector<DeptNode> LoadDeptTree(QSqlDatabase& db, const QString& deptpower, DeptScope scope,
                                   QString* error) {
    std::vector<DeptNode> roots;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Deptid, DeptName FROM Dept WHERE SupDeptid = 0 ORDER BY Deptid"))) {
        if (error) *error = q.lastError().text();
        return roots;
    }
    QSet<int> placed;
    while (q.next()) {
        const int id = q.value(0).toInt();
        placed.insert(id);
        roots.push_back(DeptNode{id, q.value(1).toString(), DeptPermitted(deptpower, id), {}});
    }
    QSqlQuery sub(db);
    if (!sub.exec(QStringLiteral("SELECT Deptid, DeptName, SupDeptid FROM Dept WHERE SupDeptid <> 0 "
                                 "ORDER BY SupDeptid, Deptid"))) {
        if (error) *error = sub.lastError().text();
        // The roots read so far are dropped, so a failure does not pass for a forest without
        // children.
        return {};
    }
    QHash<int, std::vector<DeptRow>> byParent;
    while (sub.next())
        byParent[sub.value(2).toInt()].push_back(
            DeptRow{sub.value(0).toInt(), sub.value(2).toInt(), sub.value(1).toString()});
    for (DeptNode& root : roots)
        attachChildren(root, byParent, deptpower, scope, placed);
    return roots;
}

// The result starts with a comma unless it is empty, so it can directly follow the node's own id:
// children 2 and 3, with 4 below 2, give ",2,4,3".
QString ChildIdsBelow(const DeptNode& node) {
    QString ids;
    for (const DeptNode& child : node.children) {
        ids += QLatin1Char(',') + QString::number(child.Deptid);
        ids += ChildIdsBelow(child);
    }
    return ids;
}

} // namespace rotaworks
