// A fresh database and a simulated terminal with punches, for the record tests.
#include "records/RecordTestSupport.h"

#include "Clock.h"
#include "Database.h"
#include "Schema.h"
#include "app/Globals.h"
#include "link/Link.h"
#include "link/PeerInfo.h"
#include "records/RecordStore.h"
#include "terminal/MachineInfo.h"

#include <QSqlQuery>

using namespace polldesk;
using namespace tallydb;

// Builds the surroundings of one record test, takes them down again and reads back what the test
// left in the database and at the terminal. Setup resets the global settings first, then prepares
// the database, and only then starts the terminal's server, because the port to connect to is read
// from the running server. Opening the link comes last, once mode, address and port are set. The
// host gets the same connection name that the query helpers use, so they see the rows the record
// code stored.
void RecordTest::SetUp() {
    Settings = SettingsGlobals{};
    Settings.NET_RespTimeout = 1;
    MachineInfo = TMachineInfo{};
    MachineInfo.DeviceId = 1;
    MachineInfo.ClientNumber = 1;
    MachineInfo.Name = QStringLiteral("Gate");
    MachineInfo.NewTimeFormat = 1;
    MachineInfo.DatesChecked = 1;
    LinkOpenFlag = 0;
    BusyFlag = 1;
    CurrentPeer.reset();
    platform::setClock([] { return QDateTime(QDate(2014, 1, 2), QTime(3, 4, 5)); });

    QString error;
    ASSERT_TRUE(tallydb::OpenDbConnection(kConnection, folder.dbConnection(), folder.path(), &error))
        << error.toStdString();
    QSqlDatabase d = db();
    ASSERT_TRUE(EnsureSchema(d, &error)) << error.toStdString();
    UpgradeSchema(d);
    ASSERT_TRUE(LoadStatusTable(d, &error)) << error.toStdString();
    // Lock waits as short as a test can bear.
    if (!ServerTests()) {
        ASSERT_TRUE(exec("PRAGMA busy_timeout=200"));
    }
    host.databaseConnection = kConnection;
    host.CurrentClientNumber = QStringLiteral("1");

    ASSERT_TRUE(server.start());
    Settings.NETPort = server.port();
    MachineInfo.LinkMode = LinkTcpClient;
    MachineInfo.Address = QStringLiteral("127.0.0.1");
    ASSERT_TRUE(OpenDevice(host));
}

// Also runs after a setup that failed halfway, hence the check before closing the link. The clock
// and BusyFlag are globals and would carry over into the next test.
void RecordTest::TearDown() {
    SetCommitPolicy({});
    if (LinkOpenFlag) CloseDevice(host);
    server.stop();
    tallydb::CloseDbConnection(kConnection);
    platform::setClock(nullptr);
    polldesk::BusyFlag = 0;
}

QSqlDatabase RecordTest::db() {
    // The false keeps Qt from reopening a closed connection behind the test's back.
    return QSqlDatabase::database(kConnection, false);
}

bool RecordTest::exec(const QString& sql) {
    QSqlQuery q(db());
    return q.exec(sql);
}

int RecordTest::count(const QString& sql) {
    QSqlQuery q(db());
    // A failed query or an empty result gives -1, which no row count can equal.
    if (!q.exec(sql) || !q.next()) return -1;
    return q.value(0).toInt();
}

QStringList RecordTest::punches() {
    QStringList out;
    QSqlQuery q(db());
    q.exec("SELECT Userid, CheckTime, CheckType, Sensorid, WorkType, AttFlag FROM Checkinout ORDER BY Logid");
    while (q.next())
        out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString(), q.value(4).toString(), q.value(5).toString()}
                   .join('|');
    return out;
}

QStringList RecordTest::punchKeys() {
    QStringList out;
    QSqlQuery q(db());
    // The cast sorts ids as numbers; as text, 10 would come before 9.
    q.exec("SELECT Userid, CheckTime FROM Checkinout ORDER BY CAST(Userid AS INTEGER), CheckTime");
    while (q.next())
        out << q.value(0).toString() + '|' + q.value(1).toString();
    return out;
}

std::vector<QByteArray> RecordTest::requests(uint8_t code) {
    std::vector<QByteArray> out;
    for (const auto& r : terminal.received())
        if (r.code == code) out.push_back(r.data);
    return out;
}

std::vector<termsim::SimRecord> RecordTest::makeRecords(int n, uint64_t firstUser) {
    std::vector<termsim::SimRecord> out;
    const uint32_t base = termsim::NewFormatTime("2014-01-02 08:00:00");
    for (int i = 0; i < n; ++i)
        out.push_back({firstUser + uint64_t(i), base + uint32_t(60 * i), 1, 0, 0});
    return out;
}

QByteArray batch(uint8_t flag, uint8_t count) {
    QByteArray data;
    // batch(1, 50) gives the two bytes 01 32.
    data.append(char(flag));
    data.append(char(count));
    return data;
}
