// Downloads and uploads fingerprint templates between a terminal and the template files.
#include "users/TemplateTransfer.h"

#include "TemplateFile.h"
#include "app/Globals.h"
#include "terminal/MachineInfo.h"
#include "terminal/ModelCaps.h"
#include "users/UserRecords.h"
#include "users/UserTransfer.h"

namespace polldesk {

using namespace fingerprint;

namespace {

// Checked before anything is sent or a file path is built: the finger number travels as one byte,
// and the user id must fit the terminal's id field.
bool validFinger(int finger, uint64_t userId) {
    return finger >= 1 && finger <= kMaxFingers && userId <= kMaxTerminalUserId;
}

} // namespace

int FingersOfModel(const QString& model) {
    return ModelSupports(model, 6) ? kMaxFingers : 2;
}

bool DownloadTemplate(CoreHost& host, int finger, uint64_t userId, int64_t deviceId) {
    if (!validFinger(finger, userId)) return false;
    Reply reply;
    // The exchange lets any status through, so the answer is judged here: the code must be the
    // command plus 0x80, cut to one byte, and status 1 is a failure. The finger byte follows the
    // user id in the request.
    if (!ExchangeAnyStatus(host, deviceId, Cmd::DownloadTemplate, UserIdBytes(userId) + char(finger),
                           reply) ||
        reply.code() != uint8_t(Cmd::DownloadTemplate + 0x80) || reply.status() == 1)
        return false;
    if (reply.status() != 0) return true;
    return WriteReplyTemplateFile(TemplateFilePath(userId, finger), reply.data(), reply.dataLength());
}

bool UploadTemplate(CoreHost& host, int finger, uint64_t userId, int64_t deviceId, QString* error) {
    if (!validFinger(finger, userId)) return false;
    FingerTemplate tmpl;
    QString readError;
    // A false result has two meanings, told apart by `readError`: empty means there is nothing to
    // send, a text means the file could not be read.
    if (!ReadTemplateFile(TemplateFilePath(userId, finger), tmpl, &readError)) {
        if (readError.isEmpty()) return true;
        if (error) *error = readError;
        return false;
    }
    // Wire order: user id, finger byte, then the template of kTemplateSize bytes.
    QByteArray data = UserIdBytes(userId) + char(finger);
    data.append(reinterpret_cast<const char*>(tmpl.data()), kTemplateSize);
    Reply reply;
    return ExchangeAnyStatus(host, deviceId, Cmd::UploadTemplate, data, reply) &&
           reply.code() == uint8_t(Cmd::UploadTemplate + 0x80) && reply.status() != 1;
}

bool DownloadSelectedTemplates(CoreHost& host, const QString& caption, int64_t deviceId) {
    const int n = host.SelectedUserCount();
    int position = 0;
    host.SetProgress(position, n);
    QSet<QString> assigned;
    QString error;
    // Read once for the whole run, so rights changed while it is running have no effect on it.
    if (!LoadAssignedUsers(host.CurrentClientNumber, &assigned, &error)) {
        ReportUserDatabaseError(host, caption, error);
        return false;
    }
    const int fingers = FingersOfModel(MachineInfo.Model);
    for (int i = 0; i < n; ++i) {
        // The stop flag is tested once per user, not per finger. A stop that arrives during
        // ProcessMessages takes effect at the next user, after this one is finished.
        if (!BusyFlag) return false;
        ProcessMessages();
        const QString text = host.SelectedUserText(i, UserColUserid).trimmed();
        uint64_t id = 0;
        const bool valid = ParseTerminalUserId(text, &id);
        // The lookup uses the number written back as text, so a grid text of "0012" is looked up
        // as "12". An unusable id is reported only if its raw text is assigned to this terminal;
        // other unassigned users are passed over silently.
        if (!valid || !assigned.contains(QString::number(id))) {
            if (!valid && assigned.contains(text)) ReportBadUserId(host, text);
            // Skipped users count as well, so the bar still reaches `n`.
            host.SetProgress(++position, n);
            continue;
        }
        for (int finger = 1; finger <= fingers; ++finger) {
            if (DownloadTemplate(host, finger, id, deviceId)) continue;
            host.AppendInfo(QString::number(id) + MessageWithNumber(QStringLiteral("Msg23"),
                                                                    QStringLiteral("下载指纹 %d 失败"),
                                                                    finger));
            // Without AutoDisconnect a failed finger only leaves its line, and the loop goes on
            // with the next finger.
            if (Settings.AutoDisconnect) {
                BusyFlag = 0;
                return false;
            }
        }
        host.SetProgress(++position, n);
    }
    const QString done = MessageText(QStringLiteral("Msg25"), QStringLiteral("下载指纹完成"));
    host.SetStatusText(caption + done);
    host.AppendInfo(MemoTimeStamp() + caption + done);
    return true;
}

} // namespace polldesk
