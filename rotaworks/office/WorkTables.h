#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace rotaworks {

// The in-memory work tables of the attendance calculation. Nothing of them is stored: each run
// empties them (`clear`, the closing and opening of a table) and refills them. Dates and times are
// text of fixed width so that comparing texts orders them in time: a date "yyyy-MM-dd" (10), a
// scheduled time "yyyy-MM-dd HH:mm" (16), a punch "yyyy-MM-dd HH:mm:ss" (19), a duration "HH:mm:ss" (8).

enum class FieldKind { Text, Integer, Float, Boolean, AutoInc };

// One field of a table's layout: its name, kind and, for text, its largest number of characters.
struct FieldDef {
    QString name;
    FieldKind kind;
    int size = 0;
};

// An index of a table: its name and the fields it sorts on (ascending, not unique).
struct IndexDef {
    QString name;
    QStringList fields;
};

struct TableLayout {
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;
    // MemStat only: the columns that hold leave-class values, by position.
    int leaveFirst = -1;
    int leaveCount = 0;
    int indexOf(const QString& field) const;
};

// Slots of the employee under calculation: one row per day and time table.
struct MemTabRow {
    QString Ucode;
    QString UDate;
    QString Udept;
    QString Uname;
    QString TimeName;
    int TimeID = 0;
    QString OnTime;
    QString OffTime;
    QString SOntime;
    QString SOfftime;
    QString EOntime;
    QString EOfftime;
    int LateTime = 0;
    int EarlyTime = 0;
    bool OnFlag = false;
    bool OffFlag = false;
    double Workday = 0;
    int WorkLong = 0;
    QString AOntime;
    QString AOfftime;
    QString TLate;
    QString TEarly;
    QString TAdd;
    bool IsNoIn = false;
    bool IsNoOut = false;
    bool IsNowork = false;
    bool IsFreeTime = false;
    bool IsOverTime = false;
    QString Memo;
    int AbnorFlag = 0; // -1 not evaluated, 0 normal, 1 late, 2 early, 3 absent, 4 no sign-in, 5 no sign-out
    int MaxFlag = 0;   // 1 chosen by the classification, 2 taken up by the evaluation
    bool AutoClass = false;
    QString OnView;
    QString OffView;
    QString APassfromtime;
    QString APasstotime;
    QString PassfromView;
    QString PasstoView;
    double FLate = 0;
    double FAbsent = 0;
    double FAdd = 0;
};

// Evaluated slots of all employees of a run: a slot without MaxFlag and AutoClass, plus UDate2.
struct MemUClassRow {
    QString Ucode;
    QString UDate;
    QString Udept;
    QString Uname;
    QString TimeName;
    int TimeID = 0;
    QString OnTime;
    QString OffTime;
    QString SOntime;
    QString SOfftime;
    QString EOntime;
    QString EOfftime;
    int LateTime = 0;
    int EarlyTime = 0;
    bool OnFlag = false;
    bool OffFlag = false;
    double Workday = 0;
    int WorkLong = 0;
    QString AOntime;
    QString AOfftime;
    QString TLate;
    QString TEarly;
    QString TAdd;
    bool IsNoIn = false;
    bool IsNoOut = false;
    bool IsNowork = false;
    bool IsFreeTime = false;
    bool IsOverTime = false;
    QString Memo;
    int AbnorFlag = 0;
    QString OnView;
    QString OffView;
    QString APassfromtime;
    QString APasstotime;
    QString PassfromView;
    QString PasstoView;
    double FLate = 0;
    double FAbsent = 0;
    double FAdd = 0;
    QString UDate2;
};

// A classified punch (`MemRecord` for one employee, `MemRecord2` for a whole run).
struct MemRecordRow {
    int Lsh = 0;
    QString Ucode;
    QString Checktime;
    QString Udept;
    QString Uname;
    QString Utype;
    QString Utypename;
    QString Sensorid;
    QString Timename;
    QString Disposeplan;
    QString Errorshow;
    bool Checked = false;
    int WorkCode = 0;
};

