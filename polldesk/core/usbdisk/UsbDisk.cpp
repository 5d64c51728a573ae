// Finds removable drives and moves records, users and templates between them and the database.
#include "usbdisk/UsbDisk.h"

#include "AppPath.h"
#include "Database.h"
#include "Schema.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "app/StopScope.h"
#include "terminal/TextEncoding.h"
#include "users/UserRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <utility>

namespace polldesk {

using namespace fingerprint;

namespace {

// Finds removable drives from the mount table and carries punches, users and fingerprint templates
// between their files and the PC. Punches and users go into the database, one transaction per
// file; templates are separate files on the PC and take no part in it. The import and restore
// functions look for files in two places, the exchange folder "QUELT-C" and the "bak" files at the
// root or in numbered folders, while the backup writes both sets. The variable below, when set,
// replaces the mount table as the source of drives.
DriveSource driveSource;

// The default is decoded as UTF-8 because the literals hold Chinese characters; the keys are plain
// ASCII.
QString text(const char* key, const char* def) {
    return GetLangText(QStringLiteral("Message"), QString::fromLatin1(key), QString::fromUtf8(def));
}

void stamped(CoreHost& host, const QString& line) {
    host.AppendInfo(MemoTimeStamp() + line);
}

// /proc/mounts writes blanks, tabs, newlines and backslashes of a path as octal escapes.
QString unescapeMount(const QByteArray& field) {
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Three digits must follow the backslash: "\040" is octal 40, which is 32, a blank. A
        // backslash without a valid octal number behind it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && c < 256) {
                out += static_cast<char>(c);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QString::fromUtf8(out);
}

// The disk a partition device belongs to: sdb1 -> sdb, mmcblk0p1 -> mmcblk0, nvme0n1p2 -> nvme0n1.
QString diskOf(const QString& device) {
    QString name = device;
    // A name with a further slash, such as "mapper/x", names no disk directly; the empty result
    // makes isRemovableDisk refuse it.
    if (name.contains(QLatin1Char('/'))) return {};
    const bool pStyle = name.startsWith(QLatin1String("mmcblk")) || name.startsWith(QLatin1String("nvme")) ||
                        name.startsWith(QLatin1String("loop"));
    if (pStyle) {
        // These disk names end in a digit themselves, so only a "p" followed by nothing but digits
        // is cut off. Chopping trailing digits as below would turn mmcblk0 into mmcblk.
        const qsizetype p = name.lastIndexOf(QLatin1Char('p'));
        if (p > 0 && p + 1 < name.size()) {
            bool digits = true;
            for (qsizetype i = p + 1; i < name.size(); ++i)
                digits = digits && name[i].isDigit();
            if (digits) name.truncate(p);
        }
        return name;
    }
    while (!name.isEmpty() && name.back().isDigit())
        name.chop(1);
    return name;
}

// Either test is enough: the "removable" flag reads 1, or the resolved path of the block entry
// runs through a USB bus. A disk without an entry fails both, because the canonical path of a
// missing entry is empty.
bool isRemovableDisk(const QString& sysBlock, const QString& disk) {
    if (disk.isEmpty()) return false;
    const QString dir = sysBlock + QLatin1Char('/') + disk;
    QFile flag(dir + QStringLiteral("/removable"));
    if (flag.open(QIODevice::ReadOnly) && flag.read(8).trimmed() == "1") return true;
    // USB disks that report a fixed medium still hang below a USB bus.
    return QFileInfo(dir).canonicalFilePath().contains(QLatin1String("/usb"));
}

// Accepts ASCII digits only, whereas QChar::isDigit would also take digits of other scripts.
bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString withSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// The device number a record file's folder names; none when the name is no whole number.
bool folderDeviceNumber(const QString& file, qint64* number) {
    // Only the last folder counts: ".../12/bak.kq" gives 12. toLongLong tolerates blanks around a
    // number, so the comparison with the trimmed name refuses " 12".
    const QString name = QFileInfo(file).absoluteDir().dirName();
    bool ok = false;
    const qint64 n = name.toLongLong(&ok);
    if (!ok || name.trimmed() != name) return false;
    *number = n;
    return true;
}

QString punchType(uint8_t state) {
    // A state past the status table keeps its number as its punch type, as downloads do.
    return state < tallydb::StatusCache.size() ? tallydb::StatusCache[state].StatusChar
                                               : QString::number(state);
}

// The type is tested before open(), because opening a pipe for reading can block until something
// writes to it.
bool openForReading(QFile& file) {
    return QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly);
}

// An entry named like an exchange file that is no plain file is not read (a pipe would hold the
// reader for ever); the memo names it and says why.
void reportNotRead(CoreHost& host, const QString& path) {
    const QString line = QFileInfo(path).isDir() ? text("UsbFolderNotRead", "%s 是文件夹，未读取！")
                                                 : text("UsbNotFileNotRead", "%s 不是普通文件，未读取！");
    host.AppendInfo(FillText(line, {QDir::toNativeSeparators(path)}));
}

// Whether the entry at `path` is a file to read; one that is not is reported.
bool plainFile(CoreHost& host, const QString& path) {
    if (QFileInfo(path).isFile()) return true;
    reportNotRead(host, path);
    return false;
}

// The refused records of one file: the first kMaxListed get their line, the rest one line with
// their count, so that a file of a million unknown users leaves the memo readable and the memory
// bounded.
class RefusedLines {
public:
    static constexpr int kMaxListed = 1000;
    explicit RefusedLines(CoreHost& host) : host_(host) {}
    void add(const QString& line) {
        if (listed_ < kMaxListed) {
            host_.AppendInfo(line);
            ++listed_;
        } else {
            ++unlisted_;
        }
    }
    // Call once after the last add(); until then the records past the limit exist only as a count.
    void finish() {
        if (unlisted_ > 0)
            host_.AppendInfo(FillText(text("UsbMoreRefused", "另有 %d 条未读入的记录未列出"),
                                      {QString::number(unlisted_)}));
    }

private:
    CoreHost& host_;
    int listed_ = 0;
    qint64 unlisted_ = 0;
};

// A file whose count and entries disagree is read as far as both go; the memo says so.
void reportCountMismatch(CoreHost& host, const UsbFileHead& head) {
    if (head.held == head.count) return;
    host.AppendInfo(FillText(text("UsbCountMismatch", "文件中的数目 %d 与文件所含的条目数 %d 不符！"),
                             {QString::number(head.count), QString::number(head.held)}));
}

} // namespace

