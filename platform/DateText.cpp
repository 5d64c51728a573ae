// The text forms of dates and moments in the database, and their strict parsing.
#include "DateText.h"

namespace platform {

QString DateTimeText(const QDateTime& moment) { return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString DateText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QDateTime ParseDateTimeText(const QString& text) {
    const QString t = text.trimmed();
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.isValid())
        return dt;
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.startOfDay() : QDateTime();
}

QDate ParseDateText(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() >= 10)
        return QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    return {};
}

} // namespace platform
