// Downloads a terminal's operation log in batches into UserCtrlLog, newer entries only.
#include "records/OperationLog.h"

#include "TextCodec.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "app/StopScope.h"
#include "link/Command.h"
#include "link/Link.h"
#include "records/AttRecord.h"
#include "terminal/MachineInfo.h"
#include "terminal/TextEncoding.h"

#include <QSqlQuery>
#include <QThread>

namespace polldesk {

namespace {

constexpr uint8_t kFirstBatch = 1;
constexpr uint8_t kNextBatch = 0;
constexpr uint8_t kSameBatch = 0x10;
constexpr int kMaxRepeats = 3;

enum class BatchResult { Ok, NoReply, Rejected };

// One batch request; a reply that arrived but failed its checks is asked for again (flag 0x10)
// up to three times, nothing arriving ends it at once. The reply buffer is cleared once for the
// request, so once a reply code arrived, a later try that hears nothing is asked for again too.
BatchResult requestBatch(CoreHost& host, int64_t deviceId, uint8_t flag, Reply& reply) {
    reply.buf.fill(0);
    for (int repeats = 0;; ++repeats) {
        if (MachineInfo.LinkMode == LinkSerialPort && Settings.DelayTime > 0)
            QThread::msleep(static_cast<unsigned long>(Settings.DelayTime));
        const uint8_t data[2] = {flag, kOpLogBatch};
        uint8_t request[kFrameBufferSize];
        const int length =
            BuildRequestFrame(request, static_cast<uint32_t>(deviceId), Cmd::DownloadOperationLog, data, 2);
        if (length < 0) return BatchResult::NoReply;
        if (SendCommand(host, request, length, reply.bytes()))
            return reply.code() == kOpLogReplyCode && reply.status() == 0 ? BatchResult::Ok
                                                                          : BatchResult::Rejected;
        if (reply.code() == 0 || repeats == kMaxRepeats) return BatchResult::NoReply;
        flag = kSameBatch;
    }
}

// The entry's text: UTF-8 up to its first zero byte, as the language's code page holds it.
QString entryText(const uint8_t* field) {
    const QByteArray local = Utf8ToCodePage(PageCode, ReadTextField(field, kOpLogTextSize));
    return platform::decodeCodePage(local, EffectiveCodePage(PageCode));
}

// Moves the window's progress bar one step, from 0 again once it is full.
void stepProgress(CoreHost& host) {
    if (host.ProgressPosition() >= 100) host.SetProgressPosition(0);
    host.StepProgress();
}

} // namespace

bool ParseOperationLogBatch(const Reply& reply, std::vector<OpLogEntry>& entries) {
    entries.clear();
    const int length = reply.dataLength();
    if (length < 1) return false;
    const uint8_t* d = reply.data();
    const int n = d[0];
    if (n > kOpLogBatch || 1 + n * kOpLogEntrySize > length || 1 + n * kOpLogEntrySize > kMaxReplyData)
        return false;
    for (int k = 0; k < n; ++k) {
        const uint8_t* e = d + 1 + k * kOpLogEntrySize;
        OpLogEntry entry;
        for (int i = 0; i < 5; ++i)
            entry.userId = (entry.userId << 8) | e[i];
        const uint32_t seconds =
            (uint32_t(e[5]) << 24) | (uint32_t(e[6]) << 16) | (uint32_t(e[7]) << 8) | uint32_t(e[8]);
        entry.time = NewFormatTimeText(seconds);
        entry.text = entryText(e + 9);
        entries.push_back(std::move(entry));
    }
    return true;
}

bool OperationLogCutOff(CoreHost& host, int64_t deviceId, QString& cutOff) {
    QSqlQuery q(host.Database());
    if (!q.prepare(QStringLiteral("SELECT CheckTime FROM UserCtrlLog WHERE Clientid = :Clientid "
                                  "ORDER BY CheckTime DESC LIMIT 1")))
        return false;
    q.bindValue(QStringLiteral(":Clientid"), QString::number(deviceId));
    if (!q.exec()) return false;
    cutOff = q.next() ? q.value(0).toString() : kOpLogNoCutOff;
    return true;
}

bool StoreOperationLogBatch(CoreHost& host, const Reply& reply, const QString& cutOff, int64_t deviceId,
                            int& count) {
    std::vector<OpLogEntry> entries;
    if (!ParseOperationLogBatch(reply, entries)) return false;
    count = static_cast<int>(entries.size());
    QSqlDatabase db = host.Database();
    if (!db.transaction()) return false;
    QSqlQuery q(db);
    bool ok = q.prepare(QStringLiteral("INSERT INTO UserCtrlLog (Clientid, Userid, CheckTime, ULog) "
                                       "VALUES (:A1, :A2, :A3, :A4)"));
    for (const OpLogEntry& e : entries) {
        if (!ok) break;
        // Both times are "yyyy-MM-dd HH:mm:ss", so their text order is their order in time.
        if (e.time <= cutOff) continue;
        q.bindValue(QStringLiteral(":A1"), QString::number(deviceId));
        q.bindValue(QStringLiteral(":A2"), QString::number(e.userId));
        q.bindValue(QStringLiteral(":A3"), e.time);
        q.bindValue(QStringLiteral(":A4"), e.text);
        ok = q.exec();
    }
    if (ok && db.commit()) return true;
    db.rollback();
    return false;
}

bool DownloadOperationLog(CoreHost& host, const QString& caption, int64_t deviceId) {
    const auto failed = [&] {
        ReportCommand(host, caption, QStringLiteral("Msg189"), QStringLiteral("下载日志失败"));
        return false;
    };
    host.SetProgress(0, 100);
    const StopScope scope(host);
    QString cutOff;
    if (!OperationLogCutOff(host, deviceId, cutOff)) return failed();
    int received = 0;
    for (uint8_t flag = kFirstBatch;; flag = kNextBatch) {
        if (!BusyFlag) return false;
        ProcessMessages();
        if (!BusyFlag) return false;
        Reply reply;
        if (requestBatch(host, deviceId, flag, reply) != BatchResult::Ok) return failed();
        int count = 0;
        if (!StoreOperationLogBatch(host, reply, cutOff, deviceId, count)) return failed();
        stepProgress(host);
        received += count;
        if (count < kOpLogBatch) break;
    }
    host.AppendInfo(MemoTimeStamp() + caption +
                    FillText(GetLangText(QStringLiteral("Message"), QStringLiteral("Msg190"),
                                         QStringLiteral("下载日志记录完成，记录总数：%d ，读取成功：%d ")),
                             {QString::number(received), QString::number(received)}));
    host.SetProgressPosition(100);
    return true;
}

} // namespace polldesk
