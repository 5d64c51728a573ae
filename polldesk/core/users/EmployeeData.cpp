// Reads and writes the Userinfo columns of the employee editor, with its uniqueness checks.
#include "users/EmployeeData.h"

#include "Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace polldesk {

namespace {
// Moves one employee between an EmployeeRow and the `Userinfo` table, and translates verify modes
// and user flags to and from the editor's boxes and list positions. Insert and update build their
// SQL from one column list, bound by position to the list of values, while loading reads the
// columns by name. The database functions return false on failure with the reason in `error`, and
// use separate flags for outcomes the caller handles differently. The mode functions work on the
// mask and boxes alone: CheckModeBox keeps the boxes exclusive, which VerifyModeMask relies on
// when it adds up their values.
bool fail(const QSqlQuery& q, QString* error) {
    if (error) *error = q.lastError().text();
    return false;
}

// The two dates go through this, so that an empty one is stored as NULL instead of as an empty
// string.
QVariant textOrNull(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// The columns in the order of `values`.
const char* const kColumns[] = {"Deptid",    "CardNum",    "IDCard",      "Name",     "Sex",
                                "Nation",    "Polity",     "Groupid",     "Pwd",      "MGFlag",
                                "Brithday",  "EmployDate", "Duty",        "Educated", "Specialty",
                                "Telephone", "Mobile",     "NativePlace", "Address",  "Picture"};

// Must stay in step with kColumns, entry by entry: a value added or moved here alone would land in
// another column. UserFlag is left out because it is written only when set.
QVariantList values(const EmployeeRow& r) {
    return {r.Deptid,
            r.CardNum,
            r.IDCard,
            r.Name,
            r.Sex,
            r.Nation,
            r.Polity,
            r.Groupid,
            r.Pwd,
            r.MGFlag,
            textOrNull(r.Brithday),
            textOrNull(r.EmployDate),
            r.Duty,
            r.Educated,
            r.Specialty,
            r.Telephone,
            r.Mobile,
            r.NativePlace,
            r.Address,
            r.Picture.isEmpty() ? QVariant() : QVariant(r.Picture)};
}
} // namespace

// A missing user is no error: the result is true with `found` false, and `row` is left as it was.
bool LoadEmployee(const QSqlDatabase& db, const QString& userId, EmployeeRow* row, bool* found,
                  QString* error) {
    *found = false;
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT * FROM Userinfo WHERE Userid = ?"))) return fail(q, error);
    q.addBindValue(userId);
    if (!q.exec()) return fail(q, error);
    if (!q.next()) return true;
    *found = true;
    const auto text = [&q](const char* c) { return q.value(QLatin1String(c)).toString(); };
    row->Userid = text("Userid");
    row->Deptid = q.value(QStringLiteral("Deptid")).toInt();
    row->CardNum = text("CardNum");
    row->IDCard = text("IDCard");
    row->Name = text("Name");
    row->Sex = text("Sex");
    row->Nation = text("Nation");
    row->Polity = text("Polity");
    row->Groupid = q.value(QStringLiteral("Groupid")).toInt();
    row->Pwd = text("Pwd");
    row->MGFlag = q.value(QStringLiteral("MGFlag")).toInt();
    // toInt turns a NULL column into 0, so a loaded row carries a set UserFlag and saving it
    // writes that column.
    row->UserFlag = q.value(QStringLiteral("UserFlag")).toInt();
    // Keeps the date and drops a time part: "1990-05-01 00:00:00" becomes "1990-05-01".
    row->Brithday = text("Brithday").left(10);
    row->EmployDate = text("EmployDate").left(10);
    row->Duty = text("Duty");
    row->Educated = text("Educated");
    row->Specialty = text("Specialty");
    row->Telephone = text("Telephone");
    row->Mobile = text("Mobile");
    row->NativePlace = text("NativePlace");
    row->Address = text("Address");
    row->Picture = q.value(QStringLiteral("Picture")).toByteArray();
    return true;
}

bool InsertEmployee(const QSqlDatabase& db, const EmployeeRow& row, const QStringList& clientNumbers,
                    bool* duplicate, QString* error) {
    *duplicate = false;
    QStringList columns{QStringLiteral("Userid")};
    QVariantList vals{row.Userid};
    for (const char* c : kColumns)
        columns << QLatin1String(c);
    vals << values(row);
    if (!row.UserFlag.isNull()) {
        columns << QStringLiteral("UserFlag");
        vals << row.UserFlag;
    }
    // transaction() needs a non-const object. A copied QSqlDatabase refers to the same connection,
    // so the queries made from `db` run inside this transaction.
    QSqlDatabase conn = db;
    if (!conn.transaction()) {
        if (error) *error = tallydb::DbErrorText(conn);
        return false;
    }
    QSqlQuery q(db);
    const QString sql = QStringLiteral("INSERT INTO Userinfo (") + columns.join(QLatin1Char(',')) +
                        QStringLiteral(") VALUES (") +
                        QStringList(columns.size(), QStringLiteral("?")).join(',') + QLatin1Char(')');
    bool ok = q.prepare(sql);
    tallydb::BindValues(q, vals);
    // The flag lets the caller tell a user id already in use, or another unique value, from other
    // database errors; `error` is filled in either case.
    if (!ok || !q.exec()) {
        *duplicate = tallydb::IsUniqueViolation(q.lastError());
        fail(q, error);
        conn.rollback();
        return false;
    }
    // Each client number gets a `UserPower` row with PowerFlag 0, in the same transaction as the
    // user. The outcome of these inserts does not affect the result.
    for (const QString& client : clientNumbers) {
        QSqlQuery p(db);
        if (!p.prepare(
                QStringLiteral("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES (?, ?, 0)")))
            continue;
        p.addBindValue(row.Userid);
        p.addBindValue(client);
        p.exec();
    }
    if (!conn.commit()) {
        if (error) *error = tallydb::DbErrorText(conn);
        conn.rollback();
        return false;
    }
    return true;
}

// When the statement affects no row, `missing` is set and the result is false, but `error` is not
// written; check the flag before showing a message.
bool UpdateEmployee(const QSqlDatabase& db, const EmployeeRow& row, bool* missing, QString* error) {
    *missing = false;
    QStringList sets;
    for (const char* c : kColumns)
        sets << QLatin1String(c) + QStringLiteral(" = ?");
    QVariantList vals = values(row);
    if (!row.UserFlag.isNull()) {
        sets << QStringLiteral("UserFlag = ?");
        vals << row.UserFlag;
    }
    // Bound last because the WHERE placeholder follows those of the SET list, including the
    // optional UserFlag.
    vals << row.Userid;
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("UPDATE Userinfo SET ") + sets.join(QStringLiteral(", ")) +
                   QStringLiteral(" WHERE Userid = ?")))
        return fail(q, error);
    tallydb::BindValues(q, vals);
    if (!q.exec()) return fail(q, error);
    *missing = q.numRowsAffected() == 0;
    return !*missing;
}

