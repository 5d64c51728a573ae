// Copies every user of a terminal, with their templates, into the database.
#include "users/UserBackup.h"

#include "terminal/BasicCommands.h"

#include "Database.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "app/UnitDM.h"
#include "link/Command.h"
#include "link/Link.h"
#include "terminal/MachineInfo.h"
#include "terminal/ModelCaps.h"
#include "users/TemplateTransfer.h"
#include "users/UserTransfer.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace polldesk {

namespace {

// Resends come on top of the first request, so a batch is sent at most four times.
constexpr int kMaxResends = 3;

// Empty texts are stored as empty texts, not as NULL.
QString text(const QString& value) {
    // Qt binds a null QString as SQL NULL, while an empty but non-null one is stored as an empty
    // text.
    return value.isNull() ? QStringLiteral("") : value;
}

void report(CoreHost& host, const QString& caption, const char* key, const char* def) {
    ReportCommand(host, caption, QString::fromLatin1(key), QString::fromUtf8(def));
}

enum class BatchResult { Read, Failed };

// Asks for one batch. A reply that came back damaged is asked for again (sequence byte 0x10) up to
// three times; a reply with another code or a status other than 0 ends the reading. A reply with the
// right code and status 0 is the batch, whatever number of records it holds.
BatchResult readBatch(CoreHost& host, const UserRecordLayout& l, int64_t deviceId, uint8_t sequence,
                      int asked, Reply& reply) {
    // The zeros matter later: a code byte still 0 after a failed try means that nothing came back,
    // and then no resend is made.
    reply.buf.fill(0);
    for (int resends = 0;; ++resends) {
        const uint8_t data[2] = {sequence, static_cast<uint8_t>(asked)};
        uint8_t request[kFrameBufferSize];
        // Built anew in each round, because the sequence byte differs between the first request
        // and a resend.
        const int length = BuildRequestFrame(request, static_cast<uint32_t>(deviceId), l.readCode, data, 2);
        const bool got = SendCommand(host, request, length, reply.bytes());
        if (got) {
            // The sum is an int and could pass 255, so it is cut to a byte before it is compared
            // with the reply's code.
            const bool accepted = reply.code() == uint8_t(l.readCode + 0x80) && reply.status() == 0;
            return accepted ? BatchResult::Read : BatchResult::Failed;
        }
        // The reply area is cleared once per batch: a code byte from any try means a reply came back.
        if (reply.code() == 0 || resends == kMaxResends) return BatchResult::Failed;
        sequence = 0x10;
    }
}

// The user's `Userinfo` and `UserPower` rows, written together or not at all.
bool storeUser(const MemUserRow& row, const QString& clientNumber, QString* error) {
    QSqlDatabase db = UserDatabase();
    if (!db.isOpen()) {
        *error = QStringLiteral("database not open");
        return false;
    }
    if (!db.transaction()) {
        *error = tallydb::DbErrorText(db);
        return false;
    }
    QSqlQuery q(db);
    // Takes the error text before the rollback. It reads it from `q`, so it suits failed prepare
    // and exec calls; begin and commit failures take theirs from the connection.
    auto fail = [&] {
        *error = q.lastError().text();
        db.rollback();
        return false;
    };
    // A stored name stays, and so does a stored card when the terminal has none for the user.
    if (!q.prepare(row.UCardNo.isEmpty()
                       ? QStringLiteral(
                             "UPDATE Userinfo SET Pwd = :pwd, Groupid = :grp, MgFlag = :mg, UserFlag = :uf "
                             "WHERE Userid = :id")
                       : QStringLiteral(
                             "UPDATE Userinfo SET Pwd = :pwd, Groupid = :grp, MgFlag = :mg, UserFlag = :uf, "
                             "Cardnum = :card WHERE Userid = :id")))
        return fail();
    q.bindValue(QStringLiteral(":pwd"), text(row.Upwd));
    q.bindValue(QStringLiteral(":grp"), row.Ugroup);
    q.bindValue(QStringLiteral(":mg"), row.UAuth);
    q.bindValue(QStringLiteral(":uf"), row.Uattmode);
    // `:card` exists only in the longer statement, so it is bound under the same condition that
    // chose that statement.
    if (!row.UCardNo.isEmpty()) q.bindValue(QStringLiteral(":card"), text(row.UCardNo));
    q.bindValue(QStringLiteral(":id"), row.Ucode);
    if (!q.exec()) return fail();
    // No row changed is taken as a user the database does not have yet. Only this INSERT writes
    // the terminal's name, which is how a stored name survives a backup.
    if (q.numRowsAffected() == 0) {
        if (!q.prepare(
                QStringLiteral("INSERT INTO Userinfo (Userid, Name, Cardnum, Pwd, Groupid, MgFlag, UserFlag) "
                               "VALUES (:id, :name, :card, :pwd, :grp, :mg, :uf)")))
            return fail();
        q.bindValue(QStringLiteral(":id"), row.Ucode);
        q.bindValue(QStringLiteral(":name"), text(row.Uname));
        q.bindValue(QStringLiteral(":card"), text(row.UCardNo));
        q.bindValue(QStringLiteral(":pwd"), text(row.Upwd));
        q.bindValue(QStringLiteral(":grp"), row.Ugroup);
        q.bindValue(QStringLiteral(":mg"), row.UAuth);
        q.bindValue(QStringLiteral(":uf"), row.Uattmode);
        if (!q.exec()) return fail();
    }
    // The same update-then-insert pattern for the rights row. PowerFlag gets the same value as
    // `MgFlag` above, for this terminal only; the user's rows for other terminals stay as they
    // are.
    if (!q.prepare(QStringLiteral(
            "UPDATE UserPower SET PowerFlag = :flag WHERE Userid = :id AND ClientNumber = :client")))
        return fail();
    q.bindValue(QStringLiteral(":flag"), row.UAuth);
    q.bindValue(QStringLiteral(":id"), row.Ucode);
    q.bindValue(QStringLiteral(":client"), clientNumber);
    if (!q.exec()) return fail();
    if (q.numRowsAffected() == 0) {
        if (!q.prepare(QStringLiteral(
                "INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES (:id, :client, :flag)")))
            return fail();
        q.bindValue(QStringLiteral(":id"), row.Ucode);
        q.bindValue(QStringLiteral(":client"), clientNumber);
        q.bindValue(QStringLiteral(":flag"), row.UAuth);
        if (!q.exec()) return fail();
    }
    if (!db.commit()) {
        *error = tallydb::DbErrorText(db);
        db.rollback();
        return false;
    }
    return true;
}

} // namespace