QStringList ListRemovableDrives(const QString& mountsFile, const QString& sysBlock) {
    QStringList drives;
    QFile mounts(mountsFile);
    if (!mounts.open(QIODevice::ReadOnly)) return drives;
    // /proc/mounts reads as an empty sequential file; read it to its end, at most 1 MiB.
    const QByteArray content = mounts.read(1 << 20);
    for (const QByteArray& line : content.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Sources outside /dev, such as proc or tmpfs, have no disk to look up. For "/dev/sdb1
        // /media/My\040Disk vfat" the device is sdb1 and the disk sdb.
        if (fields.size() < 2 || !fields[0].startsWith("/dev/")) continue;
        const QString device = QString::fromUtf8(fields[0].mid(5));
        if (!isRemovableDisk(sysBlock, diskOf(device))) continue;
        // Unescaped only after the line is split, because the escape is what keeps a blank in the
        // path from ending the field: "/media/My\040Disk" becomes "/media/My Disk/".
        const QString point = withSlash(unescapeMount(fields[1]));
        if (!drives.contains(point)) drives << point;
    }
    return drives;
}

// Setting an empty source brings the mount table back into use.
void SetDriveSource(DriveSource source) {
    driveSource = std::move(source);
}

QStringList RemovableDrives() {
    return driveSource ? driveSource() : ListRemovableDrives();
}

// Compares names without regard to case and returns the path in the spelling found on the drive.
// Should several entries differ only in case, the first in name order wins. Hidden and system
// entries are included, so a pipe or a broken link of that name is found and can be reported
// instead of passing for absent.
QString FindDiskEntry(const QString& folder, const QString& name) {
    const QDir dir(folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return {};
}

// Appends to `list` without clearing it, which lets UsbRestoreUsers put the drive's root in front
// of the numbered folders.
void ListMachineFolders(const QString& path, QStringList& list) {
    const QDir dir(path);
    for (const QString& name :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name)) {
        // "0012" and "1234567890" pass; eleven digits or "12a" do not.
        if (name.size() > 10 || !allDigits(name)) continue;
        list << withSlash(path) + name + QLatin1Char('/');
    }
}

// Kind 1 selects names containing KQ, 2 YG and 3 ZW, in upper or lower case: "1yg" is listed for
// kind 2. Symbolic links count as no files even when they lead to one. Without `notFiles` such
// entries are dropped silently.
void ListUsbFiles(int kind, const QString& folder, QStringList& list, QStringList* notFiles) {
    static const char* const marks[] = {"KQ", "YG", "ZW"};
    if (kind < 1 || kind > 3) return;
    const QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString upper = entry.fileName().toUpper();
        // These names belong to the per-terminal files; UsbImportRecords looks for "bak.kq" in the
        // numbered folders on its own.
        if (upper == QLatin1String("BAK.KQ") || upper == QLatin1String("BAK.YG")) continue;
        if (!upper.contains(QLatin1String(marks[kind - 1]))) continue;
        const QString path = withSlash(folder) + entry.fileName();
        if (entry.isFile() && !entry.isSymLink())
            list << path;
        else if (notFiles)
            *notFiles << path;
    }
}

