// Turns terminal records into Checkinout rows, stores them in groups and feeds the real-time monitor.
#pragma once

#include "app/CoreHost.h"
#include "link/Frame.h"
#include "records/AttRecord.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace polldesk {

// One punch as it becomes a row of `Checkinout`.
struct Punch {
    AttRecord record; // as received; `record.State` after the terminal's `RecStatus` override
    QString Userid;
    QString CheckTime;
    QString CheckType;
    QString Sensorid;
};

// What storing one batch reply came to.
struct SaveResult {
    // False on a database error other than a duplicate: then nothing of the batch is stored.
    bool ok = true;
    int records = 0;  // whole records the reply held
    int inserted = 0; // rows added; the others were stored before
    QString error;
};

// The whole records a record-batch reply holds: its count byte, but never more than its data
// length (nor the 600-byte buffer) holds.
int RecordsHeld(const Reply& reply);

// The punches of the current terminal that an accepted record-batch reply holds (`RecordsHeld`),
// with the terminal's `RecStatus` override applied.
std::vector<Punch> PunchesOf(CoreHost& host, const Reply& reply, int recStatus);

// The employee query of the real-time monitor, prepared once and used for every punch shown.
class MonitorLookup {
public:
    explicit MonitorLookup(QSqlDatabase db);
    struct Employee {
        QString Name;
        QString Duty;
        QString DeptName;
        QByteArray Picture;
    };
    // False on a database error; an unknown user gives empty fields.
    bool Find(const QString& userid, Employee* out);

private:
    QSqlQuery query_;
    bool prepared_ = false;
};

// The monitor's share of the punches of one batch that were new: row and count, and for batches
// of fewer than 10 records a popup and speech.
void ShowNewPunches(CoreHost& host, MonitorLookup& lookup, const std::vector<Punch>& punches,
                    const std::vector<bool>& inserted, int batchCount);

// Stores the records of one accepted record-batch reply of the current terminal in one transaction.
// A unique-key violation is a punch already stored. While the real-time monitor runs, every new punch
// also becomes a monitor row and a count and, when `batchCount` is below 10, a popup and speech.
// `recStatus`: the terminal's `RecStatus` as read for a whole download; looked up when not given.
SaveResult SaveRecords(CoreHost& host, const Reply& reply, int batchCount,
                       std::optional<int> recStatus = std::nullopt);

// The `RecStatus` of the terminal with this id (0 when it is not listed): 1 stores every punch with
// state 0, 2 with state 1. False (with the database's message) when the table cannot be read.
bool ReadRecStatus(QSqlDatabase& db, int64_t deviceId, int* recStatus, QString* error);

// Inserts the punches in one transaction; `inserted[i]` tells whether punch i is new. False (with
// the database's error) on any error other than a duplicate, and then nothing is written.
using PunchStore = bool (*)(QSqlDatabase& db, const std::vector<Punch>& punches, std::vector<bool>& inserted,
                            QSqlError* error);
bool StorePunches(QSqlDatabase& db, const std::vector<Punch>& punches, std::vector<bool>& inserted,
                  QSqlError* error);
// Replaces the store of SaveRecords and of the download's writer (the benchmark measures the
// exchanges alone with it, tests make it fail); nullptr restores StorePunches.
void SetPunchStore(PunchStore store);

// When a download commits, and how long it waits for a database that another program holds locked.
struct CommitPolicy {
    int intervalMs = 250;      // a commit when this long passed since the last one…
    int maxPending = 5000;     // …or this many punches wait
    int lockWaitMs = 1000;     // the database's own wait for a lock, per try
    int lockedRetryMs = 30000; // tries of a commit that found the database locked, in all
};
CommitPolicy CurrentCommitPolicy();
// Tests shorten the waits; the default policy comes back with CommitPolicy{}.
void SetCommitPolicy(const CommitPolicy& policy);

// Stores the punches with the current store; a try that found the database locked is repeated, with
// pauses, until the policy's time is up.
bool StorePunchesRetrying(QSqlDatabase& db, const std::vector<Punch>& punches, std::vector<bool>& inserted,
                          QString* error);

// Checkpoints of the write-ahead log during a download. SQLite's automatic checkpoint (every 1000
// log pages) would copy pages and sync both files every few hundred punches; the hold switches it
// off on its connection and checkpoints itself every 10,000 punches committed (keeping the log to
// a few dozen megabytes) and at `Flush`, which also syncs the committed punches to disk: a download
// flushes before it tells the terminal they were read. The automatic checkpoint returns when the
// hold ends.
class CheckpointHold {
public:
    explicit CheckpointHold(QSqlDatabase db);
    ~CheckpointHold();
    CheckpointHold(const CheckpointHold&) = delete;
    CheckpointHold& operator=(const CheckpointHold&) = delete;
    void Committed(int punches);
    void Flush();

private:
    QSqlDatabase db_;
    int saved_ = -1;
    int sinceCheckpoint_ = 0;
};

// Stores the batches of one download on a thread of its own, so that the next batch is asked for
// while the last one is written, through its own connection to the database of `connectionName`.
// Punches are committed in groups (see CommitPolicy) and always by `Commit`, which a download calls
// before it marks or erases anything. A group that cannot be committed stores nothing; from then on
// the writer takes nothing more and `Commit` fails. Ending the writer commits what it still holds.
class PunchWriter {
public:
    struct Batch {
        std::vector<Punch> punches;
        int batchCount = 0;
        std::vector<bool> inserted; // filled once committed
    };

    // `keepCommitted`: the committed batches are kept for TakeCommitted (the monitor shows them).
    PunchWriter(const QString& connectionName, bool keepCommitted);
    ~PunchWriter();
    PunchWriter(const PunchWriter&) = delete;
    PunchWriter& operator=(const PunchWriter&) = delete;

    void Add(Batch batch);
    // Waits until every batch added is committed and synced to disk; false with the database's
    // message when a group failed.
    bool Commit(QString* error);
    // The batches committed since the last call.
    std::vector<Batch> TakeCommitted();
    // True once a group failed, with the database's message.
    bool Failed(QString* error);

private:
    void run(QString connectionName);

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Batch> queued_;
    int queuedPunches_ = 0;
    std::vector<Batch> committed_;
    const bool keepCommitted_;
    bool inFlight_ = false;
    bool commitAsked_ = false;
    bool flushed_ = false;
    bool stop_ = false;
    bool failed_ = false;
    QString error_;
    std::thread thread_;
};

// The verification-mode name of the monitor row ("指纹1", "密码+指纹1", …); empty for other modes.
QString AttFlagName(int verifyMode);

} // namespace polldesk
