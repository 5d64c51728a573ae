/*
 * Turns a terminal's record-batch reply into rows of `Checkinout` and, while the monitor runs,
 * shows the new ones there. SaveRecords leads: it counts and decodes the records, applies the
 * terminal's status override, hands the punches to the current store function, and uses the
 * `inserted` flags that come back to choose what the monitor gets. Terminal details and status
 * names come from the globals MachineInfo and StatusCache, which must describe the terminal that
 * sent the reply. CheckpointHold stands beside this path and controls when SQLite copies its log
 * during a long download.
 */
#include "RecordStore.h"

#include "AppPath.h"
#include "SqlDialect.h"
#include "Globals.h"
#include "LangText.h"
#include "MachineInfo.h"
#include "Schema.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace polldesk {

namespace {

// The function SaveRecords stores through. It is never null, since SetPunchStore puts StorePunches
// in place of a null pointer, so it is called without a test.
PunchStore currentStore = &StorePunches;

QString resourceText(const char* key, const char* def) {
    return GetLangText(QStringLiteral("Resource"), QString::fromLatin1(key), QString::fromUtf8(def));
}

struct Employee {
    QString Name;
    QString Duty;
    QString DeptName;
    QByteArray Picture;
};

// False means the query failed. An unknown user id still gives true and leaves `out` empty, so the
// punch is shown with its id alone. The left join keeps employees whose department is not listed.
bool lookUpEmployee(QSqlDatabase& db, const QString& userid, Employee* out) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT Userinfo.Userid, Userinfo.Name, Userinfo.Deptid, Userinfo.Duty, Userinfo.IDCard, "
        "Userinfo.Cardnum, Userinfo.Picture, Dept.DeptName "
        "FROM Userinfo LEFT JOIN Dept ON Userinfo.Deptid=Dept.Deptid where Userid=:Userid"));
    q.bindValue(QStringLiteral(":Userid"), userid);
    if (!q.exec()) return false;
    if (q.next()) {
        // The numbers are positions in the SELECT list above and have to change with it.
        out->Name = q.value(1).toString();
        out->Duty = q.value(3).toString();
        out->Picture = q.value(6).toByteArray();
        out->DeptName = q.value(7).toString();
    }
    return true;
}

// A file that cannot be opened gives empty bytes, so a missing placeholder picture does not stop
// the popup.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The monitor's share of one new punch: row, count, and for small batches popup and speech. Each
// step depends on the one before; a failing step ends this punch's monitor work.
void showOnMonitor(CoreHost& host, QSqlDatabase& db, const Punch& p, int batchCount) {
    Employee e;
    if (!lookUpEmployee(db, p.Userid, &e)) return;
    const int state = p.record.State;
    MemRecordRow row;
    row.Ucode = p.Userid;
    row.Uname = e.Name;
    row.Udept = e.DeptName;
    row.Uduty = e.Duty;
    row.Udate = p.CheckTime;
    row.UStatusChar = p.CheckType;
    // A state past the status table has no text here, while its number still appears as the punch
    // type.
    row.UStatusText = state < int(StatusCache.size()) ? StatusCache[state].StatusText : QString();
    row.Sensorid = QString::number(MachineInfo.ClientNumber);
    row.SensorNumber = QString::number(MachineInfo.DeviceId);
    row.SensorName = MachineInfo.Name;
    row.UAttFlag = p.record.VerifyMode;
    row.UAttFlagName = AttFlagName(p.record.VerifyMode);
    row.UWorktype = int(p.record.WorkCode);
    if (!host.AddMemRecord(row)) return;
    // `state` already carries the terminal's override, so with a RecStatus of 1 every punch counts
    // as In and with 2 as Out.
    const auto counter = state == 0   ? CoreHost::PunchCounter::In
                         : state == 1 ? CoreHost::PunchCounter::Out
                                      : CoreHost::PunchCounter::Other;
    if (!host.IncreaseCounter(counter)) return;
    // The row and the count above are made for any batch size. A count of 9 still gives popup and
    // speech, 10 does not.
    if (batchCount >= 10) return;
    CoreHost::PunchPopup popup;
    popup.Width = 250;
    popup.Height = 150;
    popup.Text = resourceText("StaffID", "编号：") + p.Userid + QStringLiteral("\r\n") +
                 resourceText("StaffName", "姓名：") + e.Name + QStringLiteral("\r\n") +
                 resourceText("StaffDept", "部门：") + e.DeptName + QStringLiteral("\r\n") +
                 resourceText("StaffDuty", "职务：") + e.Duty;
    popup.Picture =
        !e.Picture.isEmpty() ? e.Picture : readFile(platform::AppPath() + QStringLiteral("NoPhoto.bmp"));
    host.ShowPunchPopup(popup);
    if (Settings.EnableTTS) host.SetVoiceText(e.DeptName + QLatin1Char(' ') + e.Name);
}

} // namespace

