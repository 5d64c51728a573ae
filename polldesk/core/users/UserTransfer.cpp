// What the user and template transfers share: id bytes, the user database and assigned users.
#include "users/UserTransfer.h"

#include "app/Globals.h"
#include "app/LangText.h"
#include "app/UnitDM.h"
#include "link/Link.h"
#include "terminal/MachineInfo.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace polldesk {

bool ExchangeAnyStatus(CoreHost& host, int64_t deviceId, uint8_t code, const QByteArray& data, Reply& reply) {
    // The pause blocks the calling thread before the frame is built. Other link modes, and a delay
    // of zero or less, skip it.
    if (MachineInfo.LinkMode == LinkSerialPort && Settings.DelayTime > 0)
        QThread::msleep(static_cast<unsigned long>(Settings.DelayTime));
    uint8_t request[kFrameBufferSize];
    const int length =
        BuildRequestFrame(request, static_cast<uint32_t>(deviceId), code,
                          reinterpret_cast<const uint8_t*>(data.constData()), static_cast<int>(data.size()));
    // A negative length means no frame was built, so nothing is sent and the reply keeps its
    // earlier content.
    if (length < 0) return false;
    // The reply is zeroed first because the caller judges code and status itself and must not read
    // bytes left from an earlier exchange.
    reply.buf.fill(0);
    return SendCommand(host, request, length, reply.bytes());
}

// Fills from the last byte backwards: 1000 (0x3E8) becomes 00 00 00 03 E8. Only the low 40 bits
// fit, so higher bits are dropped.
QByteArray UserIdBytes(uint64_t userId) {
    QByteArray b(5, '\0');
    for (int i = 4; i >= 0; --i) {
        b[i] = char(userId & 0xFF);
        userId >>= 8;
    }
    return b;
}

// Without a data module this gives a default connection, which is not open, so LoadAssignedUsers
// stops at its isOpen test.
QSqlDatabase UserDatabase() {
    return DM ? DM->Database() : QSqlDatabase();
}

bool LoadAssignedUsers(const QString& clientNumber, QSet<QString>* userIds, QString* error) {
    QSqlDatabase db = UserDatabase();
    if (!db.isOpen()) {
        *error = QStringLiteral("database not open");
        return false;
    }
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT Userid FROM UserPower WHERE ClientNumber = :clientnumber"))) {
        *error = q.lastError().text();
        return false;
    }
    q.bindValue(QStringLiteral(":clientnumber"), clientNumber);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    // Cleared only once the query has run, so a failure leaves the caller's set as it was. A
    // terminal without users gives true and an empty set, and duplicate rows collapse into one
    // entry.
    userIds->clear();
    while (q.next())
        userIds->insert(q.value(0).toString());
    return true;
}

void ReportUserDatabaseError(CoreHost& host, const QString& caption, const QString& error) {
    host.AppendInfo(MemoTimeStamp() + caption +
                    MessageText(QStringLiteral("UserDbError"), QStringLiteral("人员资料数据库操作失败：")) +
                    error);
}

void ReportBadUserId(CoreHost& host, const QString& userId) {
    host.AppendInfo(userId + MessageText(QStringLiteral("BadUserid"), QStringLiteral(" 不是有效的人员编号")));
}

QString MessageWithNumber(const QString& key, const QString& def, int number) {
    return FillText(MessageText(key, def), {QString::number(number)});
}

QString MessageText(const QString& key, const QString& def) {
    return GetLangText(QStringLiteral("Message"), key, def);
}

} // namespace polldesk