// Other abnormalities of all employees of a run.
struct MemAbnorRow {
    int Lsh = 0;
    QString Ucode;
    QString Udept;
    QString Uname;
    QString Begintime;
    QString Endtime;
    QString Abnorshow;
    QString Timelong;
    double Workday = 0;
    QString Remark;
};

// Totals of one employee. The leave-class columns are values by position (`LeaveValues[i]` belongs
// to the i-th leave class of the table's layout), so a class name never becomes an identifier.
struct MemStatRow {
    int Lsh = 0;
    QString Udept;
    QString Ucode;
    QString Uname;
    double FLate = 0;
    double FAbsent = 0;
    double FAdd = 0;
    double Normal = 0;
    double Actual = 0;
    double Latetime = 0;
    double Earlytime = 0;
    double Absenttime = 0;
    double Overtime = 0;
    double WOvertime = 0;
    double HOvertime = 0;
    double FOvertime = 0;
    double Freeovertime = 0;
    int Noin = 0;
    int Noout = 0;
    double Awaytime = 0;
    double Busyleave = 0;
    double Leave = 0;
    std::vector<double> LeaveValues;
    double Worktime = 0;
    double Attrate = 0;
};

// Daily symbols of one employee; Day[n] is day n + 1 of the period.
struct MemDayRow {
    QString Ucode;
    QString Uname;
    QString Udept;
    QString Day[31];
    QString TotalDay;
};

// Schedule preview rows of the employee schedule window.
struct MemClassRow {
    QString Ucode;
    QString UDate;
    QString TimeName;
    QString OnTime;
    QString OffTime;
};

// A row of a work table as a value by field name, for the grids and for the layout checks.
QVariant FieldValue(const MemTabRow& r, const QString& field);
QVariant FieldValue(const MemUClassRow& r, const QString& field);
QVariant FieldValue(const MemRecordRow& r, const QString& field);
QVariant FieldValue(const MemAbnorRow& r, const QString& field);
QVariant FieldValue(const MemDayRow& r, const QString& field);
QVariant FieldValue(const MemClassRow& r, const QString& field);
// By column of `layout`, which tells the leave-class columns from the named ones.
QVariant FieldValue(const MemStatRow& r, int column, const TableLayout& layout);

const TableLayout& MemTabLayout();
const TableLayout& MemUClassLayout();
const TableLayout& MemRecordLayout(); // also MemRecord2's
const TableLayout& MemAbnorLayout();
const TableLayout& MemDayLayout();
const TableLayout& MemClassLayout();
// MemStat as the data module creates it, and as the statistics window defines it with one float
// column per leave class (in the leave-class table's order) between `Leave` and `Worktime`.
const TableLayout& MemStatBaseLayout();
TableLayout MemStatStatisticsLayout(const QStringList& leaveClassNames);

// A work table: its layout and rows. `Lsh` of rows that have one is numbered from 1 on append.
template <typename Row> class WorkTable {
public:
    explicit WorkTable(const TableLayout& layout) : layout_(layout) {}
    const TableLayout& layout() const { return layout_; }
    // Replaces the field and index definitions; the table is left empty.
    void setLayout(TableLayout layout) {
        layout_ = std::move(layout);
        clear();
    }
    std::vector<Row>& rows() { return rows_; }
    const std::vector<Row>& rows() const { return rows_; }
    Row& append(Row row) {
        if constexpr (requires { row.Lsh; }) row.Lsh = nextLsh_++;
        rows_.push_back(std::move(row));
        return rows_.back();
    }
    // Emptying a table (closing and opening it) also restarts its counter.
    void clear() {
        rows_.clear();
        nextLsh_ = 1;
    }

private:
    TableLayout layout_;
    std::vector<Row> rows_;
    int nextLsh_ = 1;
};

} // namespace rotaworks