// Decides two things: whether a punch file may come without a device number in its folder's name,
// and which set of user files a restore reads. The backup writes both sets whatever the type.
bool UsesExchangeFolder(int deviceType) {
    return deviceType == 5 || deviceType == 10 || deviceType == 11;
}

// The column order here must match the order of the values ImportRecords hands to Add.
UsbRecordImport::UsbRecordImport(QSqlDatabase db, QString sensorid)
    : sensorid_(std::move(sensorid)),
      punches_(db, {QStringLiteral("Userid"), QStringLiteral("CheckTime"), QStringLiteral("CheckType"),
                    QStringLiteral("Sensorid"), QStringLiteral("WorkType"), QStringLiteral("AttFlag")}) {}

// Sorts one share of punches into stored, duplicate and unknown user, with results[i] belonging to
// records[i]. It neither commits nor rolls back: the caller owns the transaction and must undo it
// on false.
bool UsbRecordImport::ImportRecords(const std::vector<UsbRecord>& records, std::vector<ImportResult>* results,
                                    QString* error) {
    // Every record starts as an unknown user; the callback given to Store overwrites only those
    // that were queued.
    results->assign(records.size(), ImportResult::UnknownUser);
    QSqlError failure;
    for (size_t i = 0; i < records.size(); ++i) {
        const UsbRecord& record = records[i];
        const QString userid = QString::number(record.UserId);
        bool known = false;
        if (!punches_.IsEmployee(userid, &known, &failure)) {
            if (error) *error = tallydb::DbErrorText(failure);
            return false;
        }
        // The index goes along with the punch because unknown users leave gaps: if record 1 of
        // three is unknown, only 0 and 2 are queued, and their outcomes must still land in
        // results[0] and results[2].
        if (known)
            punches_.Add(i, {userid, UsbRecordTime(record), punchType(record.State), sensorid_,
                             static_cast<qint64>(record.WorkCode), static_cast<int>(record.VerifyMode)});
    }
    const auto stored = [&](size_t i, bool added) {
        (*results)[i] = added ? ImportResult::Stored : ImportResult::Duplicate;
    };
    if (punches_.Store(stored, &failure)) return true;
    if (error) *error = tallydb::DbErrorText(failure);
    return false;
}

