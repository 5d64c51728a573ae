#pragma once

// Rows of the in-memory work tables of the attendance calculation. Each struct keeps the fields of its
// table in the table's order; texts of fixed width hold dates ("yyyy-MM-dd"), scheduled times
// ("yyyy-MM-dd HH:mm") and punches ("yyyy-MM-dd HH:mm:ss"), so that text order is time order.
// A field the calculation leaves empty reads as an empty text, 0 or false.

#include <QList>
#include <QString>
#include <array>

namespace rotaworks {

// One slot: one time table on one day of the employee under calculation.
struct MemTab {
    QString Ucode;    // text 20
    QString UDate;    // text 10
    QString Udept;    // text 50
    QString Uname;    // text 50
    QString TimeName; // text 20
    int TimeID = 0;
    QString OnTime;   // text 16
    QString OffTime;  // text 16
    QString SOntime;  // text 16
    QString SOfftime; // text 16
    QString EOntime;  // text 16
    QString EOfftime; // text 16
    int LateTime = 0;
    int EarlyTime = 0;
    bool OnFlag = false;
    bool OffFlag = false;
    double Workday = 0.0;
    int WorkLong = 0;
    QString AOntime;  // text 19
    QString AOfftime; // text 19
    QString TLate;    // text 8
    QString TEarly;   // text 8
    QString TAdd;     // text 8
    bool IsNoIn = false;
    bool IsNoOut = false;
    bool IsNowork = false;
    bool IsFreeTime = false;
    bool IsOverTime = false;
    QString Memo; // text 20
    int AbnorFlag = 0;
    int MaxFlag = 0;
    bool AutoClass = false;
    QString OnView;        // text 8
    QString OffView;       // text 8
    QString APassfromtime; // text 19
    QString APasstotime;   // text 19
    QString PassfromView;  // text 8
    QString PasstoView;    // text 8
    double FLate = 0.0;
    double FAbsent = 0.0;
    double FAdd = 0.0;
};

// Evaluated slots of all employees of a run: the fields of MemTab without MaxFlag and AutoClass,
// followed by UDate2.
struct MemUClass {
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
    double Workday = 0.0;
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
    double FLate = 0.0;
    double FAbsent = 0.0;
    double FAdd = 0.0;
    QString UDate2; // text 10
};

// A classified punch; the layout of both MemRecord (one employee) and MemRecord2 (all employees).
struct MemRecord {
    int Lsh = 0;         // numbered by the table from 1
    QString Ucode;       // text 20
    QString Checktime;   // text 19
    QString Udept;       // text 50
    QString Uname;       // text 50
    QString Utype;       // text 1
    QString Utypename;   // text 20
    QString Sensorid;    // text 10
    QString Timename;    // text 20
    QString Disposeplan; // text 20
    QString Errorshow;   // text 20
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

// Totals of one employee, in the layout the statistics window gives the table: the fixed fields up to
// Leave, one value per leave class (in the order of the leave-class table), then Worktime and Attrate.
struct MemStat {
    int Lsh = 0;
    QString Udept; // text 20
    QString Ucode; // text 20
    QString Uname; // text 30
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
    QList<double> LeaveClassValues; // one per leave class, named by its Classname
    double Worktime = 0.0;
    double Attrate = 0.0;
};

// Daily symbols of one employee; Day[n - 1] is the column DayN.
struct MemDay {
    QString Ucode; // text 20
    QString Uname; // text 50
    QString Udept; // text 50
    std::array<QString, 31> Day;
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

} // namespace rotaworks
