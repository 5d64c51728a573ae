#pragma once

#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace rotaworks {

// Operator rights: `Authority` holds one 'Y' or 'N' per right, position 1 first; the first 16
// positions are used. An empty text grants nothing, and a position beyond its end counts as 'N'.
constexpr int kRightCount = 16;
bool RightGranted(const QString& authority, int position);
// Every right: what the administrator holds and a new first operator gets.
QString AllRights();

// Department rights: "A<Deptid>Z" per permitted department.
QString DeptItem(int deptid);
bool DeptPermitted(const QString& deptpower, int deptid);
// The permitted ids joined by "," in the order of the text, each parsed as an integer (a piece that
// is not a number is passed over); "-1" when nothing is left, so a filter on the list matches nothing.
QString DeptPowerToIdList(const QString& deptpower);
// "A<id>Z" for every department of the table.
QString AllDeptPower(QSqlDatabase& db, QString* error = nullptr);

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
bool EnsureRootDept(QSqlDatabase& db, const QString& company, QString* error = nullptr);

// The department forest: the roots in table order, each department below the department it names
// as its parent. A department whose parent is not in the tree is left out, whatever the order of
// the rows; cycles without a root are never reached.
std::vector<DeptNode> LoadDeptTree(QSqlDatabase& db, const QString& deptpower, DeptScope scope,
                                   QString* error = nullptr);

// The id of every department below `node`, depth first.
QString ChildIdsBelow(const DeptNode& node);

} // namespace rotaworks
