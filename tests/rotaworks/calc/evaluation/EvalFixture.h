// Hand-made slots of one employee evaluated under chosen rules, with readable summaries of results.
#pragma once

// Hand-made slotRows of one employee evaluated with chosen parameters and rules, and readable summaries
// of what the evaluation wrote, for the evaluation and leave tests.

#include "evaluation/SlotEvaluation.h"
#include "tables/CalcTexts.h"

#include <QStringList>

namespace calctest {

using namespace rotaworks;

class EvalFixture {
public:
    EvalFixture();

    TBasePar par;
    TRuleSet rules; // every item in minutes, step 0.5, to the nearest
    CalcTexts texts;
    QList<HolidayRow> holidays;
    QList<LeaveClassRow> leaveClasses{{1, QStringLiteral(u"事假"), 0, QStringLiteral("S")},
                                      {2, QStringLiteral(u"病假"), 0, QStringLiteral("B")}};
    CalcEmployee employee{
        QStringLiteral("0012"), QStringLiteral(u"张三"), QStringLiteral(u"生产部"), true, true,
        QStringLiteral("0012")};

    QList<MemTab> slotRows;
    QList<MemRecord> records;
    QList<LeaveRow> leave;

    // A fixed slot on `date` from `on` to `off` ("HH:mm"; an end not after the start lies on the next
    // day) with the actual punches ("HH:mm:ss" on the slot's date or a full moment; empty for none).
    // LateTime 5, EarlyTime 10, sign-in and sign-out required, Workday 1, WorkLong 480.
    MemTab& slot(const QString& date, const QString& on, const QString& off, const QString& in,
                 const QString& out);
    void punch(const QString& moment, const QString& Utype, const QString& Disposeplan = QString());
    // A leave record of class Classid (0 a business trip) from `begin` to `end` ("yyyy-MM-dd HH:mm:ss").
    void addLeave(const QString& begin, const QString& end, int Classid, const QString& Whys = QString());

    // Evaluates the slotRows, records and leave; the results land in stat and abnor.
    void evaluate();
    MemStat stat;
    QList<MemAbnor> abnor;
};

// "flag=<AbnorFlag> late=<TLate> early=<TEarly> add=<TAdd> [nowork] [noin] [noout] [memo=<Memo>]" of a slot,
// "-" for an empty text.
QString describe(const MemTab& s);
QStringList describe(const QList<MemTab>& slotRows);
// The totals that are not 0, "Name=value" in MemStat order, joined by blanks.
QString totals(const MemStat& t);
// "Begintime Endtime Abnorshow Timelong Workday" of each other abnormality.
QStringList describe(const QList<MemAbnor>& rows);

} // namespace calctest
