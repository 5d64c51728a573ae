// The writes and reads of the time-table and shift editor, apart from its window.
#include "shifts/ClassEdit.h"

#include "Database.h"
#include "app/OfficeLang.h"
#include "database/DbTransaction.h"
#include "tables/CalcTime.h"
#include "tables/DecimalRound.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace rotaworks {

namespace {

// Turns typed times into minutes since midnight, labels the days of a cycle, and runs the SQL that
// stores, deletes and reloads time tables and shifts. A day travels as a DaySlots of names:
// SaveShift resolves each name to a Timeid for SchTime, and LoadShiftDays joins the ids back to
// names. A name therefore has to identify one time table, which is why SaveTimeTable refuses a
// name already in use. The functions share no state except the connection passed in. Failure shows
// in the return value or, for LoadShiftDays, in the error text alone.
const QString kRes = QStringLiteral("Resource");

std::optional<int> readTime(const QString& text) {
    return calctime::parseTimeOfDay(text);
}

// Pass the query that has just failed, since the message is read from it. The constant false lets
// a bool function end with `return fail(...)`; SaveTimeTable ignores it and returns its own code.
bool fail(const QSqlQuery& q, QString* error) {
    if (error) *error = q.lastError().text();
    return false;
}

// A number field as its column takes it: empty is no value, anything else must read as a number;
// a fraction keeps the one decimal of its column.
bool numberValue(const QString& text, bool integer, QVariant* value, QString* error) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *value = QVariant();
        return true;
    }
    bool ok = false;
    if (integer) {
        const int v = t.toInt(&ok);
        // The target is written only after a successful conversion, so a bad text leaves the
        // caller's variant as it was.
        if (ok) *value = v;
    } else {
        const double v = t.toDouble(&ok);
        if (ok) *value = RoundFixed(v, 1);
    }
    // For example, "1.5" in an integer field fails toInt and is reported as '1.5' is not a valid
    // integer value.
    if (!ok && error)
        *error = integer ? QStringLiteral("'%1' is not a valid integer value").arg(t)
                         : QStringLiteral("'%1' is not a valid floating point value").arg(t);
    return ok;
}

} // namespace

int MinutesBetween(const QString& from, const QString& to) {
    const auto a = readTime(from);
    const auto b = readTime(to);
    if (!a || !b) return 0;
    // 22:00 to 06:00 is 1320 to 360, so 360 - 1320 + 1440 = 480 minutes. An end equal to the start
    // also takes the second branch, which keeps 0 for unreadable input.
    return *b > *a ? *b - *a : *b - *a + 1440;
}

QString ShiftedTime(const QString& time, int minutes) {
    const auto t = readTime(time);
    if (!t) return {};
    // The remainder of a negative number is negative in C++, hence the added day and second
    // modulo. 00:30 moved by -60 gives -30, then 1410, which is 23:30.
    return calctime::timeText(((*t + minutes) % 1440 + 1440) % 1440);
}

// A shift by zero still parses and formats the text, so differently typed forms of one time end up
// the same.
QString NormalTime(const QString& time) {
    return ShiftedTime(time, 0);
}

// The unit codes 0, 1 and 2 must mean the same here and in CycleDayLabel, or the grid gets labels
// that do not fit its rows.
int CycleDayCount(int units, int cycles) {
    switch (units) {
    case 0:
        return cycles;
    case 1:
        return 7 * cycles;
    case 2:
        // Each month takes 31 positions whatever its real length, so two months give 62 rows.
        return 31 * cycles;
    default:
        return 0;
    }
}

QString WeekdayText(int weekday) {
    static const char* const defaults[] = {"星期日", "星期一", "星期二", "星期三",
                                           "星期四", "星期五", "星期六"};
    // Brings any number into 0 to 6, negative ones too: -1 becomes 6, Saturday.
    const int w = ((weekday % 7) + 7) % 7;
    // The keys run from ViewDate3 for Sunday to ViewDate9 for Saturday, because CycleDayLabel uses
    // ViewDate1 and ViewDate2 for its own texts.
    return GetLangText(kRes, QStringLiteral("ViewDate%1").arg(w + 3), QString::fromUtf8(defaults[w]));
}

