// Lists, downloads and deletes the compare photos a terminal takes at a punch.
#include "terminal/AttPhotos.h"

#include "records/AttRecord.h"

#include "AppPath.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "app/UnitDM.h"
#include "link/CommandRead.h"
#include "link/Exchange.h"
#include "link/Link.h"
#include "terminal/MachineInfo.h"

#include <QDir>
#include <QSaveFile>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>

namespace polldesk {

namespace {

// Flag byte of list and chunk requests.
constexpr uint8_t kFirstRequest = 1;
// Only the opening request of a list or a photo carries 1. Later ones carry this 0 and no offset,
// so the order of the requests alone selects the next part.
constexpr uint8_t kNextRequest = 0;


// Accepts ASCII digits only, unlike `QChar::isDigit`, which also takes digits of other scripts.
// Empty text fails.
bool allDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// Empty text passes, so both callers test the length as well.
bool allHex(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
               (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
}

void report(CoreHost& host, const QString& caption, const char* key, const QString& def) {
    ReportCommand(host, caption, QString::fromLatin1(key), def);
}

// Before each list batch and each chunk: keep the window alive and leave the RS-485 bus its pause.
void pauseBeforeRequest() {
    ProcessMessages();
    if (MachineInfo.LinkMode == LinkSerialPort && Settings.DelayTime > 0)
        QThread::msleep(static_cast<unsigned long>(Settings.DelayTime));
}

// One request of a list or a photo: `flag` followed by `rest`, asked again after a damaged reply.
bool exchangeWithResend(CoreHost& host, int64_t deviceId, uint8_t code, uint8_t flag, const QByteArray& rest,
                        Reply& reply) {
    return ExchangeWithResend(host, deviceId, code, flag, rest, reply) == ResendOutcome::Accepted;
}

// Name and department of a user when exactly one `Userinfo` row holds the id; false on a
// database error.
bool lookUpUser(QSqlQuery& query, const QString& userId, QString& name, QString& dept) {
    query.bindValue(QStringLiteral(":Userid"), userId);
    if (!query.exec()) return false;
    int rows = 0;
    // Reads on past the first row because the number of rows decides whether its values may be
    // kept.
    while (query.next()) {
        if (++rows == 1) {
            name = query.value(QStringLiteral("Name")).toString();
            dept = query.value(QStringLiteral("DeptName")).toString();
        }
    }
    // Releases the result so that the same prepared query can be executed for the next entry.
    query.finish();
    // An unknown or ambiguous id is no error: the photo is still listed, with empty name and
    // department.
    if (rows != 1) {
        name.clear();
        dept.clear();
    }
    return true;
}

// The photo time of a row's `Utime` text: "yyyy-MM-dd HH:mm:ss", or a date alone (its midnight).
bool parseRowTime(const QString& text, QDate& date, QTime& time) {
    // Length 10 is a date alone, length 19 a date, one space and a time. An impossible date such
    // as 2024-02-30 passes here and fails the `isValid` test below.
    if (text.size() != 10 && !(text.size() == 19 && text[10] == QLatin1Char(' '))) return false;
    date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    time = text.size() == 10 ? QTime(0, 0) : QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    return date.isValid() && time.isValid();
}

} // namespace

// For example, `Ucode` "1234" is hexadecimal 4D2, so with `USecond` "00000E10" the key is
// "00000004D200000E10". The 13-digit limit keeps `toULongLong` from overflowing.
QString AttPicKey(const QString& ucode, const QString& usecond) {
    if (!allDigits(ucode) || ucode.size() > 13 || usecond.size() != 8 || !allHex(usecond)) return {};
    const qulonglong id = ucode.toULongLong();
    // The id has five bytes in the key. Anything above 1099511627775 would need an eleventh
    // hexadecimal digit and shift the time behind it.
    if (id > 0xFFFFFFFFFFULL) return {};
    return QStringLiteral("%1").arg(id, 10, 16, QLatin1Char('0')).toUpper() + usecond.toUpper();
}

bool AttPicKeyBytes(const QString& key, QByteArray& bytes) {
    // Tested first because `fromHex` skips invalid characters instead of failing.
    if (key.size() != 2 * kAttPicEntrySize || !allHex(key)) return false;
    bytes = QByteArray::fromHex(key.toLatin1());
    return bytes.size() == kAttPicEntrySize;
}

QString AttPicTimeText(uint32_t seconds) { return NewFormatTimeText(seconds); }

QString AttPicFilePath(const QString& ucode, const QString& utime) {
    QDate date;
    QTime time;
    // The name is rebuilt from the parsed date and time, never from the raw text. User "1234" at
    // "2024-03-05 08:15:00" gives "1234_20240305081500.jpg"; a date alone ends in 000000.
    if (!allDigits(ucode) || ucode.size() > 20 || !parseRowTime(utime, date, time)) return {};
    return platform::AppPath() + QStringLiteral("AttPic/") + ucode + QLatin1Char('_') +
           date.toString(QStringLiteral("yyyyMMdd")) + time.toString(QStringLiteral("HHmmss")) +
           QStringLiteral(".jpg");
}

bool GetAttPicCount(CoreHost& host, const QString& caption, int64_t deviceId, int& count) {
    Reply reply;
    if (!ReadCommand(host, caption, deviceId, Cmd::GetAttPicCount, {}, 3, QStringLiteral("Msg179"),
                     QStringLiteral("读取考勤机上的图像记录数失败"), reply))
        return false;
    const uint8_t* d = reply.data();
    // Three bytes, highest first: 00 01 2C is 300. `count` keeps its old value when the read
    // fails.
    count = (d[0] << 16) | (d[1] << 8) | d[2];
    return true;
}

// Rows are added to what `MemAttPic` already holds; nothing here empties it.
bool DownloadAttPicInfo(CoreHost& host, const QString& caption, int64_t deviceId) {
    const QString failText = QStringLiteral("获取比对图像信息失败");
    int count = 0;
    if (!GetAttPicCount(host, caption, deviceId, count)) return false;
    if (count == 0) {
        report(host, caption, "Msg48", QStringLiteral("没有记录"));
        return true;
    }
    if (!DM) {
        report(host, caption, "Msg178", failText);
        return false;
    }
    int position = 0;
    host.SetAttPicProgress(position, count);
    // Rounds up, so 120 photos take three batches, which ask for 50, 50 and 20 entries.
    const int batches = (count + kAttPicBatch - 1) / kAttPicBatch;
    int done = 0;
    for (int i = 0; i < batches; ++i) {
        // Tested before each batch, so a stop that arrives during an exchange takes effect once
        // that batch is finished.
        if (!BusyFlag) return false;
        pauseBeforeRequest();
        const int n = std::min(count - kAttPicBatch * i, kAttPicBatch);
        Reply reply;
        if (!exchangeWithResend(host, deviceId, Cmd::DownloadAttPicInfo,
                                i == 0 ? kFirstRequest : kNextRequest, QByteArray(1, char(n)), reply) ||
            !ParseAttPicInfo(reply, *DM)) {
            report(host, caption, "Msg178", failText);
            return false;
        }
        position += n;
        host.SetAttPicProgress(position, count);
        done += n;
    }
    host.AppendInfo(
        MemoTimeStamp() + caption +
        FillText(GetLangText(QStringLiteral("Message"), QStringLiteral("Msg180"),
                             QStringLiteral("读取比对图像信息完成，记录总数：%d ，读取成功：%d ")),
                 {QString::number(count), QString::number(done)}));
    return true;
}

bool ParseAttPicInfo(const Reply& reply, TDM& dm) {
    const int length = reply.dataLength();
    if (length < 1) return false;
    const uint8_t* d = reply.data();
    const int m = d[0];
    // Two entries need 1 + 2 * 9 = 19 bytes. Without this test a count byte too large for the
    // reply would make the loop read past its data.
    if (1 + m * kAttPicEntrySize > length) return false;

    QSqlQuery query = dm.Qry();
    // Prepared once and executed for each entry. The LEFT JOIN keeps users whose department is
    // missing.
    if (!query.prepare(QStringLiteral(
            "SELECT Userinfo.Userid, Userinfo.Name, Userinfo.Deptid, Dept.DeptName FROM Userinfo "
            "LEFT JOIN Dept ON Userinfo.Deptid = Dept.Deptid WHERE Userinfo.Userid = :Userid")))
        return false;
    // Rows are gathered here first, so a look-up that fails halfway leaves `dm.MemAttPic` as it
    // was.
    std::vector<MemAttPicRow> rows;
    for (int k = 0; k < m; ++k) {
        // An entry is five bytes of user id and four of time, both highest byte first; id bytes 00
        // 00 00 04 D2 give "1234".
        const uint8_t* e = d + 1 + k * kAttPicEntrySize;
        uint64_t id = 0;
        for (int i = 0; i < 5; ++i)
            id = (id << 8) | e[i];
        // The casts matter: a first byte of 80 or more, shifted by 24 as a plain int, would not
        // fit its positive range.
        const uint32_t seconds =
            (uint32_t(e[5]) << 24) | (uint32_t(e[6]) << 16) | (uint32_t(e[7]) << 8) | e[8];
        MemAttPicRow row;
        row.Ucode = QString::number(id);
        row.Utime = AttPicTimeText(seconds);
        // Keeps the terminal's own count, 3600 as "00000E10", because `AttPicKey` needs these
        // digits to rebuild the entry's bytes.
        row.USecond = QStringLiteral("%1").arg(seconds, 8, 16, QLatin1Char('0')).toUpper();
        if (!lookUpUser(query, row.Ucode, row.Uname, row.Udept)) return false;
        rows.push_back(std::move(row));
    }
    for (auto& row : rows)
        dm.MemAttPic.append(std::move(row));
    return true;
}

bool DownloadAttPic(CoreHost& host, const QString& caption, int64_t deviceId, const QString& key, int row) {
    const QString failText = QStringLiteral("读取图像失败");
    CoreHost::AttPicRowTexts texts;
    QByteArray keyBytes;
    QString path;
    // The row only names the file and `key` only selects the photo. They are not compared, so the
    // caller must pass a pair that belongs together.
    if (host.AttPicSelectedRow(row, texts)) path = AttPicFilePath(texts.Ucode, texts.Utime);
    if (path.isEmpty() || !AttPicKeyBytes(key, keyBytes)) {
        report(host, caption, "Msg186", failText);
        return false;
    }

    // The photo stays in memory until its last chunk has arrived, so a stop or a failed chunk
    // leaves nothing on disk.
    QByteArray photo;
    // The number of chunks is not known beforehand; the loop ends at a chunk whose first byte is
    // 1, or at a stop or failure.
    for (int chunk = 0;; ++chunk) {
        if (!BusyFlag) return false;
        pauseBeforeRequest();
        Reply reply;
        // A chunk reply without its last-chunk byte is as wrong as a failed one.
        if (!exchangeWithResend(host, deviceId, Cmd::DownloadAttPic,
                                chunk == 0 ? kFirstRequest : kNextRequest, keyBytes, reply) ||
            reply.dataLength() < 1 || photo.size() + reply.dataLength() - 1 > kMaxAttPicBytes) {
            report(host, caption, "Msg186", failText);
            return false;
        }
        // Drops the leading last-chunk byte, which is not part of the picture. A reply of that
        // byte alone adds nothing.
        photo.append(reinterpret_cast<const char*>(reply.data()) + 1, reply.dataLength() - 1);
        if (reply.data()[0] == 1) break;
    }

    QDir().mkpath(platform::AppPath() + QStringLiteral("AttPic"));
    // `QSaveFile` writes to a temporary file and replaces the target only in `commit`, so an
    // earlier copy of the photo survives a failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size() || !file.commit()) {
        host.AppendInfo(MemoTimeStamp() + caption +
                        FillText(GetLangText(QStringLiteral("Message"), QStringLiteral("AttPicSaveError"),
                                             QStringLiteral("保存图像文件失败：%s")),
                                 {QDir::toNativeSeparators(path)}));
        return false;
    }
    return true;
}

bool DeleteAttPic(CoreHost& host, const QString&, int64_t deviceId, const QString& key) {
    QByteArray keyBytes;
    // `kAllAttPicsKey` is valid hexadecimal too, so deleting everything takes this same path with
    // nine FF bytes.
    if (!AttPicKeyBytes(key, keyBytes)) return false;
    Reply reply;
    return ExchangeCommand(host, deviceId, Cmd::DeleteAttPic, keyBytes, reply);
}

} // namespace polldesk