// Imports one punch file as a whole: the transaction spans all its shares, so a database error or
// a stop in the last share also undoes the earlier ones. A file that simply ends early is no
// failure; what it held is committed.
bool ReadUsbRecordFile(CoreHost& host, const QString& file, int deviceType, UsbCounters& counters) {
    host.AppendInfo(QDir::toNativeSeparators(file));
    qint64 device = 0;
    // Types that use the exchange folder skip this test and keep device number 0, which becomes
    // the Sensorid of their punches.
    if (!UsesExchangeFolder(deviceType) && !folderDeviceNumber(file, &device)) {
        host.AppendInfo(text("Msg205", "该文件夹不包含机器号！"));
        return false;
    }
    const QString sensorid = QString::number(device);
    stamped(host, text("Msg206", "开始读取记录..."));
    QFile f(file);
    if (!openForReading(f)) return false;
    host.SetProgress(0, 0);
    const UsbFileHead head = ReadUsbFileHead(f, UsbFileKind::Records);
    if (!head.valid) {
        host.AppendInfo(text("Msg207", "文件内容不正确！"));
        return false;
    }
    reportCountMismatch(host, head);
    // The total is the count the file states, while the progress bar and the loop use `entries`;
    // the two can differ when the file's size and count disagree.
    counters.total = static_cast<int>(head.count);
    counters.successes = 0;
    host.SetProgressMaximum(static_cast<int>(head.entries));

    QSqlDatabase db = host.Database();
    // Opened before the first share and closed only by the commit or one of the rollbacks below,
    // so each way out from here on must end it.
    if (!db.transaction()) {
        stamped(host, text("UsbSaveError", "保存考勤记录失败：") + tallydb::DbErrorText(db));
        return false;
    }
    // A share of records is stored at once; its memo lines and progress follow in the file's order.
    constexpr size_t kShare = 1000;
    UsbRecordImport import(db, sensorid);
    RefusedLines refused(host);
    std::vector<UsbRecord> share;
    std::vector<ImportResult> results;
    int stored = 0;
    // Rolls back and reports by itself, so the loop only has to return when it gives false. On
    // success it empties the share for the next records.
    const auto storeShare = [&] {
        QString error;
        if (!import.ImportRecords(share, &results, &error)) {
            db.rollback();
            stamped(host, text("UsbSaveError", "保存考勤记录失败：") + error);
            return false;
        }
        // The lines are written after the share is stored but in the order of the file, whatever
        // order the outcomes came in.
        for (size_t i = 0; i < share.size(); ++i) {
            const UsbRecord& record = share[i];
            switch (results[i]) {
            case ImportResult::Stored:
                ++stored;
                break;
            case ImportResult::UnknownUser:
                refused.add(text("Msg203", "人员编号不存在") + QLatin1Char(' ') +
                            QString::number(record.UserId) + QLatin1Char(' ') + UsbRecordTime(record));
                break;
            case ImportResult::Duplicate:
                refused.add(text("Msg204", "重复记录：") + QLatin1Char(' ') + QString::number(record.UserId) +
                            QLatin1Char(' ') + UsbRecordTime(record));
                break;
            }
            host.StepProgress();
        }
        share.clear();
        return true;
    };
    UsbEntryBytes entry{};
    bool readable = true;
    for (uint32_t k = 0; readable && k < head.entries; ++k) {
        ProcessMessages();
        // Stop leaves none of the file's punches stored: read again, the file gives them all.
        if (!BusyFlag) {
            db.rollback();
            stamped(host, text("Msg110", "结束当前操作"));
            return false;
        }
        // A file that holds fewer records than it counts ends after the ones it holds.
        readable = ReadUsbEntry(f, UsbFileKind::Records, entry);
        if (readable) share.push_back(DecodeUsbRecord(entry.data()));
        // A share goes out when it is full, at the last entry, or when reading breaks off. 2500
        // entries are stored as 1000, 1000 and 500; a file that ends after 1200 gives 1000 and
        // then 200. Without the `!readable` case those 200 would be lost.
        if ((share.size() == kShare || !readable || k + 1 == head.entries) && !storeShare()) return false;
    }
    if (!db.commit()) {
        const QString error = tallydb::DbErrorText(db);
        db.rollback();
        stamped(host, text("UsbSaveError", "保存考勤记录失败：") + error);
        return false;
    }
    // Set only after the commit, so that a file rolled back leaves the success count at 0.
    counters.successes = stored;
    refused.finish();
    stamped(host, FillText(text("Msg208", "考勤记录总数：%d ；读取成功：%d"),
                           {QString::number(counters.total), QString::number(counters.successes)}));
    return true;
}

// Adds or updates one user inside the caller's transaction. False means a database error only; a
// skipped user returns true with `stored` false, so the caller must look at both.
bool ImportUser(QSqlDatabase& db, const UsbUser& user, bool* stored, QString* error) {
    *stored = false;
    // A name longer than its column cannot be stored: the user is skipped, on either engine (a
    // server would refuse the statement and with it the whole file).
    if (user.Name.toUcs4().size() > kUserNameChars) return true;
    const QString userid = QString::number(user.UserId);
    QSqlQuery find(db);
    const auto failed = [&](const QSqlQuery& q) {
        *error = q.lastError().text();
        return false;
    };
    if (!find.prepare(QStringLiteral("SELECT 1 FROM Userinfo WHERE Userid = ?"))) return failed(find);
    find.addBindValue(userid);
    if (!find.exec()) return failed(find);
    // Whether the user exists chooses between UPDATE and INSERT, and with it how often the name is
    // bound below.
    const bool exists = find.next();
    // Releases the SELECT before the same connection writes to the table.
    find.finish();
    QSqlQuery q(db);
    const QString card = user.Card > 0 ? QString::number(user.Card) : QString(QLatin1String(""));
    // An empty name leaves the stored one; the department is the database's own.
    if (!q.prepare(
            exists ? QStringLiteral("UPDATE Userinfo SET Name = CASE WHEN ? = '' THEN Name ELSE ? END, "
                                    "Pwd = ?, Cardnum = ?, MgFlag = ?, UserFlag = ?, Groupid = ? "
                                    "WHERE Userid = ?")
                   : QStringLiteral("INSERT INTO Userinfo (Name, Pwd, Cardnum, MgFlag, UserFlag, Groupid, "
                                    "Userid) VALUES (?, ?, ?, ?, ?, ?, ?)")))
        return failed(q);
    // The UPDATE has two placeholders for the name, one for the comparison and one for the value;
    // the INSERT has one. From Pwd on, both statements list the same columns in the same order
    // with Userid last, so the remaining binds serve either.
    if (exists) {
        q.addBindValue(user.Name);
        q.addBindValue(user.Name);
    } else {
        q.addBindValue(user.Name.isEmpty() ? QVariant() : QVariant(user.Name));
    }
    q.addBindValue(user.Password.isNull() ? QString(QLatin1String("")) : user.Password);
    q.addBindValue(card);
    q.addBindValue(user.MgFlag);
    q.addBindValue(static_cast<int>(user.AttMode));
    q.addBindValue(static_cast<int>(user.Group));
    q.addBindValue(userid);
    if (!q.exec()) return failed(q);
    *stored = true;
    return true;
}

