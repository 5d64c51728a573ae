// Turns terminal records into Checkinout rows, stores them in groups and feeds the real-time monitor.
#include "records/RecordStore.h"

#include "AppPath.h"
#include "Database.h"
#include "Schema.h"
#include "SqlDialect.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "terminal/MachineInfo.h"

#include "Clock.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <utility>

namespace polldesk {

using namespace tallydb;

namespace {

// Decodes the attendance records of a terminal reply into punches, inserts them into `Checkinout`
// group by group, and shows the monitor the ones that were new. `SaveRecords` does this for one
// reply in the caller's thread; `PunchWriter` stores queued batches on its own thread and
// connection, and hands committed ones back through `TakeCommitted`. Both store through
// `StorePunchesRetrying`, which calls the function held here and waits out a locked database. This
// pointer and the policy below have no lock although the writer thread reads them, so they must be
// set before a writer starts.
PunchStore currentStore = &StorePunches;
// `lockWaitMs` is applied once, when a writer opens its connection; the other limits are read at
// each use.
CommitPolicy commitPolicy;

QString resourceText(const char* key, const char* def) {
    return GetLangText(QStringLiteral("Resource"), QString::fromLatin1(key), QString::fromUtf8(def));
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The monitor's share of one new punch: row, count, and for small batches popup and speech. Each
// step depends on the one before; a failing step ends this punch's monitor work.
void showOnMonitor(CoreHost& host, MonitorLookup& lookup, const Punch& p, int batchCount) {
    MonitorLookup::Employee e;
    // False means the query failed. A user id without an employee row passes, and the punch is
    // shown with an empty name.
    if (!lookup.Find(p.Userid, &e)) return;
    const int state = p.record.State;
    MemRecordRow row;
    row.Ucode = p.Userid;
    row.Uname = e.Name;
    row.Udept = e.DeptName;
    row.Uduty = e.Duty;
    row.Udate = p.CheckTime;
    row.UStatusChar = p.CheckType;
    // For a state past the table the text stays empty, while `UStatusChar` still carries the
    // state's number from `PunchesOf`.
    row.UStatusText = state < int(StatusCache.size()) ? StatusCache[state].StatusText : QString();
    row.Sensorid = QString::number(MachineInfo.ClientNumber);
    row.SensorNumber = QString::number(MachineInfo.DeviceId);
    row.SensorName = MachineInfo.Name;
    row.UAttFlag = p.record.VerifyMode;
    row.UAttFlagName = AttFlagName(p.record.VerifyMode);
    row.UWorktype = int(p.record.WorkCode);
    if (!host.AddMemRecord(row)) return;
    const auto counter = state == 0   ? CoreHost::PunchCounter::In
                         : state == 1 ? CoreHost::PunchCounter::Out
                                      : CoreHost::PunchCounter::Other;
    if (!host.IncreaseCounter(counter)) return;
    // From ten punches on, a batch gets rows and counts only; the row and the counter above are
    // already done by now.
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

// A terminal without a row gives 0 and true, which makes `PunchesOf` keep the states as the
// terminal sent them.
bool ReadRecStatus(QSqlDatabase& db, int64_t deviceId, int* recStatus, QString* error) {
    QSqlQuery q(db);
    // The first statement of a download: a database that cannot be reached is named here.
    if (!q.prepare(QStringLiteral("SELECT RecStatus FROM FingerClient WHERE Clientid = :Clientid"))) {
        *error = tallydb::DbErrorText(q);
        return false;
    }
    q.bindValue(QStringLiteral(":Clientid"), qint64(deviceId));
    if (!q.exec()) {
        *error = tallydb::DbErrorText(q);
        return false;
    }
    *recStatus = q.next() ? q.value(0).toInt() : 0;
    return true;
}

// The listed modes are sums of 1 (finger 1), 2 (finger 2), 4 (password) and 8 (card): 5 is 4 + 1,
// 10 is 8 + 2. A sum not listed, such as 3 or 7, gives an empty name.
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

// The first data byte is the count the terminal claims; it is trusted only as far as whole records
// follow it. If it says 25 but 24 records and a fragment arrived, the result is 24, so `PunchesOf`
// never reads past the data.
int RecordsHeld(const Reply& reply) {
    const int dataLength = std::min(reply.dataLength(), kFrameBufferSize - 11);
    // Has to come before the count byte is read: an empty reply has none.
    if (dataLength < 1) return 0;
    return std::min(int(reply.data()[0]), (dataLength - 1) / kAttRecordSize);
}

// All or nothing: on success every punch is in the table and `inserted[i]` tells whether punch i
// was new or a duplicate by user and time. On failure nothing is stored and all flags are false.
bool StorePunches(QSqlDatabase& db, const std::vector<Punch>& punches, std::vector<bool>& inserted,
                  QSqlError* error) {
    inserted.assign(punches.size(), false);
    if (punches.empty()) return true;
    std::vector<QVariantList> rows;
    rows.reserve(punches.size());
    for (const Punch& p : punches)
        rows.push_back({p.Userid, p.CheckTime, p.CheckType, p.Sensorid, qint64(p.record.WorkCode),
                        int(p.record.VerifyMode)});
    if (!db.transaction()) {
        *error = tallydb::DbLastError(db);
        return false;
    }
    // A duplicate is skipped inside the statement: on a server, a failed statement would end the
    // whole transaction.
    tallydb::DuplicateSkippingInsert insert(db, QStringLiteral("Checkinout"),
                                            {QStringLiteral("Userid"), QStringLiteral("CheckTime"),
                                             QStringLiteral("CheckType"), QStringLiteral("Sensorid"),
                                             QStringLiteral("WorkType"), QStringLiteral("AttFlag")},
                                            {QStringLiteral("Userid"), QStringLiteral("CheckTime")});
    if (insert.Insert(rows, &inserted, error)) {
        if (db.commit()) return true;
        *error = tallydb::DbLastError(db);
    }
    // Also reached when the commit fails. The insert may have set flags by then, and left standing
    // they would present rolled-back punches as new.
    db.rollback();
    inserted.assign(punches.size(), false);
    return false;
}

// Switches automatic checkpoints off for this connection, so that the log is copied into the
// database only when `Committed` or `Flush` decides. The former setting is kept for the
// destructor; if it cannot be read, nothing is changed.
CheckpointHold::CheckpointHold(QSqlDatabase db) : db_(std::move(db)) {
    // The write-ahead log is the file's; a server keeps its own.
    if (tallydb::IsServerDatabase(db_)) return;
    QSqlQuery q(db_);
    if (q.exec(QStringLiteral("PRAGMA wal_autocheckpoint")) && q.next()) {
        saved_ = q.value(0).toInt();
        q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    }
}

// A negative `saved_` means the constructor changed nothing, so there is nothing to put back.
CheckpointHold::~CheckpointHold() {
    if (saved_ < 0) return;
    QSqlQuery q(db_);
    q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(saved_));
}

// Counts punches, duplicates included, and starts again from 0 after a checkpoint. Three groups of
// 4000 give 4000, 8000 and 12000: the third one flushes, and the surplus 2000 is not carried over.
void CheckpointHold::Committed(int punches) {
    sinceCheckpoint_ += punches;
    if (sinceCheckpoint_ < 10000) return;
    sinceCheckpoint_ = 0;
    Flush();
}

void CheckpointHold::Flush() {
    if (saved_ < 0) return;
    // A reader of the other program may keep part of the log from being copied; the punches are
    // committed either way, and the sync of the log happens first.
    QSqlQuery q(db_);
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
}

// Null brings back `StorePunches`, so the pointer can always be called.
void SetPunchStore(PunchStore store) {
    currentStore = store ? store : &StorePunches;
}

CommitPolicy CurrentCommitPolicy() {
    return commitPolicy;
}

void SetCommitPolicy(const CommitPolicy& policy) {
    commitPolicy = policy;
}

// Each retry repeats the whole group and overwrites `inserted`. That works because a failed store
// leaves nothing behind, a rule that a function given to `SetPunchStore` must keep too.
bool StorePunchesRetrying(QSqlDatabase& db, const std::vector<Punch>& punches, std::vector<bool>& inserted,
                          QString* error) {
    // The deadline is fixed once and checked after an attempt, so at least one attempt is made
    // even with a retry time of 0.
    const qint64 giveUp = platform::monotonicMs() + commitPolicy.lockedRetryMs;
    for (;;) {
        QSqlError failure;
        if (currentStore(db, punches, inserted, &failure)) return true;
        // Another program's long transaction (an import) holds the lock: wait for it, within reason.
        if (!tallydb::IsLockedError(failure) || platform::monotonicMs() >= giveUp) {
            *error = tallydb::DbErrorText(failure);
            return false;
        }
        QThread::msleep(100);
    }
}

// Time format and terminal number come from the terminal selected at this moment, so a reply must
// be decoded before another terminal is chosen.
std::vector<Punch> PunchesOf(CoreHost& host, const Reply& reply, int recStatus) {
    const int records = RecordsHeld(reply);
    std::vector<Punch> punches(static_cast<size_t>(records));
    const uint8_t* bytes = reply.data() + 1;
    for (int i = 0; i < records; ++i) {
        Punch& p = punches[size_t(i)];
        p.record = ReadAttRecord(bytes + i * kAttRecordSize);
        // 1 turns every punch into state 0 and 2 into state 1, the states the monitor counts as in
        // and out; other values keep the terminal's state. This must precede `CheckType`, which is
        // derived from the state.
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
    return punches;
}

// Prepared once and run again for each punch. The left join keeps employees whose department is
// missing; their `DeptName` is empty.
MonitorLookup::MonitorLookup(QSqlDatabase db) : query_(db) {
    prepared_ = query_.prepare(QStringLiteral(
        "SELECT Userinfo.Userid, Userinfo.Name, Userinfo.Deptid, Userinfo.Duty, Userinfo.IDCard, "
        "Userinfo.Cardnum, Userinfo.Picture, Dept.DeptName "
        "FROM Userinfo LEFT JOIN Dept ON Userinfo.Deptid=Dept.Deptid where Userid=:Userid"));
}

// True means the query ran, not that somebody was found: for an unknown id `out` stays as the
// caller passed it.
bool MonitorLookup::Find(const QString& userid, Employee* out) {
    if (!prepared_) return false;
    query_.bindValue(QStringLiteral(":Userid"), userid);
    if (!query_.exec()) return false;
    if (query_.next()) {
        out->Name = query_.value(1).toString();
        out->Duty = query_.value(3).toString();
        out->Picture = query_.value(6).toByteArray();
        out->DeptName = query_.value(7).toString();
    }
    // Ends the open reading but keeps the statement prepared, so that no read stays active on the
    // database between punches.
    query_.finish();
    return true;
}

void ShowNewPunches(CoreHost& host, MonitorLookup& lookup, const std::vector<Punch>& punches,
                    const std::vector<bool>& inserted, int batchCount) {
    for (size_t i = 0; i < punches.size() && i < inserted.size(); ++i)
        if (inserted[i]) showOnMonitor(host, lookup, punches[i], batchCount);
}

// A given `recStatusGiven` saves the query for it. A reply without records returns before the
// database is touched.
SaveResult SaveRecords(CoreHost& host, const Reply& reply, int batchCount,
                       std::optional<int> recStatusGiven) {
    SaveResult result;
    result.records = RecordsHeld(reply);
    if (result.records == 0) return result;
    QSqlDatabase db = host.Database();
    int recStatus = recStatusGiven.value_or(0);
    if (!recStatusGiven && !ReadRecStatus(db, MachineInfo.DeviceId, &recStatus, &result.error)) {
        result.ok = false;
        return result;
    }
    const std::vector<Punch> punches = PunchesOf(host, reply, recStatus);
    std::vector<bool> inserted;
    if (!StorePunchesRetrying(db, punches, inserted, &result.error)) {
        result.ok = false;
        return result;
    }
    result.inserted = int(std::count(inserted.begin(), inserted.end(), true));
    // The punches are committed by now, so nothing that goes wrong on the monitor changes the
    // result.
    if (!host.MonitorRunning()) return result;
    MonitorLookup lookup(db);
    ShowNewPunches(host, lookup, punches, inserted, batchCount);
    return result;
}

PunchWriter::PunchWriter(const QString& connectionName, bool keepCommitted) : keepCommitted_(keepCommitted) {
    // Started in the constructor's body, when all members exist, because `run` uses them at once.
    // The name is captured by value since the thread outlives the argument.
    thread_ = std::thread([this, connectionName] { run(connectionName); });
}

// Queued batches are still written before the thread ends, so this can block for as long as a
// store retries. An error at this point reaches nobody; call `Commit` first to learn of it.
PunchWriter::~PunchWriter() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void PunchWriter::Add(Batch batch) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // After a failure batches are dropped here; the caller learns of it from `Failed` or
        // `Commit`.
        if (failed_) return;
        queuedPunches_ += int(batch.punches.size());
        queued_.push_back(std::move(batch));
    }
    changed_.notify_all();
}

// Makes the writer store everything queued without waiting for its interval, then flush the log.
// `flushed_` is reset so that each call waits for a flush of its own.
bool PunchWriter::Commit(QString* error) {
    std::unique_lock<std::mutex> lock(lock_);
    commitAsked_ = true;
    flushed_ = false;
    changed_.notify_all();
    // `inFlight_` is needed besides the empty queue: a group leaves the queue before it is stored.
    changed_.wait(lock, [this] { return failed_ || (queued_.empty() && !inFlight_ && flushed_); });
    commitAsked_ = false;
    if (failed_) *error = error_;
    return !failed_;
}

// Empties the list as it hands it over, so each batch is received once. Without `keepCommitted` it
// is always empty.
std::vector<PunchWriter::Batch> PunchWriter::TakeCommitted() {
    std::lock_guard<std::mutex> guard(lock_);
    return std::exchange(committed_, {});
}

bool PunchWriter::Failed(QString* error) {
    std::lock_guard<std::mutex> guard(lock_);
    if (failed_) *error = error_;
    return failed_;
}

// Holds the lock except while it stores or flushes, so that `Add` does not wait for the disk.
void PunchWriter::run(QString source) {
    QString why;
    // Qt allows a connection to be used only in the thread that created it, hence a copy opened
    // here.
    const tallydb::ConnectionCopy copy(source, &why);
    if (!copy.isOpen()) {
        std::lock_guard<std::mutex> guard(lock_);
        failed_ = true;
        error_ = why;
        changed_.notify_all();
        return;
    }
    {
        // The handle and the checkpoint hold live in an inner block, so both are gone before
        // `copy` is destroyed.
        QSqlDatabase db = copy.database();
        tallydb::SetLockWait(db, commitPolicy.lockWaitMs);
        CheckpointHold checkpoints(db);
        qint64 lastCommit = platform::monotonicMs();
        std::unique_lock<std::mutex> lock(lock_);
        for (;;) {
            const auto due = [&] {
                return commitAsked_ || stop_ || queuedPunches_ >= commitPolicy.maxPending ||
                       platform::monotonicMs() - lastCommit >= commitPolicy.intervalMs;
            };
            // A stop alone does not end the loop while batches are queued; a failure does.
            if (failed_ || (stop_ && queued_.empty())) break;
            if (queued_.empty()) {
                if (commitAsked_ && !flushed_) {
                    lock.unlock();
                    checkpoints.Flush();
                    lock.lock();
                    flushed_ = true;
                    changed_.notify_all();
                    // Batches may have arrived while the lock was released, so the queue is looked
                    // at again.
                    continue;
                }
                // Needs no timeout, as nothing is waiting to be stored. `lastCommit` stands still
                // meanwhile, so after a long quiet spell the next batch is due at once.
                changed_.wait(lock);
                continue;
            }
            if (!due()) {
                changed_.wait_for(lock, std::chrono::milliseconds(
                                            std::max<qint64>(1, lastCommit + commitPolicy.intervalMs -
                                                                    platform::monotonicMs())));
                continue;
            }
            // One transaction holds at most about `maxPending` punches, however far the reading ran
            // ahead of the writer.
            std::vector<Batch> group;
            size_t taken = 0;
            int groupPunches = 0;
            // The first batch is always taken, or one larger than the limit would never leave the
            // queue. With a limit of 100 and batches of 40, the group takes 40, 80, 120 and stops.
            while (taken < queued_.size() && (taken == 0 || groupPunches < commitPolicy.maxPending)) {
                groupPunches += int(queued_[taken].punches.size());
                group.push_back(std::move(queued_[taken]));
                ++taken;
            }
            queued_.erase(queued_.begin(), queued_.begin() + long(taken));
            queuedPunches_ -= groupPunches;
            // Set under the same lock that emptied the queue, so `Commit` cannot take the group
            // for stored.
            inFlight_ = true;
            lock.unlock();

            std::vector<Punch> punches;
            for (const Batch& b : group)
                punches.insert(punches.end(), b.punches.begin(), b.punches.end());
            std::vector<bool> inserted;
            QString error;
            const bool ok = StorePunchesRetrying(db, punches, inserted, &error);
            if (ok) checkpoints.Committed(int(punches.size()));
            lastCommit = platform::monotonicMs();

            lock.lock();
            inFlight_ = false;
            if (ok) {
                size_t at = 0;
                for (Batch& b : group) {
                    // Cuts the group's flags back into batches, in the order they were joined:
                    // batches of 25 and 10 get flags 0 to 24 and 25 to 34.
                    b.inserted.assign(inserted.begin() + long(at), inserted.begin() + long(at + b.punches.size()));
                    at += b.punches.size();
                    if (keepCommitted_) committed_.push_back(std::move(b));
                }
            } else {
                // Final for this writer: the queue is discarded and the loop ends. Groups
                // committed earlier stay stored and can still be taken.
                failed_ = true;
                error_ = error;
                queued_.clear();
                queuedPunches_ = 0;
            }
            changed_.notify_all();
        }
    }
}

} // namespace polldesk
