// Sends the users assigned to a terminal, each accepted one followed by its templates.
#include "users/UserRestore.h"

#include "app/Globals.h"
#include "terminal/MachineInfo.h"
#include "terminal/ModelCaps.h"
#include "users/TemplateTransfer.h"
#include "users/UserCommands.h"
#include "users/UserTransfer.h"

#include <QSqlError>
#include <QSqlQuery>
#include <vector>

namespace polldesk {

namespace {

// The records of one upload frame, the users they belong to, and what follows a sent batch.
class BatchSender {
public:
    // Model features are read once here, so a sender serves one terminal for one run. Models with
    // feature 3 get user records but no templates.
    BatchSender(CoreHost& host, UserRecordKind kind, int64_t deviceId, QString failText)
        : host_(host), kind_(kind), deviceId_(deviceId), failText_(std::move(failText)),
          fingerprints_(!ModelSupports(MachineInfo.Model, 3)), fingers_(FingersOfModel(MachineInfo.Model)) {}

    // Equality is enough because queueUser sends the batch as soon as it fills up. The batch
    // sizes, 6 and 12, also stay within the 16 bits of the result mask.
    bool full() const { return static_cast<int>(ids_.size()) == LayoutOf(kind_).perBatch; }

    // Both lists grow together, so record i belongs to `ids_[i]`; send() relies on that order to
    // match mask bits to users. The record must have the size of `kind_`, or UploadUsers refuses
    // the whole batch.
    void add(const QByteArray& record, uint64_t id) {
        records_ += record;
        ids_.push_back(id);
    }

    // The line of a user that is not sent or that the terminal refused; `reason` follows when given.
    void reportUser(const QString& id, const QString& reason = {}) {
        host_.AppendInfo(failText_ + QLatin1Char('(') + id + QLatin1Char(')') + reason);
    }

    // A password or card that is no number cannot be converted for the record: the operation ends
    // as a failed command (the busy flag stays set, so the run takes the terminal for offline and
    // does not report a stop).
    bool endOnNumber(const QString& id, const QString& reason) {
        reportUser(id, reason);
        return false;
    }

    // Sends the collected records (when there are any) and the templates of the users the terminal
    // stored. False when `AutoDisconnect` ends the operation.
    bool send() {
        // Lets the callers send once more after their loop even when the last user just filled a
        // batch; UploadUsers would refuse a count of 0.
        if (ids_.empty()) return true;
        // The batch is taken out before the upload, so the sender is empty again whichever way
        // this method ends. The clear() calls are needed because a moved-from container has no
        // specified content.
        const std::vector<uint64_t> ids = std::move(ids_);
        const QByteArray records = std::move(records_);
        ids_.clear();
        records_.clear();
        uint16_t mask = kUploadFailed;
        // A failed batch is told by the result: a successful reply's mask is the terminal's per-record
        // bits, even when they read 0xAFFF.
        if (!UploadUsers(host_, kind_, records, static_cast<int>(ids.size()), deviceId_, mask)) {
            // A failed batch gets one line without user ids, and none of its users gets templates.
            // Without `AutoDisconnect` the run goes on with the next batch.
            host_.AppendInfo(failText_);
            return !endOnFailure();
        }
        // A 16-bit mask padded to 16 digits has exactly 16 characters, with bit i at index 15 - i.
        // Mask 0x0005 gives "0000000000000101": records 0 and 2 were stored, record 1 (index 14)
        // was refused.
        const QString bits = IntToBin(mask, 16);
        for (size_t i = 0; i < ids.size(); ++i) {
            const QString id = QString::number(ids[i]);
            if (mask != kUploadAllStored && bits.at(15 - static_cast<int>(i)) != QLatin1Char('1')) {
                reportUser(id);
                continue;
            }
            // Stands after the mask test, so refused users are reported on models without
            // templates too.
            if (!fingerprints_) continue;
            for (int finger = 1; finger <= fingers_; ++finger) {
                QString error;
                if (UploadTemplate(host_, finger, ids[i], deviceId_, &error)) continue;
                // A template file that could not be read says why.
                host_.AppendInfo(
                    id +
                    MessageWithNumber(QStringLiteral("Msg35"), QStringLiteral(" 上传指纹 %d 失败"), finger) +
                    (error.isEmpty() ? QString() : QStringLiteral("：") + error));
                // Ending here leaves the batch's stored records on the terminal, while its later
                // users get no templates.
                if (endOnFailure()) return false;
            }
        }
        // True means that the run may go on, not that each record and template was accepted.
        return true;
    }

private:
    // True means "end the operation", the opposite sense of send(), so the callers negate it or
    // return false on it. Clearing `BusyFlag` happens only under `AutoDisconnect`.
    bool endOnFailure() {
        if (!Settings.AutoDisconnect) return false;
        BusyFlag = 0;
        return true;
    }

