// The in-memory work tables of the calculation: their rows and their field layouts.
#pragma once

// The in-memory work tables of the attendance calculation: their rows and their layouts. Nothing of
// them is stored: each run empties them and refills them. The row structs keep the fields of their
// tables in the tables' order (MemTab and MemUClass share theirs in SlotFields); texts of fixed
// width hold dates ("yyyy-MM-dd", 10), scheduled times ("yyyy-MM-dd HH:mm", 16), punches
// ("yyyy-MM-dd HH:mm:ss", 19) and durations ("HH:mm:ss", 8), so that text order is time order. A
// field the calculation leaves empty reads as an empty text, 0 or false.

#include "run/ViewMemory.h"
#include "tables/CompactText.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <vector>

namespace rotaworks {

// The fields of a slot that MemTab and MemUClass share, in the tables' order except that MemTab has
// MaxFlag and AutoClass between AbnorFlag and OnView (the layouts give the order of the columns).
// MemTab, one employee's, holds its texts as QString; MemUClass, every employee's, holds its punches
// (`Moment`) as CompactText and its other texts, of a small vocabulary, as SmallText.
template <class Text, class Moment = Text> struct SlotFieldsOf {
    Text Ucode;    // text 20
    Text UDate;    // text 10
    Text Udept;    // text 50
    Text Uname;    // text 50
    Text TimeName; // text 20
    int TimeID = 0;
    Text OnTime;   // text 16
    Text OffTime;  // text 16
    Text SOntime;  // text 16
    Text SOfftime; // text 16
    Text EOntime;  // text 16
    Text EOfftime; // text 16
    int LateTime = 0;
    int EarlyTime = 0;
    bool OnFlag = false;
    bool OffFlag = false;
    double Workday = 0.0;
    int WorkLong = 0;
    Moment AOntime;  // text 19
    Moment AOfftime; // text 19
    Text TLate;      // text 8
    Text TEarly;     // text 8
    Text TAdd;       // text 8
    bool IsNoIn = false;
    bool IsNoOut = false;
    bool IsNowork = false;
    bool IsFreeTime = false;
    bool IsOverTime = false;
    Text Memo;         // text 20
    int AbnorFlag = 0; // -1 not evaluated, 0 normal, 1 late, 2 early, 3 absent, 4 no sign-in, 5 no sign-out
    Text OnView;       // text 8
    Text OffView;      // text 8
    Moment APassfromtime; // text 19
    Moment APasstotime;   // text 19
    Text PassfromView;    // text 8
    Text PasstoView;      // text 8
    double FLate = 0.0;
    double FAbsent = 0.0;
    double FAdd = 0.0;

    SlotFieldsOf() = default;
    // The same slot with its texts in the other form.
    template <class OtherText, class OtherMoment>
    explicit SlotFieldsOf(const SlotFieldsOf<OtherText, OtherMoment>& o)
        : Ucode(o.Ucode), UDate(o.UDate), Udept(o.Udept), Uname(o.Uname), TimeName(o.TimeName),
          TimeID(o.TimeID), OnTime(o.OnTime), OffTime(o.OffTime), SOntime(o.SOntime), SOfftime(o.SOfftime),
          EOntime(o.EOntime), EOfftime(o.EOfftime), LateTime(o.LateTime), EarlyTime(o.EarlyTime),
          OnFlag(o.OnFlag), OffFlag(o.OffFlag), Workday(o.Workday), WorkLong(o.WorkLong), AOntime(o.AOntime),
          AOfftime(o.AOfftime), TLate(o.TLate), TEarly(o.TEarly), TAdd(o.TAdd), IsNoIn(o.IsNoIn),
          IsNoOut(o.IsNoOut), IsNowork(o.IsNowork), IsFreeTime(o.IsFreeTime), IsOverTime(o.IsOverTime),
          Memo(o.Memo), AbnorFlag(o.AbnorFlag), OnView(o.OnView), OffView(o.OffView),
          APassfromtime(o.APassfromtime), APasstotime(o.APasstotime), PassfromView(o.PassfromView),
          PasstoView(o.PasstoView), FLate(o.FLate), FAbsent(o.FAbsent), FAdd(o.FAdd) {}
};
using SlotFields = SlotFieldsOf<QString>;

// One slot: one time table on one day of the employee under calculation.
struct MemTab : SlotFields {
    int MaxFlag = 0; // 1 chosen by the classification, 2 taken up by the evaluation
    bool AutoClass = false;
};

// Evaluated slots of all employees of a run: the fields of MemTab without MaxFlag and AutoClass,
// followed by UDate2.
struct MemUClass : SlotFieldsOf<SmallText, CompactText> {
    SmallText UDate2; // text 10

