// Department rights of an operator and the department tree and id lists built from them.
#include "input/DeptTree.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace rotaworks {

QString DeptItem(int deptid) {
    return QStringLiteral("A%1Z").arg(deptid);
}

bool DeptPermitted(const QString& deptpower, int deptid) {
    // The closing "Z" keeps ids apart: looking for "A1Z" does not match inside "A12Z".
    return deptpower.contains(DeptItem(deptid));
}

QList<int> DeptPowerIds(const QString& deptpower) {
    QList<int> ids;
    QString rest = deptpower.trimmed();
    // Each round cuts one piece off the front, so the loop ends when no "Z" is left. "A3ZB5ZA7Z"
    // gives 3 and 7, and repeated ids stay repeated.
    for (qsizetype z = rest.indexOf(QLatin1Char('Z')); z >= 0; z = rest.indexOf(QLatin1Char('Z'))) {
        const QString piece = rest.left(z);
        rest.remove(0, z + 1);
        if (!piece.startsWith(QLatin1Char('A'))) continue;
        bool ok = false;
        const int id = piece.mid(1).toInt(&ok);
        // toInt alone would also accept a sign or leading blanks, as in "A-5"; the digit test
        // rejects those.
        if (ok && piece.size() > 1 && piece.at(1).isDigit()) ids << id;
    }
    return ids;
}

QString DeptIdList(const QList<int>& ids) {
    QStringList parts;
    for (const int id : ids)
        parts << QString::number(id);
    return parts.isEmpty() ? QStringLiteral("-1") : parts.join(QLatin1Char(','));
}

QString DeptPowerToIdList(const QString& deptpower) {
    return DeptIdList(DeptPowerIds(deptpower));
}

QList<int> DeptIdsOfList(const QString& list) {
    QList<int> ids;
    for (const QString& piece : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = piece.trimmed().toInt(&ok);
        if (ok) ids << id;
    }
    if (ids.isEmpty()) ids << -1;
    return ids;
}

QString DeptScopeCondition(const QString& deptidColumn, const QList<int>& ids, const QString& placeholders) {
    // The list text is used twice in the full condition, so the caller's placeholders must be
    // names that may occur more than once in a statement.
    const QString list = placeholders.isEmpty() ? DeptIdList(ids) : placeholders;
    const QString listed = QStringLiteral("%1 IN (%2)").arg(deptidColumn, list);
    // An empty scope must stop here. With no rows in Dept, both NOT EXISTS parts below would hold
    // and the condition would pick everybody.
    if (ids.isEmpty() || ids == QList<int>{-1}) return QLatin1Char('(') + listed + QLatin1Char(')');
    // The first NOT EXISTS finds employees whose department is not in Dept, NULL included, since
    // NULL equals nothing. The second holds only when no department lies outside the list: with 1,
    // 2 and 3 in Dept, the list 1,2 leaves 3 over and adds nobody.
    return QStringLiteral("(%1 OR (NOT EXISTS (SELECT 1 FROM Dept sd WHERE sd.Deptid = %2) AND "
                          "NOT EXISTS (SELECT 1 FROM Dept sd WHERE sd.Deptid NOT IN (%3))))")
        .arg(listed, deptidColumn, list);
}

QString DeptScopeCondition(const QString& deptidColumn, const QString& idList) {
    return DeptScopeCondition(deptidColumn, DeptIdsOfList(idList));
}