// The user's own row is left out, so saving an unchanged card number is no conflict. False means
// free or failed, and only `error` tells which, so pass it in empty.
bool CardNumberTaken(const QSqlDatabase& db, const QString& userId, const QString& cardNum, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT 1 FROM Userinfo WHERE Userid <> ? AND Cardnum = ?")))
        return fail(q, error);
    q.addBindValue(userId);
    q.addBindValue(cardNum);
    return (q.exec() || fail(q, error)) && q.next();
}

// Reads the mask in three groups: bits 7-6 for boxes 1-3, bits 2-0 for boxes 4-6 and bits 5-3 for
// boxes 7-9. For example, 0x43 ticks box 2 (bit 6) and box 6 (bits 1 and 0).
ModeBoxes ShowVerifyMode(uint8_t mask) {
    ModeBoxes b{};
    // Tested before the groups, because 6 has bit 2 set and would otherwise tick boxes 4 and 5.
    if (mask == 6) {
        b[0] = true;
        return b;
    }
    const auto bit = [mask](int n) { return (mask >> n) & 1; };
    if (bit(7) && bit(6))
        b[1] = true;
    else if (bit(6))
        b[2] = true;
    else if (bit(7))
        b[3] = true;
    // Bit 2 outranks the two below it: 4 ticks boxes 4 and 5 together, while 3 ticks the single
    // box 6.
    if (bit(2)) {
        b[4] = b[5] = true;
    } else if (bit(1) && bit(0)) {
        b[6] = true;
    } else if (bit(0)) {
        b[4] = true;
    } else if (bit(1)) {
        b[5] = true;
    }
    // Different masks can show the same boxes: 0x20 and 0x18 both tick 8 and 9, and VerifyModeMask
    // turns that pair into 0x20.
    if (bit(5) && bit(4) && bit(3)) {
        b[7] = true;
    } else if (bit(5)) {
        b[8] = b[9] = true;
    } else {
        b[8] = bit(3);
        b[9] = bit(4);
    }
    return b;
}