// Refused means nothing was imported, DatabaseError that the whole file was rolled back, and
// Broken that the file ended early but the users read up to there are committed. Callers rely on
// the difference: a database error ends a restore, a refused file does not.
UsbReadResult ReadUsbUserFile(CoreHost& host, const QString& file, UsbFileKind kind, UsbCounters& counters) {
    host.AppendInfo(QDir::toNativeSeparators(file));
    stamped(host, text("Msg209", "开始读取人员资料..."));
    QFile f(file);
    if (!openForReading(f)) return UsbReadResult::Refused;
    host.SetProgress(0, 0);
    const UsbFileHead head = ReadUsbFileHead(f, kind);
    if (!head.valid) {
        host.AppendInfo(text("Msg207", "文件内容不正确！"));
        return UsbReadResult::Refused;
    }
    reportCountMismatch(host, head);
    counters.total = static_cast<int>(head.count);
    counters.successes = 0;
    host.SetProgressMaximum(static_cast<int>(head.entries));
    // The file's users are stored together: a database error stores none of them.
    QSqlDatabase db = host.Database();
    // Takes the error text as an argument so that it is fetched before the rollback, which may
    // replace the connection's last error.
    const auto databaseError = [&](const QString& error) {
        db.rollback();
        stamped(host, text("UsbUserSaveError", "保存人员资料失败：") + error);
        return UsbReadResult::DatabaseError;
    };
    if (!db.transaction()) return databaseError(tallydb::DbErrorText(db));
    int stored = 0;
    UsbEntryBytes entry{};
    bool whole = true;
    for (uint32_t k = 0; k < head.entries; ++k) {
        ProcessMessages();
        // Only leaves the loop, so that the commit below still keeps the users read so far.
        if (!ReadUsbEntry(f, kind, entry)) {
            whole = false;
            break;
        }
        bool added = false;
        QString error;
        if (!ImportUser(db, DecodeUsbUser(entry.data(), kind), &added, &error)) return databaseError(error);
        if (added) ++stored;
        host.StepProgress();
    }
    if (!db.commit()) return databaseError(tallydb::DbErrorText(db));
    counters.successes = stored;
    // A broken file gets no line with totals; the caller decides how to report it.
    if (!whole) return UsbReadResult::Broken;
    stamped(host, FillText(text("Msg210", "人员资料总数：%d ；读取成功：%d"),
                           {QString::number(counters.total), QString::number(counters.successes)}));
    return UsbReadResult::Read;
}

// Returns false for a finger outside 1 to 10 or when the file cannot be written. The folder is
// created on demand; mkpath succeeds when it already exists.
bool ImportTemplate(const UsbTemplate& tmpl) {
    if (tmpl.Finger < 1 || tmpl.Finger > 10) return false;
    QDir().mkpath(platform::AppPath() + QStringLiteral("Template"));
    return WriteTemplateFile(TemplateFilePath(tmpl.UserId, tmpl.Finger), tmpl.Template);
}

// Each template becomes its own file at once, so there is nothing to roll back: when the file
// breaks off, the templates before that point stay and the totals line is left out.
bool ReadUsbTemplateFile(CoreHost& host, const QString& file, UsbCounters& counters) {
    host.AppendInfo(QDir::toNativeSeparators(file));
    stamped(host, text("Msg211", "开始读取指纹模板..."));
    QFile f(file);
    if (!openForReading(f)) return false;
    host.SetProgress(0, 0);
    const UsbFileHead head = ReadUsbFileHead(f, UsbFileKind::Templates);
    if (!head.valid) {
        host.AppendInfo(text("Msg207", "文件内容不正确！"));
        return false;
    }
    reportCountMismatch(host, head);
    counters.total = static_cast<int>(head.count);
    counters.successes = 0;
    host.SetProgressMaximum(static_cast<int>(head.entries));
    UsbEntryBytes entry{};
    for (uint32_t k = 0; k < head.entries; ++k) {
        ProcessMessages();
        if (!ReadUsbEntry(f, UsbFileKind::Templates, entry)) return false;
        // A template that cannot be stored is only missing from the success count; the loop goes
        // on with the next one.
        if (ImportTemplate(DecodeUsbTemplate(entry.data()))) ++counters.successes;
        host.StepProgress();
    }
    stamped(host, FillText(text("Msg212", "指纹模板总数：%d ；读取成功：%d"),
                           {QString::number(counters.total), QString::number(counters.successes)}));
    return true;
}

