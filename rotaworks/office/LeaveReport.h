#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

class QPagedPaintDevice;

namespace rotaworks {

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

// Draws the report on the device, page after page; returns the number of pages.
int PrintLeaveReport(QPagedPaintDevice& device, const std::vector<LeaveReportRow>& rows, const QDate& from,
                     const QDate& to, const QDateTime& printed);

} // namespace rotaworks
