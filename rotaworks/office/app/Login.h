// Reads operators and checks their passwords, upgrading old stored forms to a salted hash.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace rotaworks {

// An operator row as the login reads it.
struct OperatorRow {
    int OPid = 0;
    QString Name;
    QString Pwd;
    QString Authority;
    QString Deptpower;
};

// The operator names in table order, for the login's list.
QStringList OperatorNames(QSqlDatabase& db, QString* error = nullptr);

// The first operator of that name (names compare without regard to case); false when none, with
// `error` set only when the database failed.
bool FindOperator(QSqlDatabase& db, const QString& name, OperatorRow* row, QString* error = nullptr);

// Fills the logged-in operator from the row: identity, name, the first 32 characters of the
// rights, the departments and their id list.
void FillCZY(const OperatorRow& row);

// The checks of the login dialog, apart from the dialog. Only a known name with a wrong password
// counts as a try; the third such try ends the login.
class TLoginCheck {
public:
    enum class Result { UnknownName, WrongPassword, TooManyTries, Accepted, DatabaseError };
    explicit TLoginCheck(uint16_t legacyKey) : key_(legacyKey) {}
    // On success the operator's row fills CZY; a password still kept in the legacy scrambled form is
    // replaced by its hash.
    Result attempt(QSqlDatabase& db, const QString& name, const QString& password, QString* error = nullptr);
    int tries() const { return tries_; }
    int remaining() const { return 3 - tries_; }

private:
    uint16_t key_;
    int tries_ = 0;
};

// The first operator "Admin" with every right and every department, for a database that has no
// operator yet; `password` is stored as its hash.
bool CreateFirstAdmin(QSqlDatabase& db, const QString& password, const QString& allDepts,
                      QString* error = nullptr);

// The first operator (in table order) whose name is "ADMIN" in any case regains every right and
// every department.
bool RefreshAdmin(QSqlDatabase& db, const QString& allDepts, QString* error = nullptr);

// When the logged-in operator is "ADMIN", gives them (stored and in `CZY`) every department as the
// table holds them now: loading the parameters of a new or initialised database creates its root
// department after the login, and the administrator must see it at once, not after a restart.
bool RefreshLoggedInAdmin(QSqlDatabase& db, QString* error = nullptr);

// True when the table holds at least one operator.
bool HasOperators(QSqlDatabase& db, bool* has, QString* error = nullptr);

} // namespace rotaworks