namespace {

struct DeptRow {
    int Deptid;
    int SupDeptid;
    QString DeptName;
};

void attachChildren(DeptNode& node, const QHash<int, std::vector<DeptRow>>& byParent,
                    const QString& deptpower, DeptScope scope, QSet<int>& placed) {
    const auto it = byParent.find(node.Deptid);
    if (it == byParent.end()) return;
    for (const DeptRow& row : *it) {
        const bool permitted = DeptPermitted(deptpower, row.Deptid);
        // A department skipped for lack of permission takes its whole subtree with it, since the
        // recursion is never entered. The `placed` test keeps an id from appearing twice and from
        // recursing without end.
        if ((scope == DeptScope::Operator && !permitted) || placed.contains(row.Deptid)) continue;
        placed.insert(row.Deptid);
        DeptNode child{row.Deptid, row.DeptName, permitted, {}};
        // The child is filled before it is moved into its parent, so its subtree goes along with
        // it.
        attachChildren(child, byParent, deptpower, scope, placed);
        node.children.push_back(std::move(child));
    }
}

// The node of `Deptid` in the forest and its parent (nullptr for a root); nullptr when there is none.
const DeptNode* findDept(const std::vector<DeptNode>& nodes, int Deptid, const DeptNode* parent,
                         const DeptNode** parentOut) {
    for (const DeptNode& n : nodes) {
        if (n.Deptid == Deptid) {
            *parentOut = parent;
            return &n;
        }
        // Passes the current node down as the parent; `parentOut` is written only where the
        // department is found.
        if (const DeptNode* found = findDept(n.children, Deptid, &n, parentOut)) return found;
    }
    return nullptr;
}

} // namespace

bool EnsureRootDept(const QSqlDatabase& db, const QString& company, QString* error) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Deptid FROM Dept WHERE SupDeptid = 0"))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    // Any root will do, whatever its name; an existing one is not renamed to the company.
    if (q.next()) return true;
    QSqlQuery ins(db);
    if (!ins.prepare(QStringLiteral("INSERT INTO Dept (DeptName, SupDeptid) VALUES (?, 0)"))) {
        if (error) *error = ins.lastError().text();
        return false;
    }
    ins.addBindValue(company);
    if (!ins.exec()) {
        if (error) *error = ins.lastError().text();
        return false;
    }
    return true;
}

std::vector<DeptNode> LoadDeptTree(const QSqlDatabase& db, const QString& deptpower, DeptScope scope,
                                   QString* error) {
    std::vector<DeptNode> roots;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Deptid, DeptName FROM Dept WHERE SupDeptid = 0 ORDER BY Deptid"))) {
        if (error) *error = q.lastError().text();
        return roots;
    }
    // Holds the roots first, so that no root can be attached again as a child.
    QSet<int> placed;
    while (q.next()) {
        const int id = q.value(0).toInt();
        placed.insert(id);
        roots.push_back(DeptNode{id, q.value(1).toString(), DeptPermitted(deptpower, id), {}});
    }
    QSqlQuery sub(db);
    // A row whose SupDeptid is NULL meets neither this condition nor the one for roots, so it does
    // not enter the tree.
    if (!sub.exec(QStringLiteral("SELECT Deptid, DeptName, SupDeptid FROM Dept WHERE SupDeptid <> 0 "
                                 "ORDER BY SupDeptid, Deptid"))) {
        if (error) *error = sub.lastError().text();
        return {};
    }
    // Grouping by parent lets one query serve the whole tree, and the ORDER BY leaves each group
    // sorted by id.
    QHash<int, std::vector<DeptRow>> byParent;
    while (sub.next())
        byParent[sub.value(2).toInt()].push_back(
            DeptRow{sub.value(0).toInt(), sub.value(2).toInt(), sub.value(1).toString()});
    // Runs after all roots are stored, so the vector no longer grows while its nodes are being
    // filled.
    for (DeptNode& root : roots)
        attachChildren(root, byParent, deptpower, scope, placed);
    return roots;
}

QList<int> ChildIdsBelow(const DeptNode& node) {
    QList<int> ids;
    for (const DeptNode& child : node.children) {
        // A department comes before those below it: children 2 (with 5 below it) and 3 give 2, 5,
        // 3.
        ids << child.Deptid;
        ids << ChildIdsBelow(child);
    }
    return ids;
}

QList<int> DeptAndChildIds(const std::vector<DeptNode>& tree, int Deptid, bool* hasParent) {
    const DeptNode* parent = nullptr;
    const DeptNode* node = findDept(tree, Deptid, nullptr, &parent);
    // False both for a root and for a department the tree does not hold.
    if (hasParent) *hasParent = node && parent;
    QList<int> ids{Deptid};
    if (node) ids << ChildIdsBelow(*node);
    return ids;
}

} // namespace rotaworks
