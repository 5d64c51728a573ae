// Department rights of an operator and the department tree and id lists built from them.
#pragma once

// Department rights and the department tree an operator sees. `Deptpower` holds "A<Deptid>Z" per
// permitted department; id lists for "in (...)" are built from the integers parsed out of it, never
// from the stored text itself.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace rotaworks {

// "A<Deptid>Z".
QString DeptItem(int deptid);
bool DeptPermitted(const QString& deptpower, int deptid);
// The permitted ids in the order of the text: each piece up to a "Z" that is "A" and a number (a
// piece that is not is passed over); text after the last "Z" is ignored.
QList<int> DeptPowerIds(const QString& deptpower);
// Ids joined by ","; "-1" when there is none, so a filter on the list matches nothing.
QString DeptIdList(const QList<int>& ids);
// DeptIdList of DeptPowerIds.
QString DeptPowerToIdList(const QString& deptpower);
// The ids of a list joined by "," (an operator's department id list, a department and those below
// it): every piece that is a whole number, in order; -1 alone when none is, so that a filter on the
// list matches nothing.
QList<int> DeptIdsOfList(const QString& list);

// The condition that picks the employees of the departments `ids`, for a statement in which
// `deptidColumn` names the `Deptid` of a `Userinfo` row with its table or alias ("u.Deptid"): the
// employees of those departments and, when the list holds every department of `Dept`, also those of
// no department (none, 0, or one since deleted: terminals deliver their users without one), since the
// company's root stands for everybody there. An operator limited to some departments, and a
// department with those below it, never reach them. The ids are written as numbers, or, with
// `placeholders`, the list's text between the parentheses is that (names the caller binds to the same
// ids). Every window's employee list and the calculation run choose their employees with it.
QString DeptScopeCondition(const QString& deptidColumn, const QList<int>& ids,
                           const QString& placeholders = {});
// The same for a list joined by "," (DeptIdsOfList).
QString DeptScopeCondition(const QString& deptidColumn, const QString& idList);

// One department of a tree, with its children in the order of their ids.
struct DeptNode {
    int Deptid = 0;
    QString DeptName;
    bool Permitted = false; // its item occurs in the operator's department rights
    std::vector<DeptNode> children;
};

enum class DeptScope {
    Operator, // roots always, other departments only when permitted
    All,      // every department, each marked by its permission
};

// Makes sure the table has a root department (SupDeptid 0), named after the company.
bool EnsureRootDept(const QSqlDatabase& db, const QString& company, QString* error = nullptr);

// The department forest: the roots in table order, each department below the department it names
// as its parent. A department whose parent is not in the tree is left out, whatever the order of
// the rows; cycles without a root are never reached. On a database error the message is in `error`
// and the forest is empty.
std::vector<DeptNode> LoadDeptTree(const QSqlDatabase& db, const QString& deptpower, DeptScope scope,
                                   QString* error = nullptr);

// The id of every department below `node`, depth first.
QList<int> ChildIdsBelow(const DeptNode& node);

// The department `Deptid` followed by every department below it in `tree`, depth first; only the
// department itself when the tree does not hold it. `hasParent` tells whether the tree shows it
// under another department.
QList<int> DeptAndChildIds(const std::vector<DeptNode>& tree, int Deptid, bool* hasParent = nullptr);

} // namespace rotaworks
