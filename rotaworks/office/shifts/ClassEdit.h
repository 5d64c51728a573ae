// The writes and reads of the time-table and shift editor, apart from its window.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace rotaworks {

// The writes and reads of the time-table and shift editor, apart from its window. Times of day are
// "hh:mm" texts; the editor's masked fields may leave the first hour digit blank and show "  :  "
// when untouched, which counts as no time.

// Minutes from `from` to `to` (times of day); an end not later than the start lies on the next day,
// so equal times give 1440. 0 when either text is no time.
int MinutesBetween(const QString& from, const QString& to);
// The time of day `minutes` after (or before, when negative) `time`, modulo 24 hours, as "hh:mm";
// empty when `time` is no time.
QString ShiftedTime(const QString& time, int minutes);
// The time written "hh:mm"; empty when the text is no time.
QString NormalTime(const QString& time);

// The days of one cycle: `Cycles` days, weeks of 7 or months of 31 day positions; 0 for another unit.
int CycleDayCount(int units, int cycles);
// The label of the day in grid row `row` (day index row - 1) of a cycle counted in `units`.
QString CycleDayLabel(int units, int row);
// "星期日" … "星期六" for weekday 0 (Sunday) … 6, from the language file.
QString WeekdayText(int weekday);

// The four time-table day of one day.
using DaySlots = std::array<QString, 4>;
enum class SlotAdd { Added, AlreadyThere, Full };
// Puts `name` into the first empty slot unless a slot holds it already (wherever it stands) or all
// four hold other time tables.
SlotAdd AddNameToSlots(DaySlots& day, const QString& name);

// The fields of the time-table page as typed.
struct TimeTableFields {
    QString Timename;
    QString Intime;
    QString Outtime;
    QString BIntime;
    QString EIntime;
    QString BOuttime;
    QString EOuttime;
    QString Latetime;
    QString Leavetime;
    QString WorkDays;
    QString Longtime;
    bool MustIn = true;
    bool MustOut = true;
    bool IsFreeTime = false;
    bool IsOverTime = false;
};

enum class TableWrite {
    Saved,
    BadTime,   // one of the six times is no time: nothing stored
    BadNumber, // a number field its column cannot hold: `error` names it, nothing stored
    SameName,  // another time table has the name (names find time tables in the cycle grids)
    Failed,    // the database refused: `error` holds its message
};

// Inserts (timeid 0) or updates a time table. The times are stored "hh:mm". A floating period does
// not store Latetime, Leavetime, MustIn and MustOut: an existing row keeps them, a new one gets the
// table's defaults. Names are unique without regard to case. `savedId` receives the row's id.
TableWrite SaveTimeTable(QSqlDatabase& db, int timeid, const TimeTableFields& fields, int* savedId,
                         QString* error = nullptr);
// Deletes the time table with its uses in every shift's days and in the temporary shifts, in one
// transaction.
bool DeleteTimeTable(QSqlDatabase& db, int timeid, QString* error = nullptr);

struct ShiftFields {
    QString Schname;
    int Cycles = 1;
    int Units = 1;
    bool AutoClass = false;
};
// Inserts (schid 0) or updates a shift and rewrites its days: `days[i]` holds the time-table names of
// day index i; each name is resolved to the first time table of that name (by Timeid), a name that
// names none is skipped. One transaction; `savedId` receives the shift's id.
bool SaveShift(QSqlDatabase& db, int schid, const ShiftFields& fields, const std::vector<DaySlots>& days,
               int* savedId, QString* error = nullptr);
// Deletes the shift with its days and every employee's assignment of it, in one transaction.
bool DeleteShift(QSqlDatabase& db, int schid, QString* error = nullptr);
// The time-table names of the shift's first `dayCount` days, each day's in the order of their Timeid,
// at most four a day.
std::vector<DaySlots> LoadShiftDays(QSqlDatabase& db, int schid, int dayCount, QString* error = nullptr);

// The hint of a slot naming a time table: name, start, end, allowed late and early minutes, workdays
// and length, one per line (CR LF); `found` false (and an empty text) when no time table has the name.
QString TimeTableHint(QSqlDatabase& db, const QString& name, bool* found);

} // namespace rotaworks