// On failure `*recStatus` keeps its old value. `error` is written without a test, so it must not
// be null.
bool ReadRecStatus(QSqlDatabase& db, int64_t deviceId, int* recStatus, QString* error) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT RecStatus FROM FingerClient WHERE Clientid = :Clientid"));
    q.bindValue(QStringLiteral(":Clientid"), qint64(deviceId));
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    *recStatus = q.next() ? q.value(0).toInt() : 0;
    return true;
}

// The combined modes are sums of the single ones: 1 and 2 are the fingers, 4 the password, 8 the
// card. So 5 is 4+1, password and first finger, and 12 is 8+4, card and password. Sums without a
// case, such as 3, give an empty name.
QString AttFlagName(int verifyMode) {
    const QString finger1 = resourceText("AttFlag1", "指纹1");
    const QString finger2 = resourceText("AttFlag2", "指纹2");
    const QString password = resourceText("AttFlag3", "密码");
    const QString card = resourceText("AttFlag4", "卡");
    const QString plus = QStringLiteral("+");
    switch (verifyMode) {
    case 1:
        return finger1;
    case 2:
        return finger2;
    case 4:
        return password;
    case 5:
        return password + plus + finger1;
    case 6:
        return password + plus + finger2;
    case 8:
        return card;
    case 9:
        return card + plus + finger1;
    case 10:
        return card + plus + finger2;
    case 12:
        return card + plus + password;
    default:
        return {};
    }
}

// The first data byte is the count claimed by the terminal, and the division gives the whole
// records that fit behind it. A claim of 25 with room for 24 gives 24, and a partial record at the
// end is left out. This limit keeps SaveRecords from reading past the data.
int RecordsHeld(const Reply& reply) {
    const int dataLength = std::min(reply.dataLength(), kFrameBufferSize - 11);
    if (dataLength < 1) return 0;
    return std::min(int(reply.data()[0]), (dataLength - 1) / kAttRecordSize);
}

// `inserted` gets one entry per punch at once, so the caller can index it in step with `punches`.
// When the store fails, the flags are all false. `error` must not be null.
bool StorePunches(QSqlDatabase& db, const std::vector<Punch>& punches, std::vector<bool>& inserted,
                  QString* error) {
    inserted.assign(punches.size(), false);
    if (punches.empty()) return true;
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    {
        // The query lives in an inner block, so its statement is gone before the commit below.
        QSqlQuery q(db);
        // A duplicate is skipped inside the statement: on a server, a failed statement would end
        // the whole transaction.
        if (!q.prepare(platform::InsertIgnoringDuplicates(
                QStringLiteral("Insert into Checkinout(Userid,Checktime,Checktype,Sensorid,WorkType,AttFlag) "
                               "values(:Userid,:Checktime,:Checktype,:Sensorid,:WorkType,:AttFlag)")))) {
            *error = q.lastError().text();
            // Assigning an empty query releases the statement before the rollback, as the end of
            // the block does on the way to the commit.
            q = QSqlQuery();
            db.rollback();
            return false;
        }
        for (size_t i = 0; i < punches.size(); ++i) {
            const Punch& p = punches[i];
            q.bindValue(QStringLiteral(":Userid"), p.Userid);
            q.bindValue(QStringLiteral(":Checktime"), p.CheckTime);
            q.bindValue(QStringLiteral(":Checktype"), p.CheckType);
            q.bindValue(QStringLiteral(":Sensorid"), p.Sensorid);
            q.bindValue(QStringLiteral(":WorkType"), qint64(p.record.WorkCode));
            q.bindValue(QStringLiteral(":AttFlag"), int(p.record.VerifyMode));
            if (q.exec()) {
                // An ignored duplicate runs without error but affects no row, which is how known
                // punches are told from new ones.
                inserted[i] = q.numRowsAffected() > 0;
                continue;
            }
            *error = q.lastError().text();
            q = QSqlQuery();
            db.rollback();
            // Earlier punches of this batch may already be marked as new, but the rollback has
            // removed their rows.
            inserted.assign(punches.size(), false);
            return false;
        }
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        db.rollback();
        inserted.assign(punches.size(), false);
        return false;
    }
    return true;
}