// Reads punches in two passes, first the files of the exchange folder, then "bak.kq" of each
// numbered folder. All candidates are collected before the first file is read.
void UsbImportRecords(CoreHost& host, const QString& drive, int deviceType) {
    UsbCounters counters;
    QStringList pass1, notFiles1;
    const QString exchange = FindDiskEntry(drive, QStringLiteral("QUELT-C"));
    if (!exchange.isEmpty()) ListUsbFiles(1, exchange, pass1, &notFiles1);
    QStringList folders, pass2;
    ListMachineFolders(drive, folders);
    for (const QString& folder : folders) {
        const QString file = FindDiskEntry(folder, QStringLiteral("bak.kq"));
        if (!file.isEmpty()) pass2 << file;
    }
    // A named object, so that it lasts until the function returns and covers both passes.
    const StopScope stop(host);
    // Each pass: its candidates, and the entries of their names that are no files.
    const std::pair<QStringList, QStringList> passes[] = {{pass1, notFiles1}, {pass2, {}}};
    for (const auto& [pass, notFiles] : passes) {
        if (pass.isEmpty() && notFiles.isEmpty()) continue;
        host.ClearInfo();
        for (const QString& entry : notFiles)
            reportNotRead(host, entry);
        for (const QString& file : pass) {
            if (!plainFile(host, file)) continue;
            // A file that cannot be opened is passed over here, before ReadUsbRecordFile would put
            // its name into the memo.
            QFile probe(file);
            if (!openForReading(probe)) continue;
            probe.close();
            // The result is ignored on purpose of the loop: a refused or failed file does not keep
            // the next one from being read. Only a cleared BusyFlag ends the import.
            ReadUsbRecordFile(host, file, deviceType, counters);
            if (!BusyFlag) return;
        }
    }
}

// Reads either the exchange folder or the "bak" files, depending on the device type. Users come
// before the templates beside them. For a database error the message is already in the memo and
// `error` is left as it was; `error` is filled for a broken exchange file.
bool UsbRestoreUsers(CoreHost& host, const QString& drive, int deviceType, QString* error) {
    UsbCounters counters;
    host.ClearInfo();
    if (UsesExchangeFolder(deviceType)) {
        QStringList files, notFiles;
        const QString exchange = FindDiskEntry(drive, QStringLiteral("QUELT-C"));
        if (!exchange.isEmpty()) ListUsbFiles(2, exchange, files, &notFiles);
        for (const QString& entry : notFiles)
            reportNotRead(host, entry);
        for (const QString& file : files) {
            const UsbReadResult read = ReadUsbUserFile(host, file, UsbFileKind::Users82, counters);
            if (read == UsbReadResult::DatabaseError) return false;
            // Here a broken file ends the whole restore, whereas in the per-terminal folders below
            // it only ends its own folder. The users read before the break stay stored.
            if (read == UsbReadResult::Broken) {
                *error = FillText(text("UsbUserFileBroken", "读取人员资料文件出错：%s"),
                                  {QDir::toNativeSeparators(file)});
                return false;
            }
            // The templates of "1YG" are in "1ZW" beside it.
            const QFileInfo info(file);
            const QString name = info.fileName();
            const QString templates =
                FindDiskEntry(info.absolutePath(), name.left(name.size() - 2) + QStringLiteral("ZW"));
            if (!templates.isEmpty() && plainFile(host, templates))
                ReadUsbTemplateFile(host, templates, counters);
        }
    }
    host.ClearInfo();
    if (!UsesExchangeFolder(deviceType)) {
        // The root comes first, then the numbered folders in name order, so a user present in
        // several files ends with the values of the last one read.
        QStringList candidates{withSlash(drive)};
        ListMachineFolders(drive, candidates);
        for (const QString& folder : candidates) {
            // A user file refused by its size check is skipped alone; one that breaks off while read
            // ends its folder.
            const QString users = FindDiskEntry(folder, QStringLiteral("bak.yg2"));
            if (!users.isEmpty() && plainFile(host, users)) {
                const UsbReadResult read = ReadUsbUserFile(host, users, UsbFileKind::Users28, counters);
                if (read == UsbReadResult::DatabaseError) return false;
                if (read == UsbReadResult::Broken) continue;
            }
            const QString templates = FindDiskEntry(folder, QStringLiteral("bak.zw"));
            if (!templates.isEmpty() && plainFile(host, templates))
                ReadUsbTemplateFile(host, templates, counters);
        }
    }
    return true;
}

