// The operators of OPinfo as the operators window keeps them, apart from the window.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <vector>

namespace rotaworks {

// The operators of `OPinfo` as the operators window keeps them, apart from the window.

// The rights text of the checked items: 'Y' for a checked item, 'N' for an unchecked one, 'N' after
// the last item; always 32 characters.
QString RightsText(const std::vector<bool>& checked);
// The items a rights text checks: item n when character n is 'Y'. An empty text grants nothing and
// so checks nothing.
std::vector<bool> RightsChecks(const QString& authority, int count);

struct OperatorRecord {
    int OPid = 0;
    QString Name;
    QString Authority;
    QString Deptpower;
};

enum class OperatorWrite {
    Done,
    EmptyName, // a blank name cannot be chosen at the login
    SameName,  // another operator has the name; the login would never reach this one
    Failed,    // the database refused; `error` holds its message
};

// Adds the operator with the stored password `storedPwd` and, in the same transaction, the
// operator-log line `logText`; `record.OPid` receives the new id.
OperatorWrite AddOperator(QSqlDatabase& db, OperatorRecord& record, const QString& storedPwd,
                          const QString& logText, QString* error = nullptr);
// Changes name, rights and departments of `record.OPid` (the password stays) and writes the
// operator-log line `logText`, in one transaction.
OperatorWrite UpdateOperator(QSqlDatabase& db, const OperatorRecord& record, const QString& logText,
                             QString* error = nullptr);
// Writes the operator-log line `logText` and deletes the operator, in one transaction.
bool DeleteOperator(QSqlDatabase& db, int opid, const QString& logText, QString* error = nullptr);

// The password of a new operator in its stored form, from [SYSCONTROL] DefaultOpPwd of the settings
// file: a value already in the hash form is kept, any other value is hashed, an empty one stays
// empty (no password).
QString DefaultOperatorPassword();

enum class PasswordCheck { Match, Wrong, NoOperator, Failed };
// Checks `typed` against the operator's stored password: its hash, or the older scrambled form
// under `legacyKey`; an empty stored value is matched by an empty password only.
PasswordCheck CheckOperatorPassword(QSqlDatabase& db, int opid, const QString& typed, uint16_t legacyKey,
                                    QString* error = nullptr);
// Stores the hash of `password` (empty: no password) and writes the operator-log line `logText`, in
// one transaction; false when the database refused or the operator no longer exists (then `error`
// stays empty).
bool SetOperatorPassword(QSqlDatabase& db, int opid, const QString& password, const QString& logText,
                         QString* error = nullptr);

} // namespace rotaworks
