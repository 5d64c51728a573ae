/*
 * Reads attendance records from a terminal in batches, stores them, and then marks or erases them
 * on the terminal. The new-record and full downloads share downloadRecords, which takes the
 * counters first, fetches and stores each batch, and touches the terminal's records only after
 * everything is stored, so a run that fails earlier leaves them there. ReadNewRecordBatch follows
 * the same order for a single batch, without resends. RestoreRecordsToDevice works the other way
 * and sends database rows to the terminal one by one. The batch loop runs only while BusyFlag is
 * set, so it must be raised before a download starts.
 */
#include "RecordDownload.h"

#include "AttRecord.h"
#include "BasicCommands.h"
#include "CRC16.h"
#include "Command.h"
#include "Exchange.h"
#include "Globals.h"
#include "LangRules.h"
#include "LangText.h"
#include "MachineInfo.h"
#include "OldDates.h"
#include "RecordStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <vector>

namespace polldesk {

namespace {

// The first byte of a read request: the opening batch chooses new or all records, later batches
// continue, and 0x10 repeats the batch just asked for.
constexpr uint8_t kFlagFirstNew = 2;
constexpr uint8_t kFlagFirstAll = 1;
constexpr uint8_t kFlagNext = 0;
constexpr uint8_t kFlagAgain = 0x10;
constexpr int kMaxResends = 3;

void reportLine(CoreHost& host, const QString& caption, const QString& key, const QString& def,
                const QString& detail = {}) {
    host.AppendInfo(MemoTimeStamp() + caption + GetLangText(QStringLiteral("Message"), key, def) + detail);
}

void reportReadFailed(CoreHost& host, const QString& caption) {
    ReportCommand(host, caption, QStringLiteral("Msg15"), QStringLiteral("读取考勤记录失败"));
}

void reportStoreFailed(CoreHost& host, const QString& caption, const QString& error) {
    reportLine(host, caption, QStringLiteral("SaveRecordError"), QStringLiteral("保存考勤记录失败："), error);
}

void reportDateFixFailed(CoreHost& host, const QString& caption, const QString& error) {
    reportLine(host, caption, QStringLiteral("DateFixError"), QStringLiteral("考勤日期校正失败："), error);
}

// The count travels in a single byte, so asked must not exceed 255.
QByteArray batchRequest(uint8_t flag, int asked) {
    QByteArray request;
    request.append(char(flag));
    request.append(char(asked));
    return request;
}

// The two failures are kept apart because a read failure may go unreported while the monitor runs,
// but a store failure is always written to the memo.
enum class BatchOutcome { Stored, ReadFailed, StoreFailed };

// Asks for one batch and stores it. A reply that arrived damaged, or that holds fewer records than
// asked for, is asked for again (flag 0x10) up to three times; only a batch stored whole counts.
BatchOutcome fetchBatch(CoreHost& host, int64_t deviceId, uint8_t flag, int asked, int recStatus,
                        QString* error) {
    Reply reply;
    for (int resends = 0;; ++resends) {
        const QByteArray request = batchRequest(flag, asked);
        const bool got = SendRequest(host, deviceId, Cmd::ReadRecords, request, reply);
        // An intact reply with another code or a nonzero status is a refusal, so asking again is
        // pointless. A reply's code is the request's code plus 0x80.
        if (got && (reply.code() != uint8_t(Cmd::ReadRecords + 0x80) || reply.status() != 0))
            return BatchOutcome::ReadFailed;
        if (got && RecordsHeld(reply) >= asked) break;
        // The reply buffer is cleared once per batch, so a reply code from any try of this batch
        // makes the failure a damaged reply rather than silence.
        const bool damaged = got || reply.code() != 0;
        // Silence ends the batch at once, while a damaged or short reply allows three resends,
        // four requests in all.
        if (!damaged || resends >= kMaxResends) return BatchOutcome::ReadFailed;
        flag = kFlagAgain;
    }
    // Stores the number asked for, not the number held, so the caller's count of done records
    // matches what was saved.
    const SaveResult saved = SaveRecords(host, reply, asked, recStatus);
    if (!saved.ok) {
        *error = saved.error;
        return BatchOutcome::StoreFailed;
    }
    return BatchOutcome::Stored;
}

bool downloadRecords(CoreHost& host, const QString& caption, int64_t deviceId, bool all) {
    // Downloads of new records repeat every few seconds under the monitor: they stay quiet then.
    const bool monitorOff = !host.MonitorRunning();
    const bool writeLines = all || monitorOff;
    DeviceCounters first;
    if (!GetRecordCount(host, caption, first, deviceId)) return false;
    // The total is fixed here; punches made during the download are not fetched by this run.
    const int total = all ? first.AllRecordCount : first.NewRecordCount;
    if (total == 0) {
        if (all) {
            QString error;
            // A full download runs the date restoration even when the terminal is empty, and its
            // failure fails the download.
            if (MachineInfo.DatesChecked == 0 && !RestoreOldDates(host, false, &error)) {
                reportDateFixFailed(host, caption, error);
                return false;
            }
            ReportCommand(host, caption, QStringLiteral("Msg48"), QStringLiteral("没有记录"));
        } else if (monitorOff) {
            ReportCommand(host, caption, QStringLiteral("Msg47"), QStringLiteral("没有新记录"));
        }
        return true;
    }

    QSqlDatabase db = host.Database();
    int recStatus = 0;
    {
        QString error;
        if (!ReadRecStatus(db, MachineInfo.DeviceId, &recStatus, &error)) {
            reportStoreFailed(host, caption, error);
            return false;
        }
    }
    CheckpointHold checkpoints(db);
    host.SetProgressMaximum(total);
    host.SetProgressPosition(0);
    int done = 0;
    // Rounds up so that a remainder gets its own batch: if a batch held 25, 60 records would take
    // three, asking for 25, 25 and 10.
    const int batches = total / kRecordsPerBatch + (total % kRecordsPerBatch ? 1 : 0);
    for (int b = 0; b < batches; ++b) {
        // Clearing BusyFlag cancels the download between batches. ProcessMessages below gives the
        // window its chance to do so, and a cancelled run marks and erases nothing on the
        // terminal.
        if (!BusyFlag) return false;
        ProcessMessages();
        PauseOnBus();
        const uint8_t flag = b == 0 ? (all ? kFlagFirstAll : kFlagFirstNew) : kFlagNext;
        const int asked = std::min(kRecordsPerBatch, total - kRecordsPerBatch * b);
        QString error;
        switch (fetchBatch(host, deviceId, flag, asked, recStatus, &error)) {
        case BatchOutcome::Stored:
            break;
        case BatchOutcome::ReadFailed:
            if (writeLines) reportReadFailed(host, caption);
            return false;
        case BatchOutcome::StoreFailed:
            reportStoreFailed(host, caption, error);
            return false;
        }
        checkpoints.BatchStored();
        host.SetProgressPosition(host.ProgressPosition() + asked);
        done += asked;
    }

    if (writeLines) {
        const QString text = GetLangText(QStringLiteral("Message"), QStringLiteral("Msg16"),
                                         QStringLiteral("读取考勤记录完成，记录总数：%d ，读取成功：%d "));
        host.AppendInfo(MemoTimeStamp() + caption +
                        platform::FillText(text, {QString::number(total), QString::number(done)}));
    }
    if (all && MachineInfo.DatesChecked == 0) {
        QString error;
        // The set-aside rows are not back: the terminal keeps its records for the next try.
        if (!RestoreOldDates(host, true, &error)) {
            reportDateFixFailed(host, caption, error);
            return false;
        }
    }
    // Comes before any marking or erasing, so that the stored batches are settled in the database
    // before the terminal gives up its copies.
    checkpoints.Flush();
    // A download of new records under the running monitor never erases, whatever the setting says.
    const bool mayErase = Settings.AutoDelRec && (all || monitorOff);
    const int firstNew = first.NewRecordCount;
    if (!mayErase) {
        // A new-record download marks what it stored. A full one marks only the records that were
        // new at the start, and skips the call at zero, because ClearNewRecordFlag takes a count
        // of zero as all records. The result of marking is ignored: the records are stored, so the
        // download has succeeded.
        if (!all)
            ClearNewRecordFlag(host, caption, done, deviceId);
        else if (firstNew != 0)
            ClearNewRecordFlag(host, caption, firstNew, deviceId);
        return true;
    }
    // Erase only when no punch arrived during the download; otherwise mark what was there.
    DeviceCounters now;
    // Without a second count nobody can tell whether a punch came in, so nothing is erased or
    // marked, yet the stored download still succeeds.
    if (!GetRecordCount(host, caption, now, deviceId)) return true;
    // If the terminal held 500 records before and 500 now, it is cleared. With 501, clearing would
    // destroy a punch that was never read, so only the earlier new records are marked.
    if (now.AllRecordCount == first.AllRecordCount)
        ClearRecords(host, caption, deviceId);
    else if (!all || firstNew != 0)
        ClearNewRecordFlag(host, caption, firstNew, deviceId);
    return true;
}

} // namespace

bool DownloadNewRecords(CoreHost& host, const QString& caption, int64_t deviceId) {
    return downloadRecords(host, caption, deviceId, false);
}

bool DownloadAllRecords(CoreHost& host, const QString& caption, int64_t deviceId) {
    return downloadRecords(host, caption, deviceId, true);
}

bool ReadNewRecordBatch(CoreHost& host, const QString& caption, int64_t deviceId) {
    const bool monitorOff = !host.MonitorRunning();
    PauseOnBus();
    DeviceCounters counters;
    if (!GetRecordCount(host, caption, counters, deviceId)) return false;
    if (counters.NewRecordCount == 0) {
        if (monitorOff) ReportCommand(host, caption, QStringLiteral("Msg47"), QStringLiteral("没有新记录"));
        return true;
    }
    Reply reply;
    // Asks for a full batch even when the counter shows fewer; the number of records in the reply
    // decides how many are stored.
    const QByteArray request = batchRequest(kFlagFirstNew, kRecordsPerBatch);
    const bool ok = SendRequest(host, deviceId, Cmd::ReadRecords, request, reply) &&
                    reply.code() == uint8_t(Cmd::ReadRecords + 0x80) && reply.status() == 0;
    const int held = ok ? RecordsHeld(reply) : 0;
    // A batch without records would mark nothing but mode 1 marks everything: no marking then.
    if (!ok || held == 0) {
        if (monitorOff) reportReadFailed(host, caption);
        return false;
    }
    CheckpointHold checkpoints(host.Database());
    const SaveResult saved = SaveRecords(host, reply, held);
    if (!saved.ok) {
        reportStoreFailed(host, caption, saved.error);
        return false;
    }
    checkpoints.Flush();
    // Marks only as many records as were saved, so later ones stay new for the next call. If
    // marking fails the result is false, although the records are already stored.
    return ClearNewRecordFlag(host, caption, saved.records, deviceId);
}

// Sends a mode byte and a 24-bit count, high byte first: 1000 is 0x0003E8 and goes out as 02 00 03
// E8. A count of zero or less switches to mode 1, which marks every record, so callers with
// nothing to mark must not call this.
bool ClearNewRecordFlag(CoreHost& host, const QString& caption, int count, int64_t deviceId) {
    Q_UNUSED(caption);
    QByteArray data(4, '\0');
    if (count > 0) {
        data[0] = char(2);
        data[1] = char((count >> 16) & 0xFF);
        data[2] = char((count >> 8) & 0xFF);
        data[3] = char(count & 0xFF);
    } else {
        data[0] = char(1);
    }
    Reply reply;
    return ExchangeCommand(host, deviceId, Cmd::ClearRecordFlags, data, reply);
}

bool ClearRecords(CoreHost& host, const QString& caption, int64_t deviceId) {
    Reply reply;
    // The same command with four zero bytes, so mode 0, erases the records instead of marking
    // them.
    if (!ExchangeCommand(host, deviceId, Cmd::ClearRecordFlags, QByteArray(4, '\0'), reply)) {
        ReportCommand(host, caption, QStringLiteral("Msg117"), QStringLiteral("清除考勤记录失败"));
        return false;
    }
    // Success stays quiet under the monitor, but a failure is always reported.
    if (!host.MonitorRunning())
        ReportCommand(host, caption, QStringLiteral("Msg116"), QStringLiteral("清除考勤记录成功"));
    return true;
}

bool RestoreRecord(CoreHost& host, uint64_t userId, const QString& checkTime, int64_t deviceId) {
    const std::optional<uint32_t> seconds = NewFormatSeconds(checkTime);
    // The user number must fit in 40 bits, at most 1099511627775, and the time must convert to the
    // terminal's seconds; otherwise nothing is sent.
    if (!seconds || userId > 0xFFFFFFFFFFull) {
        reportLine(host, MachineInfo.Name, QStringLiteral("RestoreRecordRefused"),
                   QStringLiteral("考勤记录无法写入终端："),
                   QString::number(userId) + QLatin1Char(' ') + checkTime);
        return false;
    }
    AttRecord record;
    record.UserId = userId;
    record.Time = *seconds;
    record.VerifyMode = 1;
    Reply reply;
    if (!ExchangeCommand(host, deviceId, Cmd::RestoreRecord, AttRecordBytes(record), reply)) return false;
    // The checksum covers the reply's first nine bytes and follows them low byte first: 0x1234
    // would stand as 34 in byte 9 and 12 in byte 10. A mismatch returns false without a memo line.
    const uint16_t crc = CalcCRC16(reply.buf.data(), 9);
    return reply.buf[9] == (crc & 0xFF) && reply.buf[10] == (crc >> 8);
}

bool RestoreRecordsToDevice(CoreHost& host, int64_t deviceId) {
    struct Row {
        QString Userid;
        QString CheckTime;
    };
    // All rows are copied to memory and the query ends with its block, so no read stays open on
    // the database during the slow sending, when window messages are handled.
    std::vector<Row> rows;
    {
        QSqlDatabase db = host.Database();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("Select Userid, CheckTime from Checkinout order by logid"))) {
            reportLine(host, MachineInfo.Name, QStringLiteral("ReadRecordError"),
                       QStringLiteral("读取考勤记录失败："), q.lastError().text());
            return false;
        }
        while (q.next())
            rows.push_back({q.value(0).toString(), q.value(1).toString()});
    }
    if (rows.empty()) return true;
    host.SetProgressMaximum(int(rows.size()));
    host.SetProgressPosition(0);
    for (const Row& row : rows) {
        ProcessMessages();
        bool numeric = false;
        const uint64_t userId = row.Userid.trimmed().toULongLong(&numeric);
        // Empty or non-numeric user text stops the whole run. Rows sent before it stay on the
        // terminal, and a new run starts again from the first row.
        if (!numeric) {
            reportLine(host, MachineInfo.Name, QStringLiteral("RestoreRecordRefused"),
                       QStringLiteral("考勤记录无法写入终端："),
                       row.Userid + QLatin1Char(' ') + row.CheckTime);
            return false;
        }
        if (!RestoreRecord(host, userId, row.CheckTime, deviceId)) return false;
        host.SetProgressPosition(host.ProgressPosition() + 1);
    }
    return true;
}

} // namespace polldesk