namespace {

// One pair of backup files: the users and their templates.
class BackupPair {
public:
    // The files are only named here; open() creates them. The order is open(), then the entries,
    // then finish(), which closes both.
    BackupPair(const QString& usersPath, const QString& templatesPath)
        : users_(usersPath), templates_(templatesPath) {}
    // Both files start with a count of zero as a placeholder that finish() overwrites. `usersHead`
    // must contain the users' count, since its position is later handed to finish().
    bool open(const QByteArray& usersHead) {
        return users_.open(QIODevice::WriteOnly | QIODevice::Truncate) && write(users_, usersHead) &&
               templates_.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               write(templates_, UsbCountBytes(0));
    }
    bool addUser(const QByteArray& entry) {
        // Past the limit an entry is left out and still counts as success, so the backup goes on
        // and the count never exceeds kUsbMaxCount.
        if (userCount_ >= kUsbMaxCount) return true;
        ++userCount_;
        return write(users_, entry);
    }
    bool addTemplate(const QByteArray& entry) {
        if (templateCount_ >= kUsbMaxCount) return true;
        ++templateCount_;
        return write(templates_, entry);
    }
    // The counts are known only at the end: users the database holds may not fit an entry.
    bool finish(qint64 userCountAt) {
        // `userCountAt` must be the offset at which open() wrote the zero count: 3 in the exchange
        // file, behind its header, and 0 in "bak.yg2". Flushing belongs to the result, because
        // QFile buffers writes and a full drive may show only then. Both files are closed even if
        // an earlier step fails.
        const bool ok = users_.seek(userCountAt) && write(users_, UsbCountBytes(userCount_)) &&
                        templates_.seek(0) && write(templates_, UsbCountBytes(templateCount_)) &&
                        users_.flush() && templates_.flush();
        users_.close();
        templates_.close();
        return ok;
    }
    // The users' file is asked first; if it has no error, the failure is taken to be in the
    // templates' file. failedName() chooses the same way, so name and message belong together.
    QString error() const {
        return (users_.error() != QFileDevice::NoError ? users_ : templates_).errorString();
    }
    QString failedName() const {
        return users_.error() != QFileDevice::NoError ? users_.fileName() : templates_.fileName();
    }

private:
    static bool write(QFile& f, const QByteArray& bytes) { return f.write(bytes) == bytes.size(); }
    QFile users_;
    QFile templates_;
    uint32_t userCount_ = 0;
    uint32_t templateCount_ = 0;
};

// One row prepared once for both passes. `id` is parsed only when `fits` is true and is 0
// otherwise, so test `fits` before using it.
struct BackupUser {
    UsbUserFields fields;
    uint64_t id = 0;
    bool fits = false;
};

// Fingers are numbered from 1, so `fingers` = 2 looks for templates 1 and 2. A missing or
// unreadable template is skipped; false means that writing to the drive failed.
bool writeTemplates(BackupPair& pair, uint64_t id, int fingers) {
    for (int n = 0; n < fingers; ++n) {
        FingerTemplate tmpl{};
        const QString path = TemplateFilePath(id, n + 1);
        if (!QFileInfo::exists(path) || !ReadTemplateFile(path, tmpl)) continue;
        if (!pair.addTemplate(BuildUsbTemplateEntry(id, n + 1, tmpl))) return false;
    }
    return true;
}

// Clears the way for a new file. The entry is looked up without regard to case, so an old "yg" is
// removed before "YG" is created, even on a drive that tells the two apart. A name that is not
// there counts as success.
bool removeFile(const QString& folder, const QString& name, QString* error) {
    const QString path = FindDiskEntry(folder, name);
    if (path.isEmpty()) return true;
    // A pipe of the file's name would hold the backup for ever once it is opened for writing, and a
    // folder cannot be written: either ends the backup, named.
    if (!QFileInfo(path).isFile()) {
        *error = FillText(text("UsbNotFileNotWritten", "%s 不是普通文件，无法写入！"),
                          {QDir::toNativeSeparators(path)});
        return false;
    }
    QFile f(path);
    if (f.remove()) return true;
    *error = f.fileName() + QStringLiteral(": ") + f.errorString();
    return false;
}

} // namespace

