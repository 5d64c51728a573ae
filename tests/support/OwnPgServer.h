// A PostgreSQL server of one test's own, which the test may stop and start.
#pragma once

#include <QString>
#include <QTemporaryDir>

// A throw-away PostgreSQL server in a temporary folder, reachable only through a Unix socket there,
// as scripts/with-test-postgres.sh runs one; a test may stop and start it without disturbing the
// other tests' server. Removed with the object.
class OwnPgServer {
public:
    OwnPgServer();
    ~OwnPgServer();
    OwnPgServer(const OwnPgServer&) = delete;
    OwnPgServer& operator=(const OwnPgServer&) = delete;

    // Whether PostgreSQL's server programs are installed; without them no server starts.
    static bool Installed();
    // Creates and starts the server; false with the reason.
    bool Start(QString* error);
    // Stops it as an administrator would (every session is ended) or starts it again.
    bool Stop(QString* error);
    bool Restart(QString* error);
    // The connection setting of its database "postgres".
    QString Setting() const;

private:
    bool run(const QString& program, const QStringList& arguments, QString* error);

    QTemporaryDir dir_;
    bool created_ = false;
    bool running_ = false;
};