    CoreHost& host_;
    UserRecordKind kind_;
    int64_t deviceId_;
    QString failText_;
    bool fingerprints_;
    int fingers_;
    QByteArray records_;
    std::vector<uint64_t> ids_;
};

// Steps added to the progress maximum, so the bar stays short of its end until finish() fills it:
// 20 users with 30-byte records give 26, and the loop stops at 20.
int progressExtra(UserRecordKind kind) {
    return kind == UserRecordKind::Rec84 ? 3 : 6;
}

// Adds the user's record to the batch and sends the batch when it is full; a user whose fields
// cannot travel gets its line instead. False when the operation ends.
bool queueUser(BatchSender& sender, UserRecordKind kind, const UserFields& fields) {
    // These digit tests must come before BuildUserRecord, which also refuses such texts but would
    // cost only this user its upload. A card "12a" ends the operation, while an all-digit card too
    // large for its field just gets a line.
    if (!fields.Pwd.isEmpty() && !IsDecimalText(fields.Pwd))
        return sender.endOnNumber(
            fields.Userid, MessageText(QStringLiteral("PwdNotNumber"), QStringLiteral("：密码不是数字")));
    const QString card = fields.Cardnum.trimmed();
    if (!card.isEmpty() && !IsDecimalText(card))
        return sender.endOnNumber(
            fields.Userid, MessageText(QStringLiteral("CardNotNumber"), QStringLiteral("：卡号不是数字")));
    QByteArray record;
    uint64_t id = 0;
    // BuildUserRecord has already accepted the id when the second call runs; that call only
    // supplies the number for the batch.
    if (!BuildUserRecord(fields, kind, &record) || !ParseTerminalUserId(fields.Userid, &id)) {
        sender.reportUser(fields.Userid);
        return true;
    }
    sender.add(record, id);
    return !sender.full() || sender.send();
}

void finish(CoreHost& host, const QString& caption, int maximum, const QString& key, const QString& def) {
    const QString done = MessageText(key, def);
    host.SetProgress(maximum, maximum);
    host.SetStatusText(caption + done);
    host.AppendInfo(MemoTimeStamp() + caption + done);
}

// Empty text, a database NULL or anything that is not wholly a number counts as 0: " 3 " gives 3,
// "12a" gives 0.
int intOrZero(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

// Loads all assigned users into memory, then feeds them through one BatchSender. The result is
// true when the run reached its end, even if single users were refused.
bool RestoreUsers(CoreHost& host, UserRecordKind kind, const QString& caption, int64_t deviceId) {
    QSqlDatabase db = UserDatabase();
    if (!db.isOpen()) {
        ReportUserDatabaseError(host, caption, QStringLiteral("database not open"));
        return false;
    }
    std::vector<UserFields> users;
    {
        // The inner block destroys the query before the first exchange with the terminal, so no
        // result set stays open during the slow upload.
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral(
                "SELECT Userid, Pwd, Cardnum, Name, Groupid, UserFlag, MgFlag FROM V_UserClient "
                "WHERE ClientNumber = :clientnumber ORDER BY Userid"))) {
            ReportUserDatabaseError(host, caption, q.lastError().text());
            return false;
        }
        q.bindValue(QStringLiteral(":clientnumber"), host.CurrentClientNumber);
        if (!q.exec()) {
            ReportUserDatabaseError(host, caption, q.lastError().text());
            return false;
        }
        while (q.next()) {
            UserFields f;
            f.Userid = q.value(0).toString();
            f.Pwd = q.value(1).toString();
            f.Cardnum = q.value(2).toString();
            f.Name = q.value(3).toString();
            f.Groupid = intOrZero(q.value(4).toString());
            f.UserFlag = intOrZero(q.value(5).toString());
            f.admin = intOrZero(q.value(6).toString()) == 3;
            users.push_back(f);
        }
    }
    if (users.empty()) {
        host.AppendInfo(caption + MessageText(QStringLiteral("Msg101"),
                                              QStringLiteral(" 数据库中没有该机器的人员，无法恢复！")));
        // Having nobody to restore gets a memo line but does not count as a failure.
        return true;
    }
    const int maximum = static_cast<int>(users.size()) + progressExtra(kind);
    int position = 0;
    host.SetProgress(position, maximum);
    host.SetStatusText(MessageText(QStringLiteral("Msg102"), QStringLiteral("恢复人员资料...")));
    BatchSender sender(host, kind, deviceId,
                       MessageText(QStringLiteral("Msg120"), QStringLiteral(" 恢复人员资料失败")));
    for (const UserFields& user : users) {
        // When the flag has been cleared, users still waiting in the batch are not sent; batches
        // already uploaded stay on the terminal.
        if (!BusyFlag) return false;
        ProcessMessages();
        const bool goOn = queueUser(sender, kind, user);
        host.SetProgress(++position, maximum);
        if (!goOn) return false;
    }
    // Sends the incomplete last batch: of 30 users at 12 per frame, queueUser has sent two batches
    // and 6 users remain.
    if (!sender.send()) return false;
    finish(host, caption, maximum, QStringLiteral("Msg39"), QStringLiteral("恢复人员完成"));
    return true;
}

// Works like RestoreUsers, but takes the fields from the selected grid rows, so values shown there
// are uploaded rather than those in the database. Rows not assigned to the current terminal are
// passed over without a line.
bool UploadSelectedUsers(CoreHost& host, UserRecordKind kind, const QString& caption, int64_t deviceId) {
    const int n = host.SelectedUserCount();
    const int maximum = n + progressExtra(kind);
    int position = 0;
    host.SetProgress(position, maximum);
    QSet<QString> assigned;
    QString error;
    if (!LoadAssignedUsers(host.CurrentClientNumber, &assigned, &error)) {
        ReportUserDatabaseError(host, caption, error);
        return false;
    }
    BatchSender sender(host, kind, deviceId,
                       MessageText(QStringLiteral("Msg121"), QStringLiteral(" 上传人员资料失败")));
    for (int i = 0; i < n; ++i) {
        if (!BusyFlag) return false;
        ProcessMessages();
        const QString text = host.SelectedUserText(i, UserColUserid).trimmed();
        uint64_t id = 0;
        // A valid id is compared in its plain form, so "007" matches an assigned "7". Other text
        // is compared as it stands: an assigned user with a bad id then reaches queueUser and is
        // reported instead of silently skipped.
        if (!assigned.contains(ParseTerminalUserId(text, &id) ? QString::number(id) : text)) {
            host.SetProgress(++position, maximum);
            continue;
        }
        UserFields f;
        f.Userid = text;
        f.Pwd = host.SelectedUserText(i, UserColPwd);
        f.Cardnum = host.SelectedUserText(i, UserColCardnum);
        f.Name = host.SelectedUserText(i, UserColName);
        f.Groupid = intOrZero(host.SelectedUserText(i, UserColGroupid));
        f.UserFlag = intOrZero(host.SelectedUserText(i, UserColUserFlag));
        f.admin = host.SelectedUserText(i, UserColMgFlag) == QLatin1String("3");
        const bool goOn = queueUser(sender, kind, f);
        host.SetProgress(++position, maximum);
        if (!goOn) return false;
    }
    // When no selected row was assigned, the batch is empty, this returns true at once and the run
    // still ends as completed.
    if (!sender.send()) return false;
    finish(host, caption, maximum, QStringLiteral("Msg33"), QStringLiteral("上传人员和指纹完成"));
    return true;
}

// The fixed-size variants leave the choice to the caller: the kind sets both the record layout and
// the upload command, so it must suit the connected terminal.
bool RestoreUsers27(CoreHost& host, const QString& caption, int64_t deviceId) {
    return RestoreUsers(host, UserRecordKind::Rec27, caption, deviceId);
}

bool RestoreUsers30(CoreHost& host, const QString& caption, int64_t deviceId) {
    return RestoreUsers(host, UserRecordKind::Rec30, caption, deviceId);
}

bool RestoreUsers84(CoreHost& host, const QString& caption, int64_t deviceId) {
    return RestoreUsers(host, UserRecordKind::Rec84, caption, deviceId);
}

bool UploadSelectedUsers27(CoreHost& host, const QString& caption, int64_t deviceId) {
    return UploadSelectedUsers(host, UserRecordKind::Rec27, caption, deviceId);
}

bool UploadSelectedUsers30(CoreHost& host, const QString& caption, int64_t deviceId) {
    return UploadSelectedUsers(host, UserRecordKind::Rec30, caption, deviceId);
}

bool UploadSelectedUsers84(CoreHost& host, const QString& caption, int64_t deviceId) {
    return UploadSelectedUsers(host, UserRecordKind::Rec84, caption, deviceId);
}

} // namespace polldesk
