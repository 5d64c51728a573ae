// Fuzz target: the INI files from outside the program: the settings file RotaCheck.dat, the
// terminal settings MachineInfo.dat and a language file, in UTF-8, GBK or UTF-16 (odd lengths
// included). Any bytes parse; what parses is written back and parses to the same keys and values;
// each file's readers take what they read within their bounds.
#include "AppPath.h"
#include "IniFile.h"
#include "app/LangText.h"
#include "app/SettingsFile.h"
#include "terminal/MachineInfoFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <fuzzer/FuzzedDataProvider.h>

using namespace polldesk;

namespace {

QTemporaryDir* folder = nullptr;

void put(const QString& name, const QByteArray& bytes) {
    QFile file(folder->filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) std::abort();
}

// Written back and read again, the profile holds the same sections, keys and values.
void checkRoundTrip(const platform::IniFile& ini) {
    platform::IniFile again;
    again.parse(ini.serialize());
    if (again.sections() != ini.sections()) std::abort();
    for (const QString& section : ini.sections()) {
        if (again.keys(section) != ini.keys(section)) std::abort();
        for (const QString& key : ini.keys(section))
            if (again.readString(section, key) != ini.readString(section, key)) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    new QCoreApplication(*argc, *argv);
    folder = new QTemporaryDir;
    platform::setAppPath(folder->path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int which = input.ConsumeIntegralInRange(0, 2);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray bytes(rest.data(), qsizetype(rest.size()));

    platform::IniFile ini;
    ini.parse(bytes);
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section)) {
            ini.readInteger(section, key, 0);
            ini.readBool(section, key, false);
        }
    checkRoundTrip(ini);

    switch (which) {
    case 0:
        put(QStringLiteral("RotaCheck.dat"), bytes);
        LoadSettingsFile(QSize(1280, 1024));
        break;
    case 1: {
        put(QStringLiteral("MachineInfo.dat"), bytes);
        LoadKRParams();
        LoadBells();
        for (int group = 2; group <= 16; ++group)
            LoadGroup(group);
        WeekPickers pickers;
        for (int period = 1; period <= 32; ++period)
            LoadDoorPeriod(period, pickers);
        break;
    }
    default: {
        put(QStringLiteral("Fuzz.ini"), bytes);
        SetCurrentLanguage(QStringLiteral("Fuzz"));
        QString error;
        LoadLanguageOptions(&error);
        FillText(GetLangText(QStringLiteral("Message"), QStringLiteral("Msg42"), QStringLiteral("%s %d")),
                 {QStringLiteral("a"), QStringLiteral("1")});
        break;
    }
    }
    return 0;
}
