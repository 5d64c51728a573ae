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
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fuzzer/FuzzedDataProvider.h>
#include <iconv.h>

using namespace polldesk;

namespace {

QTemporaryDir* folder = nullptr;
iconv_t gbk = nullptr;

void put(const QString& name, const QByteArray& bytes) {
    QFile file(folder->filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size())
        std::abort();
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
    // Every input writes a file and reads it again: in memory where the system has such a folder.
    folder = QDir(QStringLiteral("/dev/shm")).exists()
                 ? new QTemporaryDir(QStringLiteral("/dev/shm/fuzz_settings_files-XXXXXX"))
                 : new QTemporaryDir;
    platform::setAppPath(folder->path());
    // The GBK converter stays loaded: opened and closed by every read, it would be loaded from disk
    // again for each input.
    gbk = iconv_open("UTF-16LE", "CP936");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int which = input.ConsumeIntegralInRange(0, 2);
    // One door group and one door period of the terminal settings an input: each read loads the
    // whole file again, and reading all 47 of them every time made the target crawl.
    const int group = input.ConsumeIntegralInRange(2, 16);
    const int period = input.ConsumeIntegralInRange(1, 32);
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
        LoadGroup(group);
        WeekPickers pickers;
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