// Works in two phases: first all batches are read into the in-memory table, then each user is
// stored and, where the model allows it, their templates are downloaded. A read failure therefore
// leaves the database untouched. In the second phase each user has a transaction of their own, so
// a stop or an error keeps the users stored before it.
bool BackupUsers(CoreHost& host, UserRecordKind kind, const QString& caption, int64_t deviceId) {
    const UserRecordLayout& l = LayoutOf(kind);
    if (!DM) {
        ReportUserDatabaseError(host, caption, QStringLiteral("database not open"));
        return false;
    }
    MemTable<MemUserRow>& memUser = DM->MemUser;
    // The table is shared through `DM` and outlives this call; without clearing it, users of an
    // earlier read would be stored under the current terminal.
    memUser.clear();

    int count = 0;
    DeviceCounters counters;
    if (!GetRecordCount(host, caption, counters, deviceId)) return false;
    count = counters.UserCount;
    // An empty terminal is a success, not a failure, and users already in the database are kept.
    if (count == 0) {
        report(host, caption, "Msg49", "没有人员");
        return true;
    }

    host.SetProgress(0, count);
    int read = 0;
    // Rounds up, so a partly filled last batch is still read. If a batch held 10 records, 25 users
    // would give (25 + 9) / 10 = 3 batches, asking for 10, 10 and 5.
    const int batches = (count + l.perBatch - 1) / l.perBatch;
    for (int k = 0; k < batches; ++k) {
        if (!BusyFlag) return false;
        ProcessMessages();
        // The pause between requests applies to the serial link only; other link modes go on at
        // once.
        if (MachineInfo.LinkMode == LinkSerialPort && Settings.DelayTime > 0)
            QThread::msleep(static_cast<unsigned long>(Settings.DelayTime));
        const int asked = std::min(l.perBatch, count - k * l.perBatch);
        Reply reply;
        // Sequence byte 0x01 opens the reading and 0x00 asks for the following batch. One failed
        // batch ends the whole backup before anything is stored.
        if (readBatch(host, l, deviceId, k == 0 ? 0x01 : 0x00, asked, reply) != BatchResult::Read) {
            report(host, caption, "Msg17", "备份人员失败");
            return false;
        }
        ParseUsers(reply, kind, memUser, kMaxReplyData);
        read += asked;
        host.SetProgress(read, count);
    }
    host.AppendInfo(MemoTimeStamp() + caption +
                    FillText(MessageText(QStringLiteral("Msg18"),
                                         QStringLiteral("备份人员资料完成，记录总数：%d ，读取成功：%d ")),
                             {QString::number(count), QString::number(read)}));

    // Counted from the table and not from `read`, because a batch may hold another number of
    // records than was asked for.
    const int rows = static_cast<int>(memUser.rows.size());
    host.SetProgress(0, rows);
    // Models with feature 3 skip the template part; their users are stored without it.
    const bool fingerprints = !ModelSupports(MachineInfo.Model, 3);
    if (fingerprints) report(host, caption, "Msg19", "开始备份人员指纹...");
    for (int i = 0; i < rows; ++i) {
        if (!BusyFlag) return false;
        ProcessMessages();
        const MemUserRow& row = memUser.rows.at(i);
        QString error;
        // Stored before the templates are fetched, so a failed finger does not cost the user's
        // rows.
        if (!storeUser(row, host.CurrentClientNumber, &error)) {
            ReportUserDatabaseError(host, caption, error);
            return false;
        }
        if (fingerprints) {
            uint64_t id = 0;
            ParseTerminalUserId(row.Ucode, &id);
            // UFP1 is the high byte and UFP2 the low byte of the enrolment mask, written as 16
            // binary digits with the highest first. Finger 1 is thus the last digit, index 15, and
            // finger 10 is index 6: UFP1 = 2 and UFP2 = 1 give "0000001000000001", fingers 1 and
            // 10.
            const QString enrolled = IntToBin(uint32_t(row.UFP1 << 8 | row.UFP2), 16);
            for (int finger = 1; finger <= kMaxFingers; ++finger) {
                if (enrolled.at(16 - finger) != QLatin1Char('1')) continue;
                if (DownloadTemplate(host, finger, id, deviceId)) continue;
                host.AppendInfo(row.Ucode + MessageWithNumber(QStringLiteral("Msg23"),
                                                              QStringLiteral("下载指纹 %d 失败"), finger));
                // Clearing BusyFlag also ends the operation for other code that watches the flag.
                // The users handled so far, this one included, stay in the database.
                if (Settings.AutoDisconnect) {
                    BusyFlag = 0;
                    return false;
                }
            }
        }
        host.SetProgress(i + 1, rows);
    }
    report(host, caption, "Msg22", "备份人员完成");
    return true;
}

// The three entry points differ only in the record kind, which selects the read command and batch
// size through LayoutOf and tells ParseUsers how to take the reply apart.
bool BackupUsers27(CoreHost& host, const QString& caption, int64_t deviceId) {
    return BackupUsers(host, UserRecordKind::Rec27, caption, deviceId);
}

bool BackupUsers30(CoreHost& host, const QString& caption, int64_t deviceId) {
    return BackupUsers(host, UserRecordKind::Rec30, caption, deviceId);
}

bool BackupUsers84(CoreHost& host, const QString& caption, int64_t deviceId) {
    return BackupUsers(host, UserRecordKind::Rec84, caption, deviceId);
}

} // namespace polldesk