// Box 0 stands alone and hides the others. Otherwise each group adds its share: boxes 2, 6 and 7
// give 0x40 + 3 + 0x38 = 0x7B.
uint8_t VerifyModeMask(const ModeBoxes& b) {
    if (b[0]) return 6;
    unsigned mask = 0;
    if (b[1])
        mask += 0xC0;
    else if (b[2])
        mask += 0x40;
    else if (b[3])
        mask += 0x80;
    // The pair has a value of its own, 4, not the sum 1 + 2 = 3, which belongs to box 6.
    if (b[4] && b[5])
        mask += 4;
    else
        mask += (b[4] ? 1 : 0) + (b[5] ? 2 : 0) + (b[6] ? 3 : 0);
    // Box 7 must not be ticked along with 8 or 9: 0x38 + 8 is 0x40, which spills into the group of
    // boxes 1-3.
    if (b[8] && b[9])
        mask += 0x20;
    else
        mask += (b[7] ? 0x38 : 0) + (b[8] ? 8 : 0) + (b[9] ? 0x10 : 0);
    return static_cast<uint8_t>(mask & 0xFF);
}

// Call it after box `index` has changed. The box just ticked wins and clears those it excludes;
// unticking a box, or an index outside 0..9, changes nothing.
void CheckModeBox(ModeBoxes& b, int index, int deviceType) {
    if (index < 0 || index > 9 || !b[static_cast<size_t>(index)]) return;
    const auto off = [&b](std::initializer_list<int> boxes) {
        for (int i : boxes)
            b[static_cast<size_t>(i)] = false;
    };
    switch (index) {
    case 0:
        off({1, 2, 3, 4, 5, 6, 7, 8, 9});
        break;
    case 1:
        off({0, 2, 3});
        break;
    case 2:
        off({0, 1, 3});
        break;
    case 3:
        off({0, 1, 2});
        break;
    case 4:
        off({0, 6});
        // Device type 6 takes one box of the pair 4 and 5, and likewise of 8 and 9; other types
        // may combine them.
        if (deviceType == 6) off({5});
        break;
    case 5:
        off({0, 6});
        if (deviceType == 6) off({4});
        break;
    case 6:
        off({0, 4, 5});
        break;
    case 7:
        off({0, 8, 9});
        break;
    case 8:
        off({0, 7});
        if (deviceType == 6) off({9});
        break;
    case 9:
        off({0, 7});
        if (deviceType == 6) off({8});
        break;
    }
}

// The step between flags depends on the device type: index 2 is flag 4 for types 0 and 1, 2 for
// types 2 and 3, and 6 for types 4 and 7. Other types have no such list and give -1.
int UserFlagFromIndex(int deviceType, int index) {
    switch (deviceType) {
    case 0:
    case 1:
        return 2 * index;
    case 2:
    case 3:
        return index;
    case 4:
    case 7:
        return 3 * index;
    default:
        return -1;
    }
}

// The inverse of UserFlagFromIndex. Integer division rounds an in-between flag down, so flag 5 on
// type 0 shows index 2, which would be saved as 4.
int IndexFromUserFlag(int deviceType, int userFlag) {
    switch (deviceType) {
    case 0:
    case 1:
        return userFlag / 2;
    case 2:
    case 3:
        return userFlag;
    case 4:
    case 7:
        return userFlag / 3;
    default:
        return -1;
    }
}

} // namespace polldesk
