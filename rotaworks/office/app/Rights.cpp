// Operator rights: one 'Y' or 'N' per right in Authority, position 1 first.
#include "app/Rights.h"

#include <QSqlError>
#include <QSqlQuery>

namespace rotaworks {

bool RightGranted(const QString& authority, int position) {
    if (position < 1 || position > authority.size()) return false;
    return authority.at(position - 1) != QLatin1Char('N');
}

QString AllRights() {
    return QString(32, QLatin1Char('Y'));
}

QString AllDeptPower(QSqlDatabase& db, QString* error) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Deptid FROM Dept ORDER BY Deptid"))) {
        if (error) *error = q.lastError().text();
        return {};
    }
    QString text;
    while (q.next())
        text += DeptItem(q.value(0).toInt());
    return text;
}

} // namespace rotaworks
