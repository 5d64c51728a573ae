// The punches of an import file appended to Checkinout, a share of the file at a time.
#pragma once

#include "SqlDialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

namespace tallydb {

// The punches of one import file into Checkinout, in the caller's transaction: each share of the
// file's entries is stored in a few statements, since a statement per punch would cost a server a
// round trip each. A punch of an employee who has one at that moment already, stored or earlier in
// the file, is a duplicate.
class PunchImport {
public:
    // `columns` of Checkinout, Userid and CheckTime among them.
    PunchImport(QSqlDatabase db, QStringList columns);

    // Whether `userid` is in Userinfo, asked of the database once per number for the whole file.
    // False with the database's error when it could not ask.
    bool IsEmployee(const QString& userid, bool* known, QSqlError* error);
    // The punch of entry `entry` of the current share, a value per column.
    void Add(size_t entry, QVariantList values);
    // Stores the punches added since the last call and tells `stored` of each, in the order added,
    // whether it was new. False with the database's error.
    bool Store(const std::function<void(size_t entry, bool added)>& stored, QSqlError* error);

private:
    static constexpr qsizetype kMaxRemembered = 100000;

    QSqlQuery findEmployee_;
    bool findPrepared_ = false;
    QHash<QString, bool> employees_;
    DuplicateSkippingInsert insert_;
    std::vector<QVariantList> rows_;
    std::vector<size_t> entries_; // the entry of each row
};

} // namespace tallydb
