// The printed leave report: title, column titles, one line per period and a footer.
#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace rotaworks {

struct ReportDoc;

// The leave report: a title with the company and the date range, column titles, one line per period
// and a footer with the operator, the printing moment and the page number.
struct LeaveReportRow {
    QString Username;
    QString Userid;
    QString BeginTime;
    QString EndTime;
    QString LeaveType;
    QString Whys;
};

// The value of a report cell (names compared without regard to case); empty for an unknown one.
QString LeaveReportCell(const QString& cell, const QDate& from, const QDate& to);

// Hands the periods one at a time to the sink, in order; the sink gives false to stop. False when
// stopped or when reading failed.
using LeaveReportRows = std::function<bool(const std::function<bool(const LeaveReportRow&)>&)>;

// The report over the periods `rows` hands over, read again at every drawing, page by page.
ReportDoc LeaveReportDoc(const LeaveReportRows& rows, const QDate& from, const QDate& to);

} // namespace rotaworks
