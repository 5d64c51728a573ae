// Classifies an employee's punches as sign-in, sign-out, overtime or going out against the slots.
#include "evaluation/PunchClassification.h"

#include <algorithm>

namespace rotaworks {

using namespace calctime;

namespace {

// Pairing gaps, in seconds: going out and coming back more than half an hour and less than 20 hours
// apart; overtime in and out more than 0.016 hours (57.6 s) and less than 20 hours apart.
constexpr qint64 kComingBackMinGap = 1800;
constexpr qint64 kPairMaxGap = 20 * 3600;
constexpr qint64 kOvertimeMinGapMs = 57600;

Moment readMoment(const QString& text) {
    const auto m = parseMoment(text);
    if (!m) throw CalcError(QStringLiteral("Checkinout.CheckTime: \"%1\" is not a date and time").arg(text));
    return *m;
}

} // namespace

QList<Moment> PunchMoments(const QList<PunchRow>& punches) {
    QList<Moment> moments;
    moments.reserve(punches.size());
    for (const PunchRow& p : punches)
        moments.append(readMoment(p.CheckTime));
    return moments;
}

PunchClassifier::PunchClassifier(QList<MemTab>& memTab, QList<MemRecord>& memRecord, const CalcTexts& texts,
                                 const CalcEmployee& employee, QList<Moment> storedPunches)
    : memTab_(memTab), memRecord_(memRecord), texts_(texts), employee_(employee),
      stored_(std::move(storedPunches)) {
    bounds_.reserve(memTab_.size());
    for (const MemTab& s : memTab_) {
        const auto bound = [&](const QString& text) {
            const auto m = parseMoment(text);
            if (!m)
                throw CalcError(QStringLiteral("slot %1 %2: \"%3\" is not a date and time")
                                    .arg(s.UDate, s.TimeName, text));
            return *m;
        };
        bounds_.append(Bounds{bound(s.OnTime), bound(s.OffTime), bound(s.SOntime), bound(s.EOntime),
                              bound(s.SOfftime), bound(s.EOfftime)});
    }
}

// Slot bounds are texts to the minute and punches texts to the second. Where the classification
// compares the two as texts, it compares the punch text (PunchText); compared as moments, the punch
// is earlier or later by its seconds.
void PunchClassifier::ClassifyPunch(const PunchRow& punch) {
    const Moment t = readMoment(punch.CheckTime);
    const PunchText text{t, t % kSecondsPerDay == 0};
    if (punch.Checked) {
        classifyByHand(punch, text);
        return;
    }

    // Window: a punch before the end of the open window stays with its slot; any other punch looks
    // for the slots whose whole window, from sign-in start to sign-out end, holds it.
    if (!(PunchWindowOpen && current_ >= 0 && text.before(bounds_[current_].eOff))) {
        candidates_.clear();
        for (qsizetype i = 0; i < bounds_.size(); ++i)
            if (text.after(bounds_[i].sOn) && text.before(bounds_[i].eOff)) candidates_.append(i);
        current_ = candidates_.isEmpty() ? -1 : candidates_.first();
        PunchWindowOpen = false;
    }
    if (candidates_.isEmpty()) {
        classifyOutside(punch, t);
        return;
    }

    if (!PunchWindowOpen) {
        current_ = chooseSlot();
        memTab_[current_].MaxFlag = 1;
        PunchWindowOpen = true;
    }

    MemTab& slot = memTab_[current_];
    const Bounds& b = bounds_[current_];
    const QString& type = punch.CheckType;
    if (slot.AOntime.isEmpty() && t < b.eOn) {
        // Sign-in: the first punch of the sign-in window.
        slot.AOntime = punch.CheckTime;
        if (type == QLatin1String("I"))
            append(punch, QStringLiteral("I"), slot.TimeName, QString(), texts_.normal());
        else
            append(punch, QStringLiteral("I"), slot.TimeName, texts_.CheckTypeText[0], texts_.typeError());
    } else if (type == QLatin1String("1") && !memRecord_.isEmpty() &&
               memRecord_.last().Utype == QLatin1String("0") &&
               memRecord_.last().Errorshow == texts_.invalid() &&
               gapTo(memRecord_.last(), t) > kComingBackMinGap && gapTo(memRecord_.last(), t) < kPairMaxGap) {
        // Coming back after going out: both punches are normal and the slot has no sign-out yet.
        MemRecord& out = memRecord_.last();
        if (out.Utypename == texts_.CheckTypeText[4]) slot.AOfftime.clear();
        out.Disposeplan.clear();
        out.Errorshow = texts_.normal();
        append(punch, QStringLiteral("1"), QString(), QString(), texts_.normal());
    } else if (t > b.sOff) {
        // Sign-out: the last punch of the sign-out window wins, unless the one before was set by hand.
        if (!slot.AOfftime.isEmpty() && !memRecord_.isEmpty() && memRecord_.last().Checked) {
            append(punch, QStringLiteral("O"), slot.TimeName, texts_.DisposeRecord, texts_.invalid());
        } else {
            if (!slot.AOfftime.isEmpty() && !memRecord_.isEmpty()) {
                memRecord_.last().Disposeplan = texts_.DisposeRecord;
                memRecord_.last().Errorshow = texts_.invalid();
            }
            slot.AOfftime = punch.CheckTime;
            if (type == QLatin1String("O"))
                append(punch, QStringLiteral("O"), slot.TimeName, QString(), texts_.normal());
            else
                append(punch, QStringLiteral("O"), slot.TimeName, texts_.CheckTypeText[1],
                       texts_.typeError());
        }
    } else {
        // Neither sign-in nor sign-out: invalid, a coming back without its going out included.
        append(punch, type, QString(), texts_.DisposeRecord, texts_.invalid());
    }

    if (slot.AOntime.isEmpty() && slot.AOfftime.isEmpty()) slot.MaxFlag = 0;
}

void PunchClassifier::classifyByHand(const PunchRow& punch, PunchText text) {
    const QString& type = punch.CheckType;
    const bool signIn = type == QLatin1String("I");
    if (!signIn && type != QLatin1String("O")) {
        append(punch, type, QString(), QString(), texts_.normal(), true);
        return;
    }

    // A sign-in by hand goes to the first slot that ends after it, a sign-out by hand to the last slot
    // that begins before it; either replaces the slot's punch, whose row becomes invalid.
    candidates_.clear();
    for (qsizetype i = 0; i < bounds_.size(); ++i)
        if (signIn ? text.before(bounds_[i].off) : text.after(bounds_[i].on)) candidates_.append(i);
    current_ = candidates_.isEmpty() ? -1 : (signIn ? candidates_.first() : candidates_.last());

    QString timeName;
    if (current_ >= 0) {
        MemTab& slot = memTab_[current_];
        QString& actual = signIn ? slot.AOntime : slot.AOfftime;
        if (!actual.isEmpty()) {
            const auto replaced = std::find_if(memRecord_.begin(), memRecord_.end(), [&](const MemRecord& r) {
                CompactText::Buffer buffer;
                return r.Checktime.view(buffer).compare(actual, Qt::CaseInsensitive) == 0;
            });
            if (replaced != memRecord_.end()) {
                replaced->Disposeplan = texts_.DisposeRecord;
                replaced->Errorshow = texts_.invalid();
            }
        }
        actual = punch.CheckTime;
        timeName = slot.TimeName;
    }
    append(punch, type, timeName, QString(), texts_.normal(), true);
}

void PunchClassifier::classifyOutside(const PunchRow& punch, Moment t) {
    PunchWindowOpen = false;
    if (!memRecord_.isEmpty() && memRecord_.last().Utype == QLatin1String("i")) {
        const qint64 gap = gapTo(memRecord_.last(), t);
        if (gap * 1000 > kOvertimeMinGapMs && gap < kPairMaxGap) {
            // Overtime out, paired with the overtime in before it.
            MemRecord& in = memRecord_.last();
            if (in.Utypename == texts_.CheckTypeText[2]) {
                in.Disposeplan.clear();
                in.Errorshow = texts_.normal();
            } else {
                in.Disposeplan = texts_.CheckTypeText[2];
                in.Errorshow = texts_.typeError();
            }
            if (punch.CheckType == QLatin1String("o"))
                append(punch, QStringLiteral("o"), QString(), QString(), texts_.normal());
            else
                append(punch, QStringLiteral("o"), QString(), texts_.CheckTypeText[3], texts_.typeError());
            return;
        }
    }
    // Overtime in: invalid until a later punch pairs with it.
    append(punch, QStringLiteral("i"), QString(), texts_.DisposeRecord, texts_.invalid());
}

// With several candidates, the slot whose window holds the widest spread of the employee's punches;
// the earlier slot on a tie.
qsizetype PunchClassifier::chooseSlot() const {
    if (candidates_.size() == 1) return candidates_.first();
    qint64 best = -1;
    qsizetype chosen = candidates_.first();
    for (const qsizetype c : candidates_) {
        const qint64 score = spread(bounds_[c]);
        if (score > best) {
            best = score;
            chosen = c;
        }
    }
    return chosen;
}

// Latest minus earliest stored punch with sOn <= punch <= eOff (moments); 0 without any.
qint64 PunchClassifier::spread(const Bounds& b) const {
    const auto first = std::lower_bound(stored_.cbegin(), stored_.cend(), b.sOn);
    const auto last = std::upper_bound(first, stored_.cend(), b.eOff);
    if (first == last) return 0;
    return *(last - 1) - *first;
}

Moment PunchClassifier::gapTo(const MemRecord& row, Moment t) const {
    return t - readMoment(row.Checktime);
}

void PunchClassifier::append(const PunchRow& punch, const QString& Utype, const QString& Timename,
                             const QString& Disposeplan, const QString& Errorshow, bool Checked) {
    MemRecord r;
    r.Lsh = memRecord_.isEmpty() ? 1 : memRecord_.last().Lsh + 1;
    r.Ucode = employee_.Userid;
    r.Checktime = punch.CheckTime;
    r.Udept = employee_.DeptName;
    r.Uname = employee_.Name;
    r.Utype = Utype;
    r.Utypename = texts_.TypeName(punch.CheckType);
    r.Sensorid = punch.Sensorid;
    r.Timename = Timename;
    r.Disposeplan = Disposeplan;
    r.Errorshow = Errorshow;
    r.Checked = Checked;
    r.WorkCode = punch.WorkType;
    memRecord_.append(std::move(r));
}

} // namespace rotaworks
