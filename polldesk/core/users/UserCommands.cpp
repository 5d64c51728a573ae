// Uploads batches of user records and deletes users on a terminal.
#include "users/UserCommands.h"

#include "app/Globals.h"
#include "users/UserTransfer.h"

#include <QSqlError>
#include <QSqlQuery>

namespace polldesk {

bool UploadUsers(CoreHost& host, UserRecordKind kind, const QByteArray& records, int count, int64_t deviceId,
                 uint16_t& mask) {
    const UserRecordLayout& l = LayoutOf(kind);
    mask = kUploadFailed;
    if (count < 1 || count > l.perBatch || records.size() != qsizetype(count) * l.size) return false;
    QByteArray data;
    data.reserve(records.size() + 1);
    data.append(char(count)).append(records);
    Reply reply;
    if (!ExchangeAnyStatus(host, deviceId, l.writeCode, data, reply) ||
        reply.code() != uint8_t(l.writeCode + 0x80) || reply.status() == 1)
        return false;
    mask = kUploadAllStored;
    // Any status but 0 and 1 carries the terminal's per-record mask when the low byte of its data
    // length is not 0. The reply buffer holds both bytes whatever the length says.
    if (reply.status() != 0 && (reply.dataLength() & 0xFF) != 0)
        mask = uint16_t(reply.data()[0] << 8 | reply.data()[1]);
    return true;
}

bool UploadUsers27(CoreHost& host, const QByteArray& records, int count, int64_t deviceId, uint16_t& mask) {
    return UploadUsers(host, UserRecordKind::Rec27, records, count, deviceId, mask);
}

bool UploadUsers30(CoreHost& host, const QByteArray& records, int count, int64_t deviceId, uint16_t& mask) {
    return UploadUsers(host, UserRecordKind::Rec30, records, count, deviceId, mask);
}

bool UploadUsers84(CoreHost& host, const QByteArray& records, int count, int64_t deviceId, uint16_t& mask) {
    return UploadUsers(host, UserRecordKind::Rec84, records, count, deviceId, mask);
}

bool DeleteUser(CoreHost& host, uint64_t userId, int64_t deviceId) {
    if (userId > kMaxTerminalUserId) return false;
    // The byte after the id is where the template commands carry the finger: FF, every finger.
    const QByteArray data = UserIdBytes(userId) + char(0xFF);
    Reply reply;
    // Only status 0 means the user is gone: a refusal leaves the user on the terminal, so it must not
    // count as a deletion (which would drop the user's assignment to this terminal).
    return ExchangeAnyStatus(host, deviceId, Cmd::DeleteUser, data, reply) &&
           reply.code() == uint8_t(Cmd::DeleteUser + 0x80) && reply.status() == 0;
}

bool DeleteSelectedUsers(CoreHost& host, const QString& caption, int64_t deviceId) {
    const int n = host.SelectedUserCount();
    int position = 0;
    host.SetProgress(position, n);
    QSet<QString> assigned;
    QString error;
    if (!LoadAssignedUsers(host.CurrentClientNumber, &assigned, &error)) {
        ReportUserDatabaseError(host, caption, error);
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!BusyFlag) return false;
        ProcessMessages();
        const QString text = host.SelectedUserText(i, UserColUserid).trimmed();
        uint64_t id = 0;
        const bool valid = ParseTerminalUserId(text, &id);
        if (!valid || !assigned.contains(QString::number(id))) {
            if (!valid && assigned.contains(text)) ReportBadUserId(host, text);
            host.SetProgress(++position, n);
            continue;
        }
        const QString idText = QString::number(id);
        if (DeleteUser(host, id, deviceId)) {
            QSqlQuery q(UserDatabase());
            if (!q.prepare(QStringLiteral(
                    "DELETE FROM UserPower WHERE Userid = :userid AND ClientNumber = :clientnumber"))) {
                ReportUserDatabaseError(host, caption, q.lastError().text());
                return false;
            }
            q.bindValue(QStringLiteral(":userid"), idText);
            q.bindValue(QStringLiteral(":clientnumber"), host.CurrentClientNumber);
            if (!q.exec()) {
                ReportUserDatabaseError(host, caption, q.lastError().text());
                return false;
            }
        } else {
            host.AppendInfo(idText + MessageText(QStringLiteral("Msg26"), QStringLiteral("删除失败")));
            if (Settings.AutoDisconnect) {
                BusyFlag = 0;
                return false;
            }
        }
        host.SetProgress(++position, n);
    }
    const QString done = MessageText(QStringLiteral("Msg27"), QStringLiteral("从设备删除人员完成"));
    host.SetStatusText(caption + done);
    host.AppendInfo(MemoTimeStamp() + caption + done);
    return true;
}

} // namespace polldesk
