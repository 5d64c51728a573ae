#pragma once

#include "AttRecord.h"
#include "CoreHost.h"
#include "Frame.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>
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
// the database's message) on any error other than a duplicate, and then nothing is written.
using PunchStore = bool (*)(QSqlDatabase& db, const std::vector<Punch>& punches, std::vector<bool>& inserted,
                            QString* error);
bool StorePunches(QSqlDatabase& db, const std::vector<Punch>& punches, std::vector<bool>& inserted,
                  QString* error);
// Replaces the store of SaveRecords (the benchmark measures the exchanges alone with it); nullptr
// restores StorePunches.
void SetPunchStore(PunchStore store);

// Checkpoints of the write-ahead log during a download. SQLite's automatic checkpoint (every 1000
// log pages) would copy pages and sync both files every few dozen batches; the hold switches it off
// and checkpoints itself every 400 batches (keeping the log to a few dozen megabytes) and at
// `Flush`, which also syncs the committed punches to disk: a download flushes before it tells the
// terminal they were read. The automatic checkpoint returns when the hold ends.
class CheckpointHold {
public:
    explicit CheckpointHold(QSqlDatabase db);
    ~CheckpointHold();
    CheckpointHold(const CheckpointHold&) = delete;
    CheckpointHold& operator=(const CheckpointHold&) = delete;
    void BatchStored();
    void Flush();

private:
    QSqlDatabase db_;
    int saved_ = -1;
    int batches_ = 0;
};

// The verification-mode name of the monitor row ("指纹1", "密码+指纹1", …); empty for other modes.
QString AttFlagName(int verifyMode);

} // namespace polldesk
