// Classifies an employee's punches as sign-in, sign-out, overtime or going out against the slots.
#pragma once

// The classification of an employee's punches against the slots built for them: each punch becomes
// the sign-in or sign-out of a slot, overtime in or out outside every slot, going out or coming back,
// or an invalid punch, with a verdict and a suggested treatment for the record review.

#include "evaluation/ScheduleExpansion.h"
#include "input/CalcInput.h"
#include "tables/CalcTexts.h"
#include "tables/CalcTime.h"
#include "tables/WorkTables.h"

#include <QList>

namespace rotaworks {

class PunchClassifier {
public:
    // memTab: the employee's slots as BuildUserSlots left them (their bounds must not change while the
    // classifier lives); memRecord receives one row per punch. storedPunches: the moments of the
    // employee's stored punches, in time order, covering at least every slot's whole window; the
    // choice between slots measures the spread of these punches.
    PunchClassifier(QList<MemTab>& memTab, QList<MemRecord>& memRecord, const CalcTexts& texts,
                    const CalcEmployee& employee, QList<calctime::Moment> storedPunches);

    // A punch has chosen a slot and later punches may still belong to it. False before the
    // employee's first punch.
    bool PunchWindowOpen = false;

    // Classifies one punch of the employee; the punches come in time order.
    // Throws CalcError when the punch time does not read as a moment.
    void ClassifyPunch(const PunchRow& punch);

private:
    struct Bounds {
        calctime::Moment on, off, sOn, eOn, sOff, eOff;
    };

    // A punch compared with a slot bound as texts: the punch text has its seconds, so a punch inside
    // the minute of a bound is later than the bound; a punch at exactly midnight is written as its
    // date alone, which sorts before the bound "yyyy-MM-dd 00:00" of that midnight. A punch text
    // never equals a bound text, so "before" is both < and <=.
    struct PunchText {
        calctime::Moment t;
        bool dateAlone;
        bool before(calctime::Moment bound) const { return dateAlone ? t <= bound : t < bound; }
        bool after(calctime::Moment bound) const { return !before(bound); }
    };
    void classifyByHand(const PunchRow& punch, PunchText text);
    void classifyOutside(const PunchRow& punch, calctime::Moment t);
    qsizetype chooseSlot() const;
    qint64 spread(const Bounds& b) const;
    // Seconds from the row's punch to t.
    calctime::Moment gapTo(const MemRecord& row, calctime::Moment t) const;
    void append(const PunchRow& punch, const QString& Utype, const QString& Timename,
                const QString& Disposeplan, const QString& Errorshow, bool Checked = false);

    QList<MemTab>& memTab_;
    QList<MemRecord>& memRecord_;
    const CalcTexts& texts_;
    const CalcEmployee& employee_;
    QList<calctime::Moment> stored_;
    QList<Bounds> bounds_;        // parallel to memTab_
    QList<qsizetype> candidates_; // the candidate set, indexes into memTab_ in slot order
    qsizetype current_ = -1;      // the current slot, -1 for none
};

// The moments of punch rows (stored punch texts that do not read as moments are left out).
QList<calctime::Moment> PunchMoments(const QList<PunchRow>& punches);

} // namespace rotaworks