// `saved_` stays -1 on a server or when the setting cannot be read, and that value turns Flush and
// the destructor into no-ops. The setting belongs to one SQLite connection, so `db` must be the
// connection that stores the punches.
CheckpointHold::CheckpointHold(QSqlDatabase db) : db_(std::move(db)) {
    // The write-ahead log is the file's; a server keeps its own.
    if (platform::IsServerDatabase(db_)) return;
    QSqlQuery q(db_);
    if (q.exec(QStringLiteral("PRAGMA wal_autocheckpoint")) && q.next()) {
        // The old value has to be read before it is set to 0, since the destructor puts it back.
        saved_ = q.value(0).toInt();
        q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    }
}

// Only the setting is restored; no checkpoint runs here, so a caller that needs one calls Flush
// first.
CheckpointHold::~CheckpointHold() {
    if (saved_ < 0) return;
    QSqlQuery q(db_);
    q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(saved_));
}

void CheckpointHold::BatchStored() {
    // Flushes at batch 400, 800 and so on. A direct call of Flush does not restart the count.
    if (++batches_ % 400 == 0) Flush();
}

void CheckpointHold::Flush() {
    if (saved_ < 0) return;
    // A reader of the other program may keep part of the log from being copied; the punches are
    // committed either way, and the sync of the log happens first.
    QSqlQuery q(db_);
    // PASSIVE copies what it can without waiting for other connections, so the download is not
    // held up.
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

void SetPunchStore(PunchStore store) {
    currentStore = store ? store : &StorePunches;
}

// An empty reply returns ok before the database is touched. Otherwise `ok` turns false when the
// terminal's status cannot be read or the store fails, with the message in `error`.
SaveResult SaveRecords(CoreHost& host, const Reply& reply, int batchCount,
                       std::optional<int> recStatusGiven) {
    SaveResult result;
    result.records = RecordsHeld(reply);
    if (result.records == 0) return result;
    QSqlDatabase db = host.Database();
    int recStatus = recStatusGiven.value_or(0);
    // A whole download passes the status in and so saves this query for each batch.
    if (!recStatusGiven && !ReadRecStatus(db, MachineInfo.DeviceId, &recStatus, &result.error)) {
        result.ok = false;
        return result;
    }
    std::vector<Punch> punches(static_cast<size_t>(result.records));
    // Skips the count byte, so record i starts at data offset 1 + i * kAttRecordSize.
    const uint8_t* bytes = reply.data() + 1;
    for (int i = 0; i < result.records; ++i) {
        Punch& p = punches[size_t(i)];
        p.record = ReadAttRecord(bytes + i * kAttRecordSize);
        // The override must come before CheckType is derived below, so that the stored type and
        // the monitor's counter both follow the changed state. Other values of `recStatus` keep
        // the state as received.
        if (recStatus == 1)
            p.record.State = 0;
        else if (recStatus == 2)
            p.record.State = 1;
        p.Userid = QString::number(p.record.UserId);
        p.CheckTime = CheckTimeText(p.record.Time, MachineInfo.NewTimeFormat != 0);
        // A state past the status table keeps its number as its punch type.
        p.CheckType = p.record.State < StatusCache.size() ? StatusCache[p.record.State].StatusChar
                                                          : QString::number(p.record.State);
        p.Sensorid = host.CurrentClientNumber;
    }
    std::vector<bool> inserted;
    if (!currentStore(db, punches, inserted, &result.error)) {
        result.ok = false;
        return result;
    }
    result.inserted = int(std::count(inserted.begin(), inserted.end(), true));
    // The monitor comes after the store has succeeded, so it does not show punches of a batch that
    // was rolled back. Its own failures leave the result unchanged.
    if (!host.MonitorRunning()) return result;
    for (size_t i = 0; i < punches.size(); ++i)
        if (inserted[i]) showOnMonitor(host, db, punches[i], batchCount);
    return result;
}

} // namespace polldesk