QString CycleDayLabel(int units, int row) {
    switch (units) {
    case 0:
        return FillText(GetLangText(kRes, QStringLiteral("ViewDate1"), QStringLiteral("第 %d 日")),
                        {QString::number(row)});
    case 1:
        // Row 1 is Sunday and row 8 is Sunday again, so day index 0 of a weekly cycle is a Sunday.
        return WeekdayText((row - 1) % 7);
    case 2: {
        // Row 31 leaves remainder 0 and must read 31; row 32 starts the next month at 1 and row 62
        // is 31 again.
        const int day = row % 31 == 0 ? 31 : row % 31;
        return QString::number(day) + GetLangText(kRes, QStringLiteral("ViewDate2"), QStringLiteral("日"));
    }
    default:
        return {};
    }
}

// The whole day is searched for the name before an empty slot is taken. With a single pass, adding
// A to a day with an empty first slot and A in the second would enter it twice. The comparison is
// case-sensitive, and an empty name matches an empty slot, so it counts as AlreadyThere.
SlotAdd AddNameToSlots(DaySlots& day, const QString& name) {
    for (const QString& s : day)
        if (s == name) return SlotAdd::AlreadyThere;
    for (QString& s : day)
        if (s.isEmpty()) {
            s = name;
            return SlotAdd::Added;
        }
    return SlotAdd::Full;
}

