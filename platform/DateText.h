// The text forms of dates and moments in the database, and their strict parsing.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace platform {

// The one form of dates and moments in the database: local time as text, 'yyyy-MM-dd HH:mm:ss' for
// moments (midnight included) and 'yyyy-MM-dd' for dates, so text comparisons order them in time.
QString DateTimeText(const QDateTime& moment);
QString DateText(const QDate& date);
// Parses either form (a date alone is its midnight); invalid on anything else.
QDateTime ParseDateTimeText(const QString& text);
QDate ParseDateText(const QString& text);

} // namespace platform
