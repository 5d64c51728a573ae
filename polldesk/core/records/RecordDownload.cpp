// Downloads punches batch by batch and marks them read on the terminal only once they are stored.
#include "records/RecordDownload.h"

#include "Database.h"
#include "LangRules.h"
#include "StreamedQuery.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "link/CRC16.h"
#include "link/Command.h"
#include "link/Exchange.h"
#include "records/AttRecord.h"
#include "records/OldDates.h"
#include "records/RecordStore.h"
#include "terminal/BasicCommands.h"
#include "terminal/MachineInfo.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <vector>

namespace polldesk {

namespace {

constexpr uint8_t kFlagFirstNew = 2;
constexpr uint8_t kFlagFirstAll = 1;
constexpr uint8_t kFlagNext = 0;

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

// Asks for one batch. A reply that arrived damaged, or whose record count is not the count asked
// for (a short or over-full batch, or an earlier request's reply), is asked for again (flag 0x10)
// up to three times; only a batch of exactly the records asked for is accepted.
bool fetchBatch(CoreHost& host, int64_t deviceId, uint8_t flag, int asked, Reply& reply) {
    const auto exact = [asked](const Reply& r) { return r.data()[0] == asked && RecordsHeld(r) == asked; };
    return ExchangeWithResend(host, deviceId, Cmd::ReadRecords, flag, QByteArray(1, char(asked)), reply, exact) ==
           ResendOutcome::Accepted;
}

bool downloadRecords(CoreHost& host, const QString& caption, int64_t deviceId, bool all) {
    // Downloads of new records repeat every few seconds under the monitor: they stay quiet then.
    const bool monitorOff = !host.MonitorRunning();
    const bool writeLines = all || monitorOff;
    DeviceCounters first;
    if (!GetRecordCount(host, caption, first, deviceId)) return false;
    const int total = all ? first.AllRecordCount : first.NewRecordCount;
    if (total == 0) {
        if (all) {
            QString error;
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
    host.SetProgressMaximum(total);
    host.SetProgressPosition(0);
    // The batches are stored while the next ones are asked for; the monitor shows each batch once
    // it is committed.
    std::optional<MonitorLookup> monitor;
    if (!monitorOff) monitor.emplace(db);
    PunchWriter writer(db.connectionName(), !monitorOff);
    const auto showCommitted = [&] {
        if (!monitor) return;
        for (const PunchWriter::Batch& b : writer.TakeCommitted())
            ShowNewPunches(host, *monitor, b.punches, b.inserted, b.batchCount);
    };
    int done = 0;
    const int batches = total / kRecordsPerBatch + (total % kRecordsPerBatch ? 1 : 0);
    for (int b = 0; b < batches; ++b) {
        if (!BusyFlag) return false;
        ProcessMessages();
        PauseOnBus();
        QString error;
        if (writer.Failed(&error)) {
            reportStoreFailed(host, caption, error);
            return false;
        }
        const uint8_t flag = b == 0 ? (all ? kFlagFirstAll : kFlagFirstNew) : kFlagNext;
        const int asked = std::min(kRecordsPerBatch, total - kRecordsPerBatch * b);
        Reply reply;
        if (!fetchBatch(host, deviceId, flag, asked, reply)) {
            if (writeLines) reportReadFailed(host, caption);
            return false;
        }
        writer.Add({PunchesOf(host, reply, recStatus), asked, {}});
        showCommitted();
        host.SetProgressPosition(host.ProgressPosition() + asked);
        done += asked;
    }
    {
        // Everything read is committed and on disk before the terminal hears of it.
        QString error;
        if (!writer.Commit(&error)) {
            reportStoreFailed(host, caption, error);
            return false;
        }
        showCommitted();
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
    // What the marking or erasing does changes nothing of the result: the punches are stored. A mark
    // the terminal did not acknowledge stays silent: the records come again next time and the
    // database skips what it holds.
    const bool mayErase = Settings.AutoDelRec && (all || monitorOff);
    const int firstNew = first.NewRecordCount;
    if (!mayErase) {
        if (!all)
            ClearNewRecordFlag(host, caption, done, deviceId);
        else if (firstNew != 0)
            ClearNewRecordFlag(host, caption, firstNew, deviceId);
        return true;
    }
    // Erase only when no punch arrived during the download; otherwise mark what was there. The
    // counters are read right before the erase: a punch made after that reading is erased unread
    // (the terminal cannot erase only the records read). A failed erase writes its own line.
    DeviceCounters now;
    if (!GetRecordCount(host, caption, now, deviceId)) return true;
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
    QByteArray request(1, char(kFlagFirstNew));
    request.append(char(kRecordsPerBatch));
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
    return ClearNewRecordFlag(host, caption, saved.records, deviceId);
}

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
    if (!ExchangeCommand(host, deviceId, Cmd::ClearRecordFlags, QByteArray(4, '\0'), reply)) {
        ReportCommand(host, caption, QStringLiteral("Msg117"), QStringLiteral("清除考勤记录失败"));
        return false;
    }
    if (!host.MonitorRunning())
        ReportCommand(host, caption, QStringLiteral("Msg116"), QStringLiteral("清除考勤记录成功"));
    return true;
}

bool RestoreRecord(CoreHost& host, uint64_t userId, const QString& checkTime, int64_t deviceId) {
    const std::optional<uint32_t> seconds = NewFormatSeconds(checkTime);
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
    const uint16_t crc = CalcCRC16(reply.buf.data(), 9);
    return reply.buf[9] == (crc & 0xFF) && reply.buf[10] == (crc >> 8);
}

bool RestoreRecordsToDevice(CoreHost& host, int64_t deviceId) {
    QSqlDatabase db = host.Database();
    const auto readFailed = [&](const QSqlQuery& q) {
        reportLine(host, MachineInfo.Name, QStringLiteral("ReadRecordError"),
                   QStringLiteral("读取考勤记录失败："), tallydb::DbErrorText(q));
        return false;
    };
    int rows = 0;
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("Select count(*) from Checkinout")) || !q.next()) return readFailed(q);
        rows = q.value(0).toInt();
    }
    if (rows == 0) return true;
    host.SetProgressMaximum(rows);
    host.SetProgressPosition(0);
    // A large site holds millions of punches: each row is sent as it is read, never all held. The
    // window stays live meanwhile, and what it does may read on the same connection.
    tallydb::StreamedQuery streamed(
        db, QStringLiteral("Select Userid, CheckTime from Checkinout order by logid"));
    QSqlQuery& q = streamed.query();
    if (!streamed.prepare() || !q.exec()) return readFailed(q);
    while (q.next()) {
        const QString userid = q.value(0).toString();
        const QString checkTime = q.value(1).toString();
        ProcessMessages();
        bool numeric = false;
        const uint64_t userId = userid.trimmed().toULongLong(&numeric);
        if (!numeric) {
            reportLine(host, MachineInfo.Name, QStringLiteral("RestoreRecordRefused"),
                       QStringLiteral("考勤记录无法写入终端："), userid + QLatin1Char(' ') + checkTime);
            return false;
        }
        if (!RestoreRecord(host, userId, checkTime, deviceId)) return false;
        host.SetProgressPosition(host.ProgressPosition() + 1);
    }
    return q.lastError().type() == QSqlError::NoError || readFailed(q);
}

} // namespace polldesk
