/*
 * Copies system parameters and statistic rules out of the database by column position, so each
 * select list and the value indexes below it must change together. The readers share no state and
 * can be called in either order. A statement that fails leaves as CalcError with the driver's text
 * and the SQL.
 */
#include "CalcParams.h"

#include "CalcInput.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace rotaworks {

// The position here is the rule's index: ReadStatRules walks the rule set and looks up entry i, so
// the set must not outgrow these nine names.
const std::array<const char*, 9> kStatItemNames{"Normal", "Late", "Early",    "BLeave", "Leave",
                                                "Absent", "Out",  "Overtime", "FreeOT"};

namespace {

[[noreturn]] void fail(const QSqlQuery& q) {
    throw CalcError(QStringLiteral("%1 (%2)").arg(q.lastError().text(), q.lastQuery()));
}

} // namespace

TBasePar ReadBasePar(const QSqlDatabase& db) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "select Company, Workdaylong, Twoday, Noclockin, Noclockout, Isovertime, Latetime, "
            "Leavetime, Overtime, WOvertime, HOvertime, FOvertime, IsovertimeIn, OvertimeIn, "
            "DeductIn, DeductOut from BasePara")))
        fail(q);
    TBasePar p;
    if (!q.next()) return p;
    p.Company = q.value(0).toString();
    p.Workdaylong = q.value(1).toInt();
    p.Twoday = q.value(2).toInt();
    p.Noclockin = q.value(3).toBool();
    p.Noclockout = q.value(4).toBool();
    p.Isovertime = q.value(5).toBool();
    p.Latetime = q.value(6).toInt();
    p.Leavetime = q.value(7).toInt();
    p.Overtime = q.value(8).toInt();
    p.WOvertime = q.value(9).toDouble();
    p.HOvertime = q.value(10).toDouble();
    p.FOvertime = q.value(11).toDouble();
    p.IsovertimeIn = q.value(12).toBool();
    p.OvertimeIn = q.value(13).toInt();
    p.DeductIn = q.value(14).toBool();
    p.DeductOut = q.value(15).toBool();
    return p;
}

TRuleSet ReadStatRules(const QSqlDatabase& db) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("select Units, MinUnit, SRControl, Isaddup, Istimes from Statitems "
                                  "where Itemname=? order by Itemid")))
        fail(q);
    TRuleSet rules;
    for (size_t i = 0; i < rules.size(); ++i) {
        TRULE& r = rules[i];
        // The name is set before the lookup, so a rule without a row still carries it.
        r.Itemname = QLatin1String(kStatItemNames[i]);
        q.addBindValue(r.Itemname);
        if (!q.exec()) fail(q);
        // Only the first row counts; among duplicate names the lowest Itemid wins.
        if (q.next()) {
            r.Units = q.value(0).toInt();
            r.MinUnit = q.value(1).toDouble();
            r.SRControl = q.value(2).toInt();
            r.Isaddup = q.value(3).toBool();
            r.Istimes = q.value(4).toBool();
        }
        // Ends the current result but keeps the statement prepared, ready for the next name.
        q.finish();
    }
    return rules;
}

} // namespace rotaworks
