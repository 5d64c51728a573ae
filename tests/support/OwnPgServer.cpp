// A PostgreSQL server of one test's own, which the test may stop and start.
#include "OwnPgServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <unistd.h>

namespace {

// The folder of the newest installed server's programs; empty when there is none.
QString serverPrograms() {
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers: as texts, "9" would sort after "16" and pass for the newest.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    // Goes on to the next older version when a folder has no initdb.
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable()) return bin;
    }
    return {};
}

} // namespace

OwnPgServer::OwnPgServer() = default;

OwnPgServer::~OwnPgServer() {
    // The server must be down before dir_, destroyed after this body, deletes the files under it.
    // An immediate stop skips the orderly shutdown, as the data is thrown away anyway.
    if (running_)
        run(serverPrograms() + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
            nullptr);
}

bool OwnPgServer::Installed() {
    return !serverPrograms().isEmpty();
}

// Runs a server program, as the `postgres` user when the test runs as root (the server refuses root).
bool OwnPgServer::run(const QString& program, const QStringList& arguments, QString* error) {
    QProcess p;
    if (::geteuid() == 0) {
        p.setProgram(QStringLiteral("runuser"));
        // The "--" ends runuser's own options, so that a "-D" after it reaches the server program.
        p.setArguments(
            QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} +
            arguments);
    } else {
        p.setProgram(program);
        p.setArguments(arguments);
    }
    // Puts what the program writes to stderr into the text that readAll gives for `error`.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    // A program that cannot be started, takes over a minute, crashes or returns another code than
    // 0 counts as failed.
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
    if (error) *error = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
    return false;
}

bool OwnPgServer::Start(QString* error) {
    const QString bin = serverPrograms();
    if (bin.isEmpty() || !dir_.isValid()) {
        if (error) *error = QStringLiteral("no PostgreSQL server installed");
        return false;
    }
    // The data folder is made once, and created_ is set only after initdb succeeded: a later Start
    // finds the same databases, and a failed one tries initdb again.
    if (!created_) {
        // As root, initdb runs as `postgres`, which could not write into a temporary folder that
        // belongs to root.
        if (::geteuid() == 0 &&
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:"), dir_.path()}) != 0) {
            if (error) *error = QStringLiteral("cannot give the server folder to postgres");
            return false;
        }
        if (!run(bin + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-U"),
                  QStringLiteral("postgres"), QStringLiteral("-A"), QStringLiteral("trust"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")},
                 error))
            return false;
        created_ = true;
    }
    // The empty listen_addresses turns TCP off and -k puts the socket into dir_, where Setting()
    // points. With -w, pg_ctl returns only once the server is up or has failed.
    running_ = run(bin + QStringLiteral("/pg_ctl"),
                   {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-l"),
                    dir_.filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("-o"),
                    QStringLiteral("-c listen_addresses='' -k %1 -c fsync=off -c synchronous_commit=off")
                        .arg(dir_.path()),
                    QStringLiteral("start")},
                   error);
    return running_;
}

bool OwnPgServer::Stop(QString* error) {
    if (!running_) return true;
    // A failed stop leaves running_ true, so the destructor tries again.
    running_ = !run(serverPrograms() + QStringLiteral("/pg_ctl"),
                    {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                     QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
                    error);
    return !running_;
}

bool OwnPgServer::Restart(QString* error) {
    // A server that is not running counts as stopped, so this then simply starts it; after a
    // failed stop, Start is not called.
    return Stop(error) && Start(error);
}

QString OwnPgServer::Setting() const {
    // PostgreSQL's client library takes a host that begins with a slash as the folder of a Unix
    // socket; the port is part of the socket file's name there.
    return QStringLiteral("Provider=PostgreSQL;Host=%1;Port=5432;Database=postgres;User ID=postgres")
        .arg(dir_.path());
}