// Writes all users twice, as the exchange pair YG and ZW and as "bak.yg2" and "bak.zw" at the
// root. The rows are read into memory first and both passes work from them. A failure in the
// second pass leaves the finished exchange pair on the drive.
bool UsbBackupUsers(CoreHost& host, const QString& drive, int deviceType, QString* error) {
    QSqlQuery q(host.Database());
    if (!q.exec(QStringLiteral(
            "SELECT Userid, Name, Cardnum, MgFlag, Pwd, UserFlag FROM Userinfo ORDER BY Userid"))) {
        *error = q.lastError().text();
        return false;
    }
    std::vector<BackupUser> users;
    while (q.next()) {
        BackupUser u;
        u.fields.Userid = q.value(0).toString();
        u.fields.Name = q.value(1).toString();
        u.fields.Cardnum = q.value(2).toString();
        u.fields.MgFlag = q.value(3).toInt();
        u.fields.Pwd = q.value(4).toString();
        u.fields.UserFlag = q.value(5).toInt();
        QByteArray probe;
        // A trial build whose bytes are thrown away; only its verdict is kept. A user who fails it
        // is left out of both passes.
        u.fits = BuildUsbUserEntry(u.fields, UsbFileKind::Users28, &probe);
        if (u.fits) ParseTerminalUserId(u.fields.Userid, &u.id);
        users.push_back(std::move(u));
    }
    q.finish();
    if (users.empty()) {
        // The empty error together with false tells the caller that there is no error text to
        // show; the info box has already informed the user.
        error->clear();
        host.InfoBox(text("Msg197", "数据库中没有人员！"));
        return false;
    }
    const int total = static_cast<int>(users.size());

    // Pass 1: the exchange folder, for every device type.
    QString exchange = FindDiskEntry(drive, QStringLiteral("QUELT-C"));
    // An existing folder is used in whatever spelling it has. mkdir creates a single level, so it
    // fails if the drive itself is gone.
    if (exchange.isEmpty()) {
        exchange = withSlash(drive) + QStringLiteral("QUELT-C");
        if (!QDir().mkdir(exchange)) {
            *error = QDir::toNativeSeparators(exchange);
            return false;
        }
    }
    // Both old files go before either new one is opened, so new users do not end up beside old
    // templates.
    if (!removeFile(exchange, QStringLiteral("YG"), error) ||
        !removeFile(exchange, QStringLiteral("ZW"), error))
        return false;
    host.ClearInfo();
    stamped(host, text("Msg198", "开始 备份人员信息到U盘..."));
    host.SetProgress(0, total);
    {
        BackupPair pair(withSlash(exchange) + QStringLiteral("YG"),
                        withSlash(exchange) + QStringLiteral("ZW"));
        if (!pair.open(UsbUsers82Header() + UsbCountBytes(0))) {
            *error = pair.failedName() + QStringLiteral(": ") + pair.error();
            return false;
        }
        for (const BackupUser& u : users) {
            ProcessMessages();
            QByteArray entry;
            // The entry is built again because this layout differs from the one used for the trial
            // and can refuse a user by itself. A skipped user is named in the memo and the backup
            // goes on.
            if (!u.fits || !BuildUsbUserEntry(u.fields, UsbFileKind::Users82, &entry)) {
                host.AppendInfo(text("UsbUserSkipped", "人员资料不能写入U盘：") + u.fields.Userid);
            } else if (!pair.addUser(entry) || !writeTemplates(pair, u.id, 10)) {
                *error = pair.failedName() + QStringLiteral(": ") + pair.error();
                // Called after the error text is taken, since its own writes and closes can change
                // the files' error state. It still tries to enter the counts reached so far.
                pair.finish(3);
                return false;
            }
            host.StepProgress();
        }
        if (!pair.finish(3)) {
            *error = pair.failedName() + QStringLiteral(": ") + pair.error();
            return false;
        }
    }

    // Pass 2: the per-terminal files at the drive root, for every device type.
    if (!removeFile(drive, QStringLiteral("bak.yg2"), error) ||
        !removeFile(drive, QStringLiteral("bak.zw"), error))
        return false;
    host.SetProgress(0, total);
    // Only this pass limits the fingers. A user with templates for fingers 1 to 5 has all five in
    // the exchange pair, but only 1 and 2 in "bak.zw" unless the type is 6.
    const int fingers = deviceType == 6 ? 10 : 2;
    BackupPair pair(withSlash(drive) + QStringLiteral("bak.yg2"),
                    withSlash(drive) + QStringLiteral("bak.zw"));
    if (!pair.open(UsbCountBytes(0))) {
        *error = pair.failedName() + QStringLiteral(": ") + pair.error();
        return false;
    }
    for (const BackupUser& u : users) {
        ProcessMessages();
        QByteArray entry;
        // A user who does not fit is skipped without a line, because the first pass has already
        // named them in the memo.
        if (u.fits && BuildUsbUserEntry(u.fields, UsbFileKind::Users28, &entry)) {
            if (!pair.addUser(entry) || !writeTemplates(pair, u.id, fingers)) {
                *error = pair.failedName() + QStringLiteral(": ") + pair.error();
                pair.finish(0);
                return false;
            }
        }
        host.StepProgress();
    }
    // The counts are still zero until this succeeds, so the completion line below must stay behind
    // it.
    if (!pair.finish(0)) {
        *error = pair.failedName() + QStringLiteral(": ") + pair.error();
        return false;
    }
    stamped(host, text("Msg201", "备份人员信息到U盘 完成！"));
    return true;
}

} // namespace polldesk
