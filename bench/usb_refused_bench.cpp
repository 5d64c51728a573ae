// USB record import of refused punches: a bak.kq of N punches of a user the database does not hold
// (--records, default 1000000) read into a fresh database. Prints the seconds, the memo lines the
// import wrote and the growth of the resident set over the run.
#include "AppPath.h"
#include "BenchDb.h"
#include "Schema.h"
#include "app/CoreHost.h"
#include "app/Globals.h"
#include "usbdisk/UsbDisk.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>

namespace {

const QString kConnection = QStringLiteral("usb_refused_bench");

// The file: a 3-byte count, then 14-byte punches of user 77 one minute apart.
bool writeFile(const QString& path, qint64 records) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const char count[3] = {char(records >> 16), char(records >> 8), char(records)};
    f.write(count, 3);
    QByteArray chunk;
    for (qint64 i = 0; i < records; ++i) {
        const quint32 seconds = quint32(60 * i);
        const char punch[14] = {
            0, 0, 0, 0, 77, char(seconds >> 24), char(seconds >> 16), char(seconds >> 8), char(seconds),
            1, 0, 0, 0, 0};
        chunk.append(punch, 14);
        if (chunk.size() >= (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
    return f.error() == QFileDevice::NoError;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption recordsOption(QStringLiteral("records"), QStringLiteral("Punches in the file."),
                                           QStringLiteral("n"), QStringLiteral("1000000"));
    parser.addOption(recordsOption);
    parser.process(app);
    // The count field holds at most 16,777,215 punches.
    const qint64 records = std::clamp<qint64>(parser.value(recordsOption).toLongLong(), 0, 0xFFFFFF);

    QTemporaryDir folder;
    platform::setAppPath(folder.path());
    if (!OpenBenchDatabase(kConnection, folder.filePath(QStringLiteral("Tallydb.db")))) return 1;
    QString error;
    QSqlDatabase db = QSqlDatabase::database(kConnection);
    if (!tallydb::EnsureSchema(db, &error) || !tallydb::LoadStatusTable(db, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString file = folder.filePath(QStringLiteral("1/bak.kq"));
    if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !writeFile(file, records)) return 1;

    polldesk::CoreHost host;
    host.databaseConnection = kConnection;
    polldesk::UsbCounters counters;
    polldesk::BusyFlag = 1;
    malloc_trim(0);
    ResetPeakMemory();
    const long long base = ProcStatusKb("VmRSS");
    QElapsedTimer timer;
    timer.start();
    const bool ok = polldesk::ReadUsbRecordFile(host, file, 0, counters);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const long long peak = ProcStatusKb("VmHWM");
    std::printf("%lld refused punches: %.2f s, %lld memo lines, peak growth %.1f MB%s\n", records, seconds,
                static_cast<long long>(host.infoLines.size()), double(peak - base) / 1024.0,
                ok ? "" : "  FAILED");
    return ok ? 0 : 1;
}