    MemUClass() = default;
    explicit MemUClass(const SlotFields& slot) : SlotFieldsOf<SmallText, CompactText>(slot) {}
};

// A classified punch; the layout of both MemRecord (one employee) and MemRecord2 (all employees),
// whose rows are as many as the punches of a run: its texts are compact, the punch's time in eight
// bytes, the others, of a small vocabulary, in four.
struct MemRecord {
    int Lsh = 0;           // numbered by the table from 1
    SmallText Ucode;       // text 20
    CompactText Checktime; // text 19
    SmallText Udept;       // text 50
    SmallText Uname;       // text 50
    SmallText Utype;       // text 1
    SmallText Utypename;   // text 20
    SmallText Sensorid;    // text 10
    SmallText Timename;    // text 20
    SmallText Disposeplan; // text 20
    SmallText Errorshow;   // text 20
    bool Checked = false;
    int WorkCode = 0;
};

// Other abnormalities (free overtime, going out, leave, business trips, overtime).
struct MemAbnor {
    int Lsh = 0;
    QString Ucode;     // text 20
    QString Udept;     // text 50
    QString Uname;     // text 50
    QString Begintime; // text 19
    QString Endtime;   // text 19
    QString Abnorshow; // text 20
    QString Timelong;  // text 20
    double Workday = 0.0;
    QString Remark; // text 20
};

// Totals of one employee: every field of both layouts of the table (the data module's, up to FAdd, and
// the statistics window's from Normal on). The leave-class columns are values by position
// (LeaveClassValues[i] belongs to the i-th leave class of the layout), so a class name never becomes
// an identifier.
struct MemStat {
    int Lsh = 0;
    QString Udept; // text 50 (20 in the statistics window's layout)
    QString Ucode; // text 20
    QString Uname; // text 50 (30 in the statistics window's layout)
    double FLate = 0.0;
    double FAbsent = 0.0;
    double FAdd = 0.0;
    double Normal = 0.0;
    double Actual = 0.0;
    double Latetime = 0.0;
    double Earlytime = 0.0;
    double Absenttime = 0.0;
    double Overtime = 0.0;
    double WOvertime = 0.0;
    double HOvertime = 0.0;
    double FOvertime = 0.0;
    double Freeovertime = 0.0;
    int Noin = 0;
    int Noout = 0;
    double Awaytime = 0.0;
    double Busyleave = 0.0;
    double Leave = 0.0;
    QList<double> LeaveClassValues; // one per leave class
    double Worktime = 0.0;
    double Attrate = 0.0;
};

// Daily symbols of one employee; Day[n - 1] is the column DayN. The symbols are few and short, held
// in four bytes each.
struct MemDay {
    QString Ucode; // text 20
    QString Uname; // text 50
    QString Udept; // text 50
    std::array<SmallText, 31> Day;
    QString TotalDay; // text 10
};

// One row of the schedule preview of the employee schedule window.
struct MemClass {
    QString Ucode;    // text 20
    QString UDate;    // text 10
    QString TimeName; // text 20
    QString OnTime;   // text 16
    QString OffTime;  // text 16
};

// The layouts of the tables, as the in-memory dataset defines them: field kinds and sizes, indexes.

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

// A row of a work table as a value by field name, for the grids and for the layout checks.
QVariant FieldValue(const MemTab& r, const QString& field);
QVariant FieldValue(const MemUClass& r, const QString& field);
QVariant FieldValue(const MemRecord& r, const QString& field);
QVariant FieldValue(const MemAbnor& r, const QString& field);
QVariant FieldValue(const MemDay& r, const QString& field);
QVariant FieldValue(const MemClass& r, const QString& field);
// By column of `layout`, which tells the leave-class columns from the named ones.
QVariant FieldValue(const MemStat& r, int column, const TableLayout& layout);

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
// Tables of a row per punch or slot keep their rows in ViewRows, which grow without moving them.
template <typename Row, typename Rows = std::vector<Row>> class WorkTable {
public:
    explicit WorkTable(const TableLayout& layout) : layout_(layout) {}
    const TableLayout& layout() const { return layout_; }
    // Replaces the field and index definitions; the table is left empty.
    void setLayout(TableLayout layout) {
        layout_ = std::move(layout);
        clear();
    }
    Rows& rows() { return rows_; }
    const Rows& rows() const { return rows_; }
    Row& append(Row row) {
        if constexpr (requires { row.Lsh; }) row.Lsh = nextLsh_++;
        rows_.push_back(std::move(row));
        return rows_.back();
    }
    // Replaces the rows with `rows`, numbered as if appended in their order.
    void assign(Rows rows) {
        clear();
        rows_ = std::move(rows);
        if constexpr (requires { rows_.front().Lsh; })
            for (Row& row : rows_)
                row.Lsh = nextLsh_++;
    }
    // Emptying a table (closing and opening it) also restarts its counter, and gives its memory back.
    void clear() {
        rows_ = Rows();
        nextLsh_ = 1;
    }

private:
    TableLayout layout_;
    Rows rows_;
    int nextLsh_ = 1;
};

} // namespace rotaworks