// All checks come before the write, in the order times, numbers, name, so every refusal leaves the
// table untouched. Only BadNumber and Failed fill `error`; for BadTime and SameName the caller
// needs its own message.
TableWrite SaveTimeTable(QSqlDatabase& db, int timeid, const TimeTableFields& f, int* savedId,
                         QString* error) {
    // This order fixes the meaning of normal[0] to normal[5] in the value list below.
    const QString times[] = {f.Intime, f.Outtime, f.BIntime, f.EIntime, f.BOuttime, f.EOuttime};
    QStringList normal;
    for (const QString& t : times) {
        normal << NormalTime(t);
        if (normal.last().isEmpty()) return TableWrite::BadTime;
    }
    QVariant late, early, days, length;
    // Evaluation stops at the first bad field, so `error` names that one. Late and early minutes
    // must be readable even for a floating period, which does not store them.
    if (!numberValue(f.Latetime, true, &late, error) || !numberValue(f.Leavetime, true, &early, error) ||
        !numberValue(f.WorkDays, false, &days, error) || !numberValue(f.Longtime, true, &length, error))
        return TableWrite::BadNumber;

    QSqlQuery same(db);
    // Leaving out the row's own Timeid lets a time table be saved again under its present name.
    if (!same.prepare(QStringLiteral("SELECT count(*) FROM TimeTable WHERE Timename = ? AND Timeid <> ?"))) {
        fail(same, error);
        return TableWrite::Failed;
    }
    same.addBindValue(f.Timename);
    same.addBindValue(timeid);
    if (!same.exec() || !same.next()) {
        fail(same, error);
        return TableWrite::Failed;
    }
    if (same.value(0).toInt() > 0) return TableWrite::SameName;

    // Columns and values are matched by position only, so a column added here needs its value at
    // the same place in the list below.
    QStringList columns = {
        QStringLiteral("Timename"),   QStringLiteral("Intime"),    QStringLiteral("Outtime"),
        QStringLiteral("BIntime"),    QStringLiteral("EIntime"),   QStringLiteral("BOuttime"),
        QStringLiteral("EOuttime"),   QStringLiteral("WorkDays"),  QStringLiteral("Longtime"),
        QStringLiteral("IsFreeTime"), QStringLiteral("IsOverTime")};
    QVariantList values = {f.Timename,          normal[0], normal[1], normal[2], normal[3],
                           normal[4],           normal[5], days,      length,    f.IsFreeTime ? 1 : 0,
                           f.IsOverTime ? 1 : 0};
    // A floating period takes no lateness, early leave or required punches.
    if (!f.IsFreeTime) {
        columns << QStringLiteral("Latetime") << QStringLiteral("Leavetime") << QStringLiteral("MustIn")
                << QStringLiteral("MustOut");
        values << late << early << (f.MustIn ? 1 : 0) << (f.MustOut ? 1 : 0);
    }
    QString sql;
    if (timeid == 0) {
        // One marker is made per column: 11 for a floating period, 15 otherwise.
        sql = QStringLiteral("INSERT INTO TimeTable (%1) VALUES (%2)")
                  .arg(columns.join(QStringLiteral(", ")),
                       QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    } else {
        // The separator carries the marker of the column before it, and the template supplies the
        // last one: "Timename = ?, Intime = ?" and so on.
        sql = QStringLiteral("UPDATE TimeTable SET %1 = ? WHERE Timeid = ?")
                  .arg(columns.join(QStringLiteral(" = ?, ")));
        // The id goes last because the WHERE marker follows all the column markers.
        values << timeid;
    }
    QSqlQuery q(db);
    if (!q.prepare(sql)) {
        fail(q, error);
        return TableWrite::Failed;
    }
    tallydb::BindValues(q, values);
    if (!q.exec()) {
        fail(q, error);
        return TableWrite::Failed;
    }
    if (savedId) *savedId = timeid == 0 ? q.lastInsertId().toInt() : timeid;
    return TableWrite::Saved;
}

namespace {

// Runs each statement with the one bound id, in one transaction.
bool deleteWithUses(QSqlDatabase& db, const QStringList& statements, int id, QString* error) {
    QSqlQuery q(db);
    TDbTransaction tx(db);
    if (!tx.begun(error)) return false;
    for (const QString& sql : statements) {
        if (!q.prepare(sql)) return fail(q, error);
        q.addBindValue(id);
        if (!q.exec()) return fail(q, error);
    }
    return tx.commit(error);
}

} // namespace

bool DeleteTimeTable(QSqlDatabase& db, int timeid, QString* error) {
    // The rows that refer to the time table go first, so at no point does one of them name a
    // Timeid that is gone.
    return deleteWithUses(db,
                          {QStringLiteral("DELETE FROM SchTime WHERE Timeid = ?"),
                           QStringLiteral("DELETE FROM UserTempshift WHERE Timeid = ?"),
                           QStringLiteral("DELETE FROM TimeTable WHERE Timeid = ?")},
                          timeid, error);
}

bool DeleteShift(QSqlDatabase& db, int schid, QString* error) {
    // Days and employee assignments are removed before the shift they point to.
    return deleteWithUses(db,
                          {QStringLiteral("DELETE FROM SchTime WHERE Schid = ?"),
                           QStringLiteral("DELETE FROM Usershift WHERE Schid = ?"),
                           QStringLiteral("DELETE FROM Schedule WHERE Schid = ?")},
                          schid, error);
}

// The shift row is written first because its id is needed for the day rows. The days are then
// replaced as a whole instead of being compared with the stored ones.
bool SaveShift(QSqlDatabase& db, int schid, const ShiftFields& f, const std::vector<DaySlots>& days,
               int* savedId, QString* error) {
    QSqlQuery q(db);
    QSqlQuery del(db);
    QSqlQuery find(db);
    QSqlQuery ins(db);
    TDbTransaction tx(db);
    if (!tx.begun(error)) return false;
    // Both statements take the four fields in the same order, so the binds are shared and only the
    // update adds schid as a fifth.
    if (!q.prepare(schid == 0
                       ? QStringLiteral("INSERT INTO Schedule (Schname, Cycles, Units, AutoClass) VALUES "
                                        "(?, ?, ?, ?)")
                       : QStringLiteral("UPDATE Schedule SET Schname = ?, Cycles = ?, Units = ?, "
                                        "AutoClass = ? WHERE Schid = ?")))
        return fail(q, error);
    q.addBindValue(f.Schname);
    q.addBindValue(f.Cycles);
    q.addBindValue(f.Units);
    q.addBindValue(f.AutoClass ? 1 : 0);
    if (schid != 0) q.addBindValue(schid);
    if (!q.exec()) return fail(q, error);
    const int id = schid == 0 ? q.lastInsertId().toInt() : schid;

    if (!del.prepare(QStringLiteral("DELETE FROM SchTime WHERE Schid = ?"))) return fail(del, error);
    del.addBindValue(id);
    if (!del.exec()) return fail(del, error);
    // Both this lookup and the insert are prepared once and executed again for every filled slot.
    if (!find.prepare(QStringLiteral("SELECT Timeid FROM TimeTable WHERE Timename = ? ORDER BY Timeid")))
        return fail(find, error);
    if (!ins.prepare(QStringLiteral("INSERT INTO SchTime (Schid, BeginDay, Timeid) VALUES (?, ?, ?)")))
        return fail(ins, error);
    // The vector index is stored as BeginDay, but the slot position is not stored. A day with A
    // only in its third slot comes back from LoadShiftDays with A in the first.
    for (size_t day = 0; day < days.size(); ++day)
        for (const QString& name : days[day]) {
            if (name.isEmpty()) continue;
            find.addBindValue(name);
            if (!find.exec()) return fail(find, error);
            if (!find.next()) continue; // no time table of that name any more
            const int timeid = find.value(0).toInt();
            // Ends the finished lookup but keeps it prepared for the next name.
            find.finish();
            ins.addBindValue(id);
            ins.addBindValue(static_cast<int>(day));
            ins.addBindValue(timeid);
            if (!ins.exec()) return fail(ins, error);
        }
    if (!tx.commit(error)) return false;
    // Set only after the commit, so the caller never receives the id of a shift that was not
    // stored.
    if (savedId) *savedId = id;
    return true;
}

// The result has `dayCount` entries even when the query fails, so only `error` tells a failure
// from a shift without time tables. It is not cleared on success; pass in an empty string.
std::vector<DaySlots> LoadShiftDays(QSqlDatabase& db, int schid, int dayCount, QString* error) {
    std::vector<DaySlots> days(static_cast<size_t>(std::max(dayCount, 0)));
    QSqlQuery q(db);
    // The outer join also returns day rows whose time table is missing; their name is NULL, reads
    // as empty and is skipped below.
    if (!q.prepare(QStringLiteral("SELECT SchTime.BeginDay, TimeTable.Timename FROM SchTime "
                                  "LEFT JOIN TimeTable ON TimeTable.Timeid = SchTime.Timeid "
                                  "WHERE SchTime.Schid = ? ORDER BY SchTime.BeginDay, SchTime.Timeid"))) {
        fail(q, error);
        return days;
    }
    q.addBindValue(schid);
    if (!q.exec()) {
        fail(q, error);
        return days;
    }
    while (q.next()) {
        const int index = q.value(0).toInt();
        const QString name = q.value(1).toString();
        // BeginDay comes from the database and is used as an index, so values outside the
        // requested cycle must be dropped here.
        if (index < 0 || index >= dayCount || name.isEmpty()) continue;
        // Names fill the day from the left in query order; a fifth one finds no empty slot and is
        // left out.
        for (QString& s : days[static_cast<size_t>(index)])
            if (s.isEmpty()) {
                s = name;
                break;
            }
    }
    return days;
}

QString TimeTableHint(QSqlDatabase& db, const QString& name, bool* found) {
    *found = false;
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT Timename, Intime, Outtime, Latetime, Leavetime, WorkDays, Longtime "
                                  "FROM TimeTable WHERE Timename = ? ORDER BY Timeid")))
        return {};
    q.addBindValue(name);
    // Takes the lowest Timeid of the name, the same choice as SaveShift. A failed query looks like
    // an unknown name to the caller.
    if (!q.exec() || !q.next()) return {};
    *found = true;
    const QString crlf = QStringLiteral("\r\n");
    const QString minute =
        QStringLiteral("  ") + GetLangText(kRes, QStringLiteral("Minute"), QStringLiteral("分钟"));
    auto text = [](const char* key, const char* def) {
        return GetLangText(kRes, QString::fromLatin1(key), QString::fromUtf8(def));
    };
    // The value numbers follow the column order of the SELECT, so the two must change together.
    return text("TimeTable", "时间段：") + q.value(0).toString() + crlf + crlf +
           text("Intime", "上班时间：") + q.value(1).toString() + crlf + text("Offtime", "下班时间：") +
           q.value(2).toString() + crlf + text("Latetime", "记迟到时间：") + q.value(3).toString() + minute +
           crlf + text("Earlytime", "记早退时间：") + q.value(4).toString() + minute + crlf +
           text("Workday", "记多少工作日：") + q.value(5).toString() + QStringLiteral("  ") +
           text("Day", "日") + crlf + text("Worklong", "记多少时长：") + q.value(6).toString() + minute;
}

} // namespace rotaworks
