#pragma once

#include "AttRecord.h"
#include "CoreHost.h"
#include "Frame.h"

#include <QSqlDatabase>
#include <QString>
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
SaveResult SaveRecords(CoreHost& host, const Reply& reply, int batchCount);

// Inserts the punches in one transaction; `inserted[i]` tells whether punch i is new. False (with
// the database's message) on any error other than a duplicate, and then nothing is written.
using PunchStore = bool (*)(QSqlDatabase& db, const std::vector<Punch>& punches, std::vector<bool>& inserted,
                            QString* error);
bool StorePunches(QSqlDatabase& db, const std::vector<Punch>& punches, std::vector<bool>& inserted,
                  QString* error);
// Replaces the store of SaveRecords (the benchmark measures the exchanges alone with it); nullptr
// restores StorePunches.
void SetPunchStore(PunchStore store);

// The verification-mode name of the monitor row ("指纹1", "密码+指纹1", …); empty for other modes.
QString AttFlagName(int verifyMode);

} // namespace polldesk
