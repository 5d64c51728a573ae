// Keeps the parameters, bells and door periods last sent to terminals in MachineInfo.dat.
#include "terminal/MachineInfoFile.h"

#include "AppPath.h"
#include "DataProtect.h"
#include "IniFile.h"

#include <QRegularExpression>

namespace polldesk {

namespace {

// Stores dialog values in an ini file and reads them back in the form the dialogs use. Each
// function opens the file for itself, so nothing is cached between calls, and each save function
// sets its keys first and then returns the result of one save(). The load functions have no error
// result: missing or unusable entries become defaults, empty slots or zeros, or leave the caller's
// value alone. Key names and numbering must match between each pair of load and save functions.
const QString kKRParam = QStringLiteral("KRParam");
const QString kRingTime = QStringLiteral("RingTime");
// Bounds both bell loops, and a full table is reported as kBells + 1.
constexpr int kBells = 30;

QString doorSection(int period) {
    return QStringLiteral("DoorTime%1").arg(period);
}
QString groupSection(int group) {
    return QStringLiteral("DoorGroup%1").arg(group);
}

// Accepts one to six digits and nothing else: "123456" passes, while "1234567" and an empty text
// do not.
bool isClearDigits(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
    return digits.match(text).hasMatch();
}

// A stored door time: "HH:MM:SS", "HH:MM", or a moment or date in the program's formats.
bool readDoorTime(const QString& text, QTime& time) {
    // The first format that fits wins: "7:05" fails the one with seconds and matches the next. The
    // output is written only on success, which LoadDoorPeriod relies on to leave a picker alone.
    for (const char* format : {"H:mm:ss", "H:mm"}) {
        const QTime t = QTime::fromString(text, QLatin1String(format));
        if (t.isValid()) {
            time = t;
            return true;
        }
    }
    // Only the time of day is kept, so "2024-01-05 8:30" gives 08:30.
    for (const char* format : {"yyyy-MM-dd H:mm:ss", "yyyy-MM-dd H:mm"}) {
        const QDateTime moment = QDateTime::fromString(text, QLatin1String(format));
        if (moment.isValid()) {
            time = moment.time();
            return true;
        }
    }
    // A date without a time means midnight.
    if (QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid()) {
        time = QTime(0, 0);
        return true;
    }
    return false;
}

} // namespace

QString MachineInfoPath() {
    return platform::AppPath() + QStringLiteral("MachineInfo.dat");
}

bool SaveKRParams(const TFrmSetValues& v) {
    platform::IniFile ini(MachineInfoPath());
    // Without a sealed form the password is left out rather than written in clear.
    ini.writeString(kKRParam, QStringLiteral("CommPassword"),
                    v.E_pass.isEmpty() ? QString() : platform::ProtectText(v.E_pass));
    ini.writeString(kKRParam, QStringLiteral("SleepTime"), v.E_Sleep);
    ini.writeString(kKRParam, QStringLiteral("Volume"), v.E_vol);
    ini.writeInteger(kKRParam, QStringLiteral("DTFormat"), v.E_DTFormat);
    ini.writeInteger(kKRParam, QStringLiteral("TTFormat"), v.E_TTFormat);
    ini.writeInteger(kKRParam, QStringLiteral("VerPrecision"), v.E_ver);
    ini.writeString(kKRParam, QStringLiteral("RecordAlarm"), v.E_Record);
    ini.writeString(kKRParam, QStringLiteral("RepeatAtt"), v.E_Space);
    ini.writeInteger(kKRParam, QStringLiteral("WorkCode"), v.E_Workcode);
    ini.writeInteger(kKRParam, QStringLiteral("RealTime"), v.E_RealTime);
    ini.writeInteger(kKRParam, QStringLiteral("Ring"), v.E_Ring);
    ini.writeInteger(kKRParam, QStringLiteral("UpdateFP"), v.E_Update);
    ini.writeInteger(kKRParam, QStringLiteral("WiegandMode"), v.E_Wiegand);
    ini.writeString(kKRParam, QStringLiteral("WiegandHead"), v.E_wghead);
    ini.writeString(kKRParam, QStringLiteral("LockTime"), v.E_Locktime);
    return ini.save();
}

TFrmSetValues LoadKRParams() {
    const platform::IniFile ini(MachineInfoPath());
    // Every numeric key is read through this helper, including those whose field is text, so the
    // text fields always receive a well-formed number.
    const auto number = [&](const char* key, int def) {
        return ini.readInteger(kKRParam, QLatin1String(key), def);
    };
    TFrmSetValues v;
    const QString stored = ini.readString(kKRParam, QStringLiteral("CommPassword"));
    // The sealed form is tested first, because only it needs unsealing. Either way the clear
    // password must pass isClearDigits before it is used.
    if (platform::IsProtectedText(stored)) {
        QString clear;
        if (platform::UnprotectText(stored, clear) && isClearDigits(clear)) v.E_pass = clear;
    } else if (isClearDigits(stored)) {
        v.E_pass = stored;
    }
    v.E_Sleep = QString::number(number("SleepTime", 10));
    v.E_vol = QString::number(number("Volume", 3));
    v.E_DTFormat = number("DTFormat", 0);
    v.E_TTFormat = number("TTFormat", 0);
    v.E_ver = number("VerPrecision", 1);
    v.E_Record = QString::number(number("RecordAlarm", 1000));
    v.E_Space = QString::number(number("RepeatAtt", 5));
    v.E_Workcode = number("WorkCode", 0);
    v.E_RealTime = number("RealTime", 0);
    v.E_Ring = number("Ring", 0);
    v.E_Update = number("UpdateFP", 1);
    v.E_Wiegand = number("WiegandMode", 0);
    // Read as text rather than as a number, so leading zeros are not lost.
    v.E_wghead = ini.readString(kKRParam, QStringLiteral("WiegandHead"));
    v.E_Locktime = QString::number(number("LockTime", 5));
    return v;
}

StoredBells LoadBells() {
    const platform::IniFile ini(MachineInfoPath());
    StoredBells bells;
    for (int n = 1; n <= kBells; ++n) {
        const QString time = ini.readString(kRingTime, QStringLiteral("RingTime%1").arg(n));
        const int mask = ini.readInteger(kRingTime, QStringLiteral("RingWeek%1").arg(n), 0);
        // The first unusable slot ends the list, and later slots are ignored even if filled. With
        // slots 1 and 2 filled and slot 3 empty, two bells are returned and LoadedBellEnd is 3.
        if (time.isEmpty() || mask == 0) {
            bells.LoadedBellEnd = n;
            return bells;
        }
        // The file does not keep the blank of a time typed without its first hour digit.
        bells.items.append(
            RingListItem{time.size() == 4 ? QLatin1Char(' ') + time : time, QString::number(mask)});
    }
    // Reached only when all thirty slots were usable.
    bells.LoadedBellEnd = kBells + 1;
    return bells;
}

bool SaveBells(const QList<RingListItem>& items) {
    platform::IniFile ini(MachineInfoPath());
    // All thirty slots are written every time, so bells from an earlier, longer list do not
    // return: saving five after eight blanks slots 6 to 8 as well. Items beyond the thirtieth are
    // not stored.
    for (int n = 1; n <= kBells; ++n) {
        const bool listed = n <= items.size();
        ini.writeString(kRingTime, QStringLiteral("RingTime%1").arg(n),
                        listed ? items[n - 1].caption : QString());
        // A mask that is not a number becomes 0, which LoadBells takes as the end of the list.
        ini.writeInteger(kRingTime, QStringLiteral("RingWeek%1").arg(n),
                         listed ? items[n - 1].mask.toInt() : 0);
    }
    return ini.save();
}

void LoadDoorPeriod(int period, WeekPickers& pickers) {
    const platform::IniFile ini(MachineInfoPath());
    for (int day = 1; day <= 7; ++day) {
        for (int end = 0; end < 2; ++end) {
            const QString key = (end ? QStringLiteral("EndTime%1") : QStringLiteral("StartTime%1")).arg(day);
            const QString text = ini.readString(doorSection(period), key).trimmed();
            // Start and end times alternate through the week: day 3 has its start at index 4 and
            // its end at 5, and the indices run from 0 to 13. SaveDoorPeriod uses the same layout.
            QTime& picker = pickers[static_cast<size_t>(2 * (day - 1) + end)];
            if (text.isEmpty())
                picker = QTime(0, 0);
            else
                readDoorTime(text, picker);
        }
    }
}

bool SaveDoorPeriod(int period, const WeekPickers& pickers) {
    platform::IniFile ini(MachineInfoPath());
    for (int day = 1; day <= 7; ++day) {
        for (int end = 0; end < 2; ++end) {
            const QString key = (end ? QStringLiteral("EndTime%1") : QStringLiteral("StartTime%1")).arg(day);
            const QTime t = pickers[static_cast<size_t>(2 * (day - 1) + end)];
            // An invalid QTime would format as an empty text, so midnight is written in its place.
            ini.writeString(doorSection(period), key,
                            (t.isValid() ? t : QTime(0, 0)).toString(QStringLiteral("HH:mm:ss")));
        }
    }
    return ini.save();
}

std::array<int, 4> LoadGroup(int group) {
    const platform::IniFile ini(MachineInfoPath());
    std::array<int, 4> chosen{};
    for (int k = 1; k <= 4; ++k) {
        const QString text =
            ini.readString(groupSection(group), QStringLiteral("DoorTimeID%1").arg(k)).trimmed();
        bool ok = false;
        const int period = text.toInt(&ok);
        // An empty text fails the conversion and gives 0, and so does a number out of range such
        // as "33". The result can thus be used directly as an index into the period list.
        chosen[static_cast<size_t>(k - 1)] = ok && period >= 1 && period <= 32 ? period : 0;
    }
    return chosen;
}

bool SaveGroup(int group, const std::array<QString, 4>& periods) {
    platform::IniFile ini(MachineInfoPath());
    // The texts are stored as given; the range check takes place in LoadGroup.
    for (int k = 1; k <= 4; ++k)
        ini.writeString(groupSection(group), QStringLiteral("DoorTimeID%1").arg(k),
                        periods[static_cast<size_t>(k - 1)]);
    return ini.save();
}

} // namespace polldesk
