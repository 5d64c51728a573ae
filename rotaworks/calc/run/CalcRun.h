// Runs the calculation over a set of employees and collects their results for the statistics window.
#pragma once

// The calculation run over a set of employees: each one's slots are built, punches classified and
// slots evaluated, and the results of all of them are collected in the view tables that the
// statistics window shows. Widget-free: a window follows (and may cancel) the run through an observer.

#include "evaluation/ScheduleExpansion.h"
#include "input/BasePar.h"
#include "input/CalcInput.h"
#include "tables/CalcTexts.h"
#include "tables/WorkTables.h"

#include <QDate>
#include <QList>
#include <QTime>

namespace rotaworks {

// The parameters, statistic rules and texts a run works with.
struct CalcSettings {
    TBasePar BasePar;
    TRuleSet Rule;
    CalcTexts texts;
};

// The tables a run fills: the views of all employees of the run and the last employee's work tables.
struct CalcViewTables {
    ViewRows<MemRecord> memRecord2; // classified punches
    ViewRows<MemUClass> memUClass;  // evaluated slots
    ViewRows<MemAbnor> memAbnor;    // leave, business trips, free overtime, going out
    ViewRows<MemStat> memStat;      // one row per employee
    ViewRows<MemDay> memDay;        // daily symbols, one row per employee
    QList<MemTab> memTab;           // the last employee's slots
    QList<MemRecord> memRecord;     // the last employee's classified punches

    void clear();
};

// Sorts the views for the grids: MemAbnor on Udept, Ucode, Begintime; MemStat and MemDay on Udept,
// Ucode; MemUClass on Udept, Ucode, OnTime (text order, case ignored; ties keep the run's order).
// The order is found on row numbers and each row then moves once into its place.
void SortViewTables(CalcViewTables& tables);

// What a run reports to the window that started it. Every method has a plain default.
class CalcRunObserver {
public:
    virtual ~CalcRunObserver() = default;
    // The run begins: the window disables S_Count and its other actions until runEnded.
    virtual void runStarted() {}
    // The run is over, however it ended (also after a message or a failure).
    virtual void runEnded() {}
    // The employee set is empty: the window shows the text.
    virtual void noUser(const QString& text) { Q_UNUSED(text); }
    // The progress window appears with its caption, its text and the number of employees.
    virtual void showProgress(const QString& caption, const QString& text, int maximum) {
        Q_UNUSED(caption);
        Q_UNUSED(text);
        Q_UNUSED(maximum);
    }
    // An employee is next: the text names it, position counts the employees taken so far.
    virtual void progress(const QString& text, int position) {
        Q_UNUSED(text);
        Q_UNUSED(position);
    }
    // Every employee is done: the progress window shows the text for a moment.
    virtual void progressDone(const QString& text) { Q_UNUSED(text); }
    // The progress window goes (on every exit once it was shown).
    virtual void closeProgress() {}
    // Asked between employees; true ends the run with the employees done so far.
    virtual bool cancelRequested() { return false; }
};

// The range of a run: its days, and the texts of its first and last moments ("yyyy-MM-dd HH:mm:ss").
struct CalcRange {
    QDate FromDate;
    QDate ToDate;
    QString FromText;
    QString ToText;

    static CalcRange of(QDate S_Date, QTime S_Time, QDate E_Date, QTime E_Time);
};

enum class RunEnd { Completed, Cancelled };

// Calculates the employees in order (those whose IsAtt is false are passed over) and appends their
// rows to the view tables; each employee's rows appear together once that employee is done. Throws
// CalcError when a read fails or a stored text does not read; the employees done so far stay.
RunEnd RunCalculation(CalcReader& reader, const CalcSettings& settings, const QList<CalcEmployee>& employees,
                      const CalcRange& range, CalcViewTables& tables, CalcRunObserver& observer);

} // namespace rotaworks
