// Hand-made slots of one employee evaluated under chosen rules, with readable summaries of results.
#include "evaluation/EvalFixture.h"

#include "tables/CalcTime.h"

namespace calctest {

namespace {

// Evaluates hand-made slots of one employee and turns the results into short texts that tests
// compare. A test sets parameters and rules, adds slots, punches and leave, and then calls
// evaluate(), which writes its findings into the slots themselves and fills the totals and the
// list of other abnormalities. The describe() functions and totals() print these; an empty text of
// a slot shows as a dash here, so a missing value stays visible.
QString orDash(const QString& s) {
    return s.isEmpty() ? QStringLiteral("-") : s;
}

// Twelve digits keep values such as 420.5 exact and hide floating point noise: 0.1 + 0.2 prints as
// 0.3.
QString number(double v) {
    return QString::number(v, 'g', 12);
}

} // namespace

EvalFixture::EvalFixture() {
    par.Workdaylong = 480;
    par.WOvertime = 1;
    par.HOvertime = 2;
    par.FOvertime = 3;
    // All items start with the same rule, so a test needs to change only the item it is about,
    // before evaluate().
    for (TRULE& r : rules)
        r = TRULE{QString(), 0, 0.5, 2, false, false};
}

// The reference is good until the next slot() call, because appending may move the rows. Tests use
// it to change flags or work length right after the call.
MemTab& EvalFixture::slot(const QString& date, const QString& on, const QString& off, const QString& in,
                          const QString& out) {
    const auto moment = [&](const QString& t) {
        // A time of day has at most 8 characters, so a longer text is taken as a full moment and
        // kept. An empty text stays empty and means no punch.
        if (t.isEmpty() || t.size() > 8) return t;
        return date + QLatin1Char(' ') + t;
    };
    MemTab s;
    s.Ucode = employee.Userid;
    s.UDate = date;
    s.Udept = employee.DeptName;
    s.Uname = employee.Name;
    s.TimeName = QStringLiteral("T%1").arg(slotRows.size() + 1);
    const QDate d = QDate::fromString(date, Qt::ISODate);
    s.OnTime = date + QLatin1Char(' ') + on;
    // Comparing the texts works because both are zero-padded: 22:00 to 06:00 ends on the next day,
    // and so does a slot whose two times are equal.
    s.OffTime = (off > on ? date : calctime::dateText(d.addDays(1))) + QLatin1Char(' ') + off;
    // These four repeat the start and the end, so the slot allows no span around them; the actual
    // punches are given directly below.
    s.SOntime = s.OnTime;
    s.EOntime = s.OnTime;
    s.SOfftime = s.OffTime;
    s.EOfftime = s.OffTime;
    s.LateTime = 5;
    s.EarlyTime = 10;
    s.OnFlag = true;
    s.OffFlag = true;
    s.Workday = 1;
    s.WorkLong = 480;
    s.AOntime = moment(in);
    s.AOfftime = moment(out);
    slotRows.append(s);
    return slotRows.last();
}

void EvalFixture::punch(const QString& moment, const QString& Utype, const QString& Disposeplan) {
    MemRecord r;
    r.Lsh = int(records.size()) + 1;
    r.Ucode = employee.Userid;
    r.Udept = employee.DeptName;
    r.Uname = employee.Name;
    r.Checktime = moment;
    r.Utype = Utype;
    r.Disposeplan = Disposeplan;
    records.append(r);
}

void EvalFixture::addLeave(const QString& begin, const QString& end, int Classid, const QString& Whys) {
    leave.append(LeaveRow{int(leave.size()) + 1, employee.Userid, begin, end, Classid, Whys});
}

void EvalFixture::evaluate() {
    const StatRules statRules(rules, par.Workdaylong);
    const DayTypes dayTypes(holidays, QDate(), QDate());
    const EvalContext ctx{par, statRules, texts, dayTypes, leaveClasses};
    // The abnormalities are cleared but the slots are not reset, so a second call would work on
    // slots that were already evaluated.
    abnor.clear();
    stat = EvaluateSlots(slotRows, records, leave, employee, ctx, abnor);
}

QString describe(const MemTab& s) {
    QStringList parts{QStringLiteral("flag=%1").arg(s.AbnorFlag), QStringLiteral("late=") + orDash(s.TLate),
                      QStringLiteral("early=") + orDash(s.TEarly), QStringLiteral("add=") + orDash(s.TAdd)};
    if (s.IsNowork) parts << QStringLiteral("nowork");
    if (s.IsNoIn) parts << QStringLiteral("noin");
    if (s.IsNoOut) parts << QStringLiteral("noout");
    if (!s.Memo.isEmpty()) parts << QStringLiteral("memo=") + s.Memo;
    return parts.join(QLatin1Char(' '));
}

QStringList describe(const QList<MemTab>& slotRows) {
    QStringList out;
    for (const MemTab& s : slotRows)
        out << s.TimeName + QLatin1Char(' ') + describe(s);
    return out;
}

// Zero totals are left out, so a name missing from an expected text also states that its total is
// 0.
QString totals(const MemStat& t) {
    QStringList parts;
    const auto add = [&](const char* name, double v) {
        if (v != 0.0) parts << QLatin1String(name) + QLatin1Char('=') + number(v);
    };
    add("Normal", t.Normal);
    add("Actual", t.Actual);
    add("Latetime", t.Latetime);
    add("Earlytime", t.Earlytime);
    add("Absenttime", t.Absenttime);
    add("Overtime", t.Overtime);
    add("WOvertime", t.WOvertime);
    add("HOvertime", t.HOvertime);
    add("FOvertime", t.FOvertime);
    add("Freeovertime", t.Freeovertime);
    add("Noin", t.Noin);
    add("Noout", t.Noout);
    add("Awaytime", t.Awaytime);
    add("Busyleave", t.Busyleave);
    add("Leave", t.Leave);
    // The number is the position in the list counted from 1, not the Classid; the two agree for
    // the default classes 1 and 2.
    for (qsizetype i = 0; i < t.LeaveClassValues.size(); ++i)
        if (t.LeaveClassValues[i] != 0.0)
            parts << QStringLiteral("class%1=").arg(i + 1) + number(t.LeaveClassValues[i]);
    add("Worktime", t.Worktime);
    add("Attrate", t.Attrate);
    return parts.join(QLatin1Char(' '));
}

// An empty field is kept, so a leave without a type shows two blanks in a row.
QStringList describe(const QList<MemAbnor>& rows) {
    QStringList out;
    for (const MemAbnor& r : rows)
        out << QStringList{r.Begintime, r.Endtime, r.Abnorshow, r.Timelong, number(r.Workday)}.join(
            QLatin1Char(' '));
    return out;
}

} // namespace calctest
