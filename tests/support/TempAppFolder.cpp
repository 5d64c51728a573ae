// A fresh program folder per test, and whether the database tests run against a server.
#include "TempAppFolder.h"

#include "AppPath.h"
#include "DataProtect.h"

#include "Database.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

const QString kAdminConnection = QStringLiteral("test-server-admin");

QString serverSetting() {
    return qEnvironmentVariable("TALLY_TEST_PG");
}

// Runs one statement on the server's maintenance database.
bool onServer(const QString& sql, QString* error) {
    const bool ok = tallydb::OpenDbConnection(kAdminConnection, serverSetting(), QString(), error) && [&] {
        QSqlQuery q(QSqlDatabase::database(kAdminConnection, false));
        if (q.exec(sql)) return true;
        *error = q.lastError().text();
        return false;
    }();
    tallydb::CloseDbConnection(kAdminConnection);
    return ok;
}

} // namespace

bool ServerTests() {
    return !serverSetting().isEmpty();
}

TempAppFolder::TempAppFolder() {
    QDir(dir_.path()).mkpath(QStringLiteral("Log"));
    platform::setAppPath(dir_.path());
    // The user's sealing key stays with the test too, never in the real home folder.
    platform::setDataProtectionKeyFile(dir_.path() + QStringLiteral("/userconfig/datakey"));
}

TempAppFolder::~TempAppFolder() {
    removeDatabase();
    platform::setAppPath(QString());
    platform::setDataProtectionKeyFile(QString());
}

void TempAppFolder::removeDatabase() {
    if (serverDatabase_.isEmpty()) {
        QFile::remove(file(QStringLiteral("Tallydb.db")));
        return;
    }
    QString error;
    // Connections a test left open go with the database.
    EXPECT_TRUE(onServer(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(serverDatabase_), &error))
        << error.toStdString();
    serverDatabase_.clear();
}

void TempAppFolder::pointProgramsAtServer() {
    // Name filters ignore case: a settings file of any spelling counts.
    if (!ServerTests() || !QDir(path()).entryList({QStringLiteral("rotacheck.dat")}, QDir::Files).isEmpty())
        return;
    QFile settings(file(QStringLiteral("RotaCheck.dat")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(("[SYSCONTROL]\r\nDBConnection=" + dbConnection() + "\r\n").toUtf8());
}

QString TempAppFolder::path() const {
    return dir_.path() + QLatin1Char('/');
}

QString TempAppFolder::readText(const QString& name) const {
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

QString TempAppFolder::dbConnection() {
    if (!ServerTests()) return QStringLiteral("Provider=SQLite;Data Source=") + file(QStringLiteral("Tallydb.db"));
    if (serverDatabase_.isEmpty()) {
        const QString name = QStringLiteral("tally_") + QUuid::createUuid().toString(QUuid::Id128);
        QString error;
        if (!onServer(QStringLiteral("CREATE DATABASE %1").arg(name), &error)) {
            ADD_FAILURE() << "cannot create a test database: " << error.toStdString();
            return {};
        }
        serverDatabase_ = name;
    }
    tallydb::ServerConnection server;
    tallydb::ParseServerConnection(serverSetting(), &server);
    server.database = serverDatabase_;
    return tallydb::ServerConnectionString(server);
}
