// The in-memory work tables of the calculation: their rows and their field layouts.
#include "tables/WorkTables.h"

#include "tables/CalcTime.h"

#include <functional>

namespace rotaworks {

// Searches in layout order without regard to case and returns the first match, so a name that
// occurs twice leads to the earlier column. The result is a position in `fields`, the same number
// FieldValue for MemStat takes as `column`; -1 means no such field.
int TableLayout::indexOf(const QString& field) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(field, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

namespace {

// One field of a row type: its definition and how to read it from a row.
template <typename Row> struct Column {
    // The definition goes into the table's layout through layoutOf, while the getter stays in the
    // column list for valueOf. Keeping both in one entry stops a layout built from the list and
    // the reading of its values from drifting apart.
    FieldDef def;
    std::function<QVariant(const Row&)> get;
};

// The column's name is the member's own name turned into text, so renaming a row member renames
// its column too. The index definitions and the two MemStat layouts spell such names as plain
// strings and have to be changed with it. `n` is only the declared width: the getter returns the
// whole text and cuts nothing.
#define TEXT(row, f, n)                                                                                      \
    Column<row> {                                                                                            \
        {QStringLiteral(#f), FieldKind::Text, n}, [](const row& r) { return QVariant(QString(r.f)); }        \
    }
// A punch text as the grids show it (the date alone at midnight).
#define PUNCH(row, f)                                                                                        \
    Column<row> {                                                                                            \
        {QStringLiteral(#f), FieldKind::Text, 19},                                                           \
            [](const row& r) { return QVariant(calctime::punchText(QString(r.f))); }                         \
    }
#define INT(row, f)                                                                                          \
    Column<row> {                                                                                            \
        {QStringLiteral(#f), FieldKind::Integer, 0}, [](const row& r) { return QVariant(r.f); }              \
    }
#define FLOAT(row, f)                                                                                        \
    Column<row> {                                                                                            \
        {QStringLiteral(#f), FieldKind::Float, 0}, [](const row& r) { return QVariant(r.f); }                \
    }
#define BOOL(row, f)                                                                                         \
    Column<row> {                                                                                            \
        {QStringLiteral(#f), FieldKind::Boolean, 0}, [](const row& r) { return QVariant(r.f); }              \
    }
#define AUTOINC(row, f)                                                                                      \
    Column<row> {                                                                                            \
        {QStringLiteral(#f), FieldKind::AutoInc, 0}, [](const row& r) { return QVariant(r.f); }              \
    }

// The slot fields shared by MemTab and MemUClass, up to `Memo` and `AbnorFlag`.
template <typename Row> std::vector<Column<Row>> slotHead() {
    // Both row types must have every member named here, or the template does not compile for them.
    // The order is the column order of both tables: these 30 fields take columns 0 to 29, and a
    // field inserted here shifts all that follow it in MemTab and MemUClass alike.
    return {TEXT(Row, Ucode, 20),    TEXT(Row, UDate, 10),    TEXT(Row, Udept, 50),   TEXT(Row, Uname, 50),
            TEXT(Row, TimeName, 20), INT(Row, TimeID),        TEXT(Row, OnTime, 16),  TEXT(Row, OffTime, 16),
            TEXT(Row, SOntime, 16),  TEXT(Row, SOfftime, 16), TEXT(Row, EOntime, 16), TEXT(Row, EOfftime, 16),
            INT(Row, LateTime),      INT(Row, EarlyTime),     BOOL(Row, OnFlag),      BOOL(Row, OffFlag),
            FLOAT(Row, Workday),     INT(Row, WorkLong),      PUNCH(Row, AOntime),    PUNCH(Row, AOfftime),
            TEXT(Row, TLate, 8),     TEXT(Row, TEarly, 8),    TEXT(Row, TAdd, 8),     BOOL(Row, IsNoIn),
            BOOL(Row, IsNoOut),      BOOL(Row, IsNowork),     BOOL(Row, IsFreeTime),  BOOL(Row, IsOverTime),
            TEXT(Row, Memo, 20),     INT(Row, AbnorFlag)};
}

template <typename Row> std::vector<Column<Row>> slotTail() {
    // The two pass times are plain TEXT, not PUNCH, so a midnight value keeps its time part here,
    // while AOntime and AOfftime in slotHead are shown as the date alone.
    return {TEXT(Row, OnView, 8),       TEXT(Row, OffView, 8),      TEXT(Row, APassfromtime, 19),
            TEXT(Row, APasstotime, 19), TEXT(Row, PassfromView, 8), TEXT(Row, PasstoView, 8),
            FLOAT(Row, FLate),          FLOAT(Row, FAbsent),        FLOAT(Row, FAdd)};
}

const std::vector<Column<MemTab>>& memTabColumns() {
    static const auto columns = [] {
        // MaxFlag and AutoClass sit between the shared parts at columns 30 and 31, so OnView is
        // column 32 here but column 30 in MemUClass. Code that uses column numbers can't carry
        // them from one table to the other.
        auto c = slotHead<MemTab>();
        c.push_back(INT(MemTab, MaxFlag));
        c.push_back(BOOL(MemTab, AutoClass));
        for (auto& t : slotTail<MemTab>())
            c.push_back(t);
        return c;
    }();
    return columns;
}

const std::vector<Column<MemUClass>>& memUClassColumns() {
    static const auto columns = [] {
        auto c = slotHead<MemUClass>();
        for (auto& t : slotTail<MemUClass>())
            c.push_back(t);
        c.push_back(TEXT(MemUClass, UDate2, 10));
        return c;
    }();
    return columns;
}

const std::vector<Column<MemRecord>>& memRecordColumns() {
    using R = MemRecord;
    // Checktime is read through punchText, so a punch at midnight comes back without its time. The
    // value FieldValue gives is the shown text and can differ from the text the row holds.
    static const std::vector<Column<R>> columns = {
        AUTOINC(R, Lsh),       TEXT(R, Ucode, 20),       PUNCH(R, Checktime),    TEXT(R, Udept, 50),
        TEXT(R, Uname, 50),    TEXT(R, Utype, 1),        TEXT(R, Utypename, 20), TEXT(R, Sensorid, 10),
        TEXT(R, Timename, 20), TEXT(R, Disposeplan, 20), TEXT(R, Errorshow, 20), BOOL(R, Checked),
        INT(R, WorkCode)};
    return columns;
}

const std::vector<Column<MemAbnor>>& memAbnorColumns() {
    using R = MemAbnor;
    // Begintime and Endtime come back as the row holds them; unlike Checktime in MemRecord they
    // are not shortened at midnight.
    static const std::vector<Column<R>> columns = {
        AUTOINC(R, Lsh),        TEXT(R, Ucode, 20),   TEXT(R, Udept, 50),     TEXT(R, Uname, 50),
        TEXT(R, Begintime, 19), TEXT(R, Endtime, 19), TEXT(R, Abnorshow, 20), TEXT(R, Timelong, 20),
        FLOAT(R, Workday),      TEXT(R, Remark, 20)};
    return columns;
}

const std::vector<Column<MemDay>>& memDayColumns() {
    static const auto columns = [] {
        using R = MemDay;
        std::vector<Column<R>> c = {TEXT(R, Ucode, 20), TEXT(R, Uname, 50), TEXT(R, Udept, 50)};
        // Column names count from 1 and the array from 0: Day1 reads Day[0] and Day31 reads
        // Day[30]. All 31 columns exist whatever the length of the month. The getter captures d by
        // value because it is called long after the loop has ended.
        for (int d = 0; d < 31; ++d)
            c.push_back(Column<R>{{QStringLiteral("Day%1").arg(d + 1), FieldKind::Text, 10},
                                  [d](const R& r) { return QVariant(r.Day[size_t(d)].toString()); }});
        c.push_back(TEXT(R, TotalDay, 10));
        return c;
    }();
    return columns;
}

const std::vector<Column<MemClass>>& memClassColumns() {
    using R = MemClass;
    static const std::vector<Column<R>> columns = {TEXT(R, Ucode, 20), TEXT(R, UDate, 10),
                                                   TEXT(R, TimeName, 20), TEXT(R, OnTime, 16),
                                                   TEXT(R, OffTime, 16)};
    return columns;
}

// Every named field of a totals row; which of them a table holds is its layout's business.
const std::vector<Column<MemStat>>& memStatColumns() {
    using R = MemStat;
    // Serves only as a lookup by name: the order here is not the column order of a totals table,
    // which MemStatBaseLayout or MemStatStatisticsLayout sets. A fixed field added to either
    // layout needs an entry here too, or its value reads as an invalid QVariant. The leave classes
    // are absent because their names are known only at run time.
    static const std::vector<Column<R>> columns = {
        AUTOINC(R, Lsh),        TEXT(R, Udept, 50),  TEXT(R, Ucode, 20),  TEXT(R, Uname, 50),
        FLOAT(R, FLate),        FLOAT(R, FAbsent),   FLOAT(R, FAdd),      FLOAT(R, Normal),
        FLOAT(R, Actual),       FLOAT(R, Latetime),  FLOAT(R, Earlytime), FLOAT(R, Absenttime),
        FLOAT(R, Overtime),     FLOAT(R, WOvertime), FLOAT(R, HOvertime), FLOAT(R, FOvertime),
        FLOAT(R, Freeovertime), INT(R, Noin),        INT(R, Noout),       FLOAT(R, Awaytime),
        FLOAT(R, Busyleave),    FLOAT(R, Leave),     FLOAT(R, Worktime),  FLOAT(R, Attrate)};
    return columns;
}

#undef TEXT
#undef INT
#undef FLOAT
#undef BOOL
#undef AUTOINC

template <typename Row>
TableLayout layoutOf(const std::vector<Column<Row>>& columns, std::vector<IndexDef> indexes) {
    // Copies the definitions in list order, so field i of the layout is entry i of the column
    // list. The indexes are taken by value, which lets a shared list such as slotIndexes be passed
    // and stay intact when the copy is moved.
    TableLayout l;
    for (const auto& c : columns)
        l.fields.push_back(c.def);
    l.indexes = std::move(indexes);
    return l;
}

template <typename Row>
QVariant valueOf(const std::vector<Column<Row>>& columns, const Row& r, const QString& field) {
    // Compares names one after another on each call, ignoring case as indexOf does. An unknown
    // name gives an invalid QVariant, not an error, so a misspelt field shows up as an empty
    // value.
    for (const auto& c : columns)
        if (c.def.name.compare(field, Qt::CaseInsensitive) == 0) return c.get(r);
    return {};
}

// Shared by MemTab, MemUClass and MemClass, whose column lists all hold both fields. The
// employee's Ucode is not part of this key.
const std::vector<IndexDef> slotIndexes = {{QStringLiteral("PrimaryKey"), {"UDate", "TimeName"}}};

} // namespace

QVariant FieldValue(const MemTab& r, const QString& field) {
    return valueOf(memTabColumns(), r, field);
}
QVariant FieldValue(const MemUClass& r, const QString& field) {
    return valueOf(memUClassColumns(), r, field);
}
QVariant FieldValue(const MemRecord& r, const QString& field) {
    return valueOf(memRecordColumns(), r, field);
}
QVariant FieldValue(const MemAbnor& r, const QString& field) {
    return valueOf(memAbnorColumns(), r, field);
}
QVariant FieldValue(const MemDay& r, const QString& field) {
    return valueOf(memDayColumns(), r, field);
}
QVariant FieldValue(const MemClass& r, const QString& field) {
    return valueOf(memClassColumns(), r, field);
}

// Takes a column number and the layout, not a name, because the leave columns differ from one
// layout to the next and are found by position. The layout must be the one the column number was
// taken from.
QVariant FieldValue(const MemStat& r, int column, const TableLayout& layout) {
    // Also catches the -1 that indexOf returns for an unknown field.
    if (column < 0 || column >= static_cast<int>(layout.fields.size())) return {};
    // Tested before the lookup by name, so a leave class that happens to be called like a fixed
    // field, say "Leave", still reads its own value. With leaveFirst 19 and three classes, column
    // 20 reads LeaveClassValues[1]. A row whose list is too short counts as 0.0 there, so rows
    // need not be filled up with zeros.
    if (column >= layout.leaveFirst && column < layout.leaveFirst + layout.leaveCount) {
        const qsizetype i = column - layout.leaveFirst;
        return i < r.LeaveClassValues.size() ? QVariant(r.LeaveClassValues[i]) : QVariant(0.0);
    }
    return valueOf(memStatColumns(), r, layout.fields[static_cast<size_t>(column)].name);
}

const TableLayout& MemTabLayout() {
    // Built on the first call and kept for the rest of the program, so callers may hold on to the
    // reference. The other layouts returned by reference work the same way.
    static const TableLayout l = layoutOf(memTabColumns(), slotIndexes);
    return l;
}

const TableLayout& MemUClassLayout() {
    static const TableLayout l = layoutOf(memUClassColumns(), slotIndexes);
    return l;
}

const TableLayout& MemRecordLayout() {
    static const TableLayout l =
        layoutOf(memRecordColumns(),
                 {{QStringLiteral("PKey"), {"Lsh"}}, {QStringLiteral("PrimaryKey"), {"Ucode", "Checktime"}}});
    return l;
}

const TableLayout& MemAbnorLayout() {
    static const TableLayout l =
        layoutOf(memAbnorColumns(),
                 {{QStringLiteral("PKey"), {"Lsh"}}, {QStringLiteral("PrimaryKey"), {"Ucode", "Begintime"}}});
    return l;
}

const TableLayout& MemDayLayout() {
    static const TableLayout l = layoutOf(memDayColumns(), {{QStringLiteral("PrimaryKey"), {"Ucode"}}});
    return l;
}

const TableLayout& MemClassLayout() {
    static const TableLayout l = layoutOf(memClassColumns(), slotIndexes);
    return l;
}

namespace {
const std::vector<IndexDef> statIndexes = {{QStringLiteral("PKey"), {"Lsh"}},
                                           {QStringLiteral("PrimaryKey"), {"Ucode"}}};
}

const TableLayout& MemStatBaseLayout() {
    static const TableLayout l = [] {
        TableLayout t;
        // Picks seven of the fields in memStatColumns and sets their order. The names must match
        // entries there, since FieldValue finds the values by name.
        t.fields = {{"Lsh", FieldKind::AutoInc, 0}, {"Udept", FieldKind::Text, 50},
                    {"Ucode", FieldKind::Text, 20}, {"Uname", FieldKind::Text, 50},
                    {"FLate", FieldKind::Float, 0}, {"FAbsent", FieldKind::Float, 0},
                    {"FAdd", FieldKind::Float, 0}};
        t.indexes = statIndexes;
        return t;
    }();
    return l;
}

// Returned by value and built anew on each call, because its columns depend on the names passed
// in. Widths come from this layout, not from memStatColumns: Udept is 20 and Uname 30 here,
// against 50 for both in the base layout.
TableLayout MemStatStatisticsLayout(const QStringList& leaveClassNames) {
    TableLayout t;
    t.fields = {{"Lsh", FieldKind::AutoInc, 0},
                {"Udept", FieldKind::Text, 20},
                {"Ucode", FieldKind::Text, 20},
                {"Uname", FieldKind::Text, 30}};
    for (const char* f : {"Normal", "Actual", "Latetime", "Earlytime", "Absenttime", "Overtime", "WOvertime",
                          "HOvertime", "FOvertime", "Freeovertime"})
        t.fields.push_back({QString::fromLatin1(f), FieldKind::Float, 0});
    t.fields.push_back({"Noin", FieldKind::Integer, 0});
    t.fields.push_back({"Noout", FieldKind::Integer, 0});
    for (const char* f : {"Awaytime", "Busyleave", "Leave"})
        t.fields.push_back({QString::fromLatin1(f), FieldKind::Float, 0});
    // Must be taken before the leave fields are added: 4 + 10 + 2 + 3 fields stand in front, so
    // leaveFirst is 19. With no leave classes the count is 0 and Worktime itself takes column 19.
    t.leaveFirst = static_cast<int>(t.fields.size());
    t.leaveCount = static_cast<int>(leaveClassNames.size());
    // The order of the names decides which value a column shows: the first name reads
    // LeaveClassValues[0], the second LeaveClassValues[1]. Rows must be filled in the same order.
    for (const QString& name : leaveClassNames)
        t.fields.push_back({name, FieldKind::Float, 0});
    // These two move with the number of leave classes: with three of them Worktime is column 22
    // and Attrate 23. Find them through indexOf, not by a fixed number.
    t.fields.push_back({"Worktime", FieldKind::Float, 0});
    t.fields.push_back({"Attrate", FieldKind::Float, 0});
    t.indexes = statIndexes;
    return t;
}

} // namespace rotaworks
