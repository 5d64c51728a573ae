// termsim: a simulated attendance terminal for trying Polldesk without hardware.
#include "SimDevice.h"
#include "SimOpLog.h"
#include "link/Frame.h"
#include "terminal/ModelCaps.h"

#include "SimRecords.h"

#include "SimStore.h"
#include "SimTerminal.h"
#include "SimTransport.h"
#include "SimUsers.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>

#include <QImage>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
// Builds one simulated terminal from the command line, fills it with the requested data and serves
// it over TCP, a pseudo-terminal or an outgoing connection until a signal stops it. Data and
// handlers are set up first and the links are opened last, so a peer never meets a half-configured
// terminal. All chosen links share the same terminal and thus the same punches and users. Bad
// option values mostly end with exit code 2, and links that cannot be opened with 1. The main
// thread then only sleeps, watches the stop flag and reconnects if asked.
volatile std::sig_atomic_t g_stop = 0;
// Only sets the flag, since little else is allowed inside a signal handler; the loop at the end of
// main notices it within about 50 ms.
void onSignal(int) {
    g_stop = 1;
}

// A few compare photos to list and download: small grey JPEGs of users 1 and 2.
std::vector<termsim::SimPhoto> samplePhotos() {
    std::vector<termsim::SimPhoto> photos;
    const uint32_t times[] = {452'000'000, 452'003'600, 452'007'200};
    for (int i = 0; i < 3; ++i) {
        QImage image(120, 160, QImage::Format_Grayscale8);
        // The gradient is shifted by 60 grey levels per photo, so the three images differ.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.scanLine(y)[x] = static_cast<uchar>((x + y + 60 * i) & 0xFF);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        // The photos belong to users 1, 2 and 1, with times 3600 apart. The byte array is held by
        // value, so it stays valid after the buffer is gone.
        photos.push_back({static_cast<uint64_t>(1 + i % 2), times[i], buffer.data()});
    }
    return photos;
}
} // namespace

int main(int argc, char** argv) {
    // Must exist before the parser processes its arguments. Its event loop is never started; main
    // waits in a loop of its own.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("termsim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated attendance terminal speaking the terminal frame protocol.\n"
                       "Give at least one of --tcp, --pty or --connect."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("id"), QStringLiteral("Terminal id (default 1)."), QStringLiteral("N"),
                      QStringLiteral("1")});
    parser.addOption({QStringLiteral("tcp"),
                      QStringLiteral("Listen on TCP PORT (the PC connects: link mode 1)."),
                      QStringLiteral("PORT")});
    parser.addOption({QStringLiteral("bind"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
                      QStringLiteral("ADDR"), QStringLiteral("127.0.0.1")});
    parser.addOption(
        {QStringLiteral("pty"),
         QStringLiteral("Serve a pseudo-terminal and print its device (serial: link modes 0 and 2).")});
    parser.addOption({QStringLiteral("connect"),
                      QStringLiteral("Connect to the PC's server at HOST:PORT (link mode 4)."),
                      QStringLiteral("HOST:PORT")});
    parser.addOption({QStringLiteral("model"),
                      QStringLiteral("Answer as a terminal of model NAME (identity, parameters, network, "
                                     "schedules, messages, compare photos)."),
                      QStringLiteral("NAME")});
    parser.addOption(
        {QStringLiteral("reconnect"),
         QStringLiteral("With --connect: connect again every second while the connection is down.")});

    parser.addOption(
        {QStringLiteral("records"),
         QStringLiteral("Hold N new punches (users 1..2000, one every 7 s from 2014-01-02 07:00:00)."),
         QStringLiteral("N"), QStringLiteral("0")});
    parser.addOption(
        {QStringLiteral("old-time"), QStringLiteral("Keep punch times in the old time format.")});
    parser.addOption(
        {QStringLiteral("late-again"),
         QStringLiteral("Damage the first reply of record batch B (0 first) and answer its repeats "
                        "with a busy frame and the reply only MS, MS2, ... later."),
         QStringLiteral("B:MS[,MS2...]")});
    parser.addOption(
        {QStringLiteral("register-at"),
         QStringLiteral("With --late-again: the first late repeat also sends a registration frame "
                        "unasked MS after its request."),
         QStringLiteral("MS")});
    parser.addOption(
        {QStringLiteral("query-first"),
         QStringLiteral("With --late-again: a registration query that comes while a late reply is "
                        "still to come is answered first.")});
    parser.addOption(
        {QStringLiteral("no-busy"),
         QStringLiteral("With --late-again: the late repeats send no busy frame, only the reply.")});
    parser.addOption(
        {QStringLiteral("users"),
         QStringLiteral(
             "Keep N users (ids 1..N, fingers 1 and 2 enrolled) for the user and template commands."),
         QStringLiteral("N")});
    // Ends the program itself for --help and for unknown options, so the code below sees only
    // options declared above.
    parser.process(app);

    bool okId = false;
    // The flag is needed because toUInt returns 0 on failure, which would otherwise look like a
    // real id.
    const uint32_t id = parser.value(QStringLiteral("id")).toUInt(&okId);
    if (!okId) {
        std::fprintf(stderr, "termsim: --id wants a number\n");
        return 2;
    }
    // Declared before everything that refers to it, so it is destroyed last.
    termsim::Terminal terminal(id);
    termsim::SimRecords records(terminal);
    {
        // Text that is not a number gives 0, and with 0 or less the loop adds no punches.
        const int n = parser.value(QStringLiteral("records")).toInt();
        const bool oldTime = parser.isSet(QStringLiteral("old-time"));
        // UTC has no daylight saving changes, so every step is exactly 7 s on the clock as well.
        const QDateTime start(QDate(2014, 1, 2), QTime(7, 0), Qt::UTC); // wall-clock steps
        std::vector<termsim::SimRecord> punches;
        for (int i = 0; i < n; ++i) {
            // Punch 2 falls at 07:00:14. The long long factor keeps the product from overflowing
            // an int for large N.
            const QString moment = start.addSecs(7LL * i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const uint32_t time = oldTime ? termsim::OldFormatTime(moment) : termsim::NewFormatTime(moment);
            // User ids run from 1 to 2000 and start over: punch 2000 is user 1 again, at 10:53:20.
            punches.push_back({uint64_t(1 + i % 2000), time, 1, 0, 0});
        }
        records.add(punches);
    }
    if (parser.isSet(QStringLiteral("late-again"))) {
        // For 2:100,400 the batch is 2 and the delays are 100 and 400 ms. Anything but exactly one
        // colon is rejected.
        const QStringList parts = parser.value(QStringLiteral("late-again")).split(QLatin1Char(':'));
        bool ok = parts.size() == 2;
        const int batch = ok ? parts[0].toInt(&ok) : 0;
        termsim::BatchFault fault{.damaged = 1};
        // An empty item, as after a trailing comma, fails to convert and so rejects the whole
        // option. Once ok is false it stays false, even if later items are valid.
        for (const QString& ms : ok ? parts[1].split(QLatin1Char(',')) : QStringList()) {
            bool msOk = false;
            fault.lateAgainMs.push_back(ms.toInt(&msOk));
            ok = ok && msOk;
        }
        if (!ok) {
            std::fprintf(stderr, "termsim: --late-again wants B:MS[,MS2...]\n");
            return 2;
        }
        // This option and the two read below it are looked at only inside this block, so without
        // --late-again they have no effect.
        if (parser.isSet(QStringLiteral("register-at"))) {
            fault.registerAtMs = parser.value(QStringLiteral("register-at")).toInt(&ok);
            if (!ok || fault.registerAtMs < 0) {
                std::fprintf(stderr, "termsim: --register-at wants a number of milliseconds\n");
                return 2;
            }
        }
        fault.answerMeanwhile = parser.isSet(QStringLiteral("query-first"));
        fault.withoutBusy = parser.isSet(QStringLiteral("no-busy"));
        records.setBatchFault(batch, fault);
    }
    if (parser.isSet(QStringLiteral("model"))) {
        const QString model = parser.value(QStringLiteral("model"));
        // The model's basic answers come first; messages, photos and the operation log are added
        // only where ModelSupports reports the matching number for this model.
        termsim::InstallModel(terminal, model);
        if (polldesk::ModelSupports(model, 9))
            termsim::InstallMessageHandlers(terminal, std::make_shared<termsim::MessageState>());
        if (polldesk::ModelSupports(model, 6)) {
            auto photos = std::make_shared<termsim::PhotoState>();
            photos->photos = samplePhotos();
            termsim::InstallPhotoHandlers(terminal, photos);
        }
        if (polldesk::ModelSupports(model, 13)) {
            // A short operation log: the administrator, the link and an employee, a minute apart.
            auto log = std::make_shared<termsim::OpLogState>();
            // Uses the computer's local time and passes through text because NewFormatTime takes a
            // formatted moment.
            const uint32_t now = termsim::NewFormatTime(
                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            // Oldest entry first; the newest is one minute old at start and the times do not move
            // on afterwards.
            log->entries = {{0, now - 180, QByteArrayLiteral("Menu")},
                            {0xFFFFFFFFFEULL, now - 120, QByteArrayLiteral("Download records")},
                            {1, now - 60, QByteArrayLiteral("Enroll finger")}};
            termsim::InstallOpLogHandlers(terminal, log);
        }
    }
    // Lives at function level because the handlers keep pointing to the object. Without --users it
    // stays null and no user commands are installed; --users 0 installs them over an empty list.
    std::unique_ptr<termsim::SimUsers> users;
    if (parser.isSet(QStringLiteral("users"))) {
        bool ok = false;
        const int n = parser.value(QStringLiteral("users")).toInt(&ok);
        if (!ok || n < 0 || n > 10000) {
            std::fprintf(stderr, "termsim: --users wants a number from 0 to 10000\n");
            return 2;
        }
        users = std::make_unique<termsim::SimUsers>(terminal);
        for (int i = 1; i <= n; ++i) {
            termsim::SimUser u;
            u.id = static_cast<uint64_t>(i);
            u.name = QByteArrayLiteral("User") + QByteArray::number(i);
            // Each template is 338 copies of one byte, the low 8 bits of id plus finger: user 3
            // has 4 for finger 1 and 5 for finger 2. Neighbouring users share values, as user 2
            // has 4 for finger 2.
            for (int finger = 1; finger <= 2; ++finger)
                u.templates[finger] = QByteArray(338, char((i + finger) & 0xFF));
            users->add(u);
        }
        // The counters follow the users as they are uploaded and deleted, and the punches as they are read.
        terminal.setHandler(polldesk::Cmd::GetRecordCount, [&users, &records](termsim::Terminal&,
                                                                              const termsim::Request&) {
            int templates = 0, passwords = 0, cards = 0;
            // Works on a copy of the list, so the three user counters all describe the same
            // moment.
            const auto all = users->users();
            for (const termsim::SimUser& u : all) {
                templates += static_cast<int>(u.templates.size());
                // A first password byte of 0xFF, the default in SimUser, counts as no password.
                passwords += u.password[0] != 0xFF;
                cards += u.hasCard;
            }
            const int total = static_cast<int>(records.records().size());
            QByteArray d;
            // Six counters in fixed order, 3 bytes each with the high byte first; the last is the
            // punches not yet read. A count of 70000 is sent as 01 11 70.
            for (int v : {int(all.size()), templates, passwords, cards, total, total - records.readCount()})
                d.append(char((v >> 16) & 0xFF)).append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
            return termsim::Response::ok(d);
        });
    }
    // Declared after the terminal, records and users, so the links are destroyed before the data
    // their requests work on.
    std::unique_ptr<termsim::TcpServer> tcp;
    std::unique_ptr<termsim::PtyLink> pty;
    std::unique_ptr<termsim::ClientLink> client;

    if (parser.isSet(QStringLiteral("tcp"))) {
        bool ok = false;
        const int port = parser.value(QStringLiteral("tcp")).toInt(&ok);
        tcp = std::make_unique<termsim::TcpServer>(terminal);
        // The range tests come before start, so a port that does not fit in 16 bits is never cast
        // and opened.
        if (!ok || port < 0 || port > 65535 ||
            !tcp->start(static_cast<uint16_t>(port), parser.value(QStringLiteral("bind")))) {
            std::fprintf(stderr, "termsim: cannot listen on TCP port %s\n",
                         qPrintable(parser.value(QStringLiteral("tcp"))));
            return 1;
        }
        // Prints the port the server reports rather than the option's text, which matters for port
        // 0, where the system normally picks one.
        std::printf("tcp %u\n", tcp->port());
    }
    if (parser.isSet(QStringLiteral("pty"))) {
        pty = std::make_unique<termsim::PtyLink>(terminal);
        if (!pty->start()) {
            std::fprintf(stderr, "termsim: cannot open a pseudo-terminal\n");
            return 1;
        }
        // The device name is known only after start, and a client needs it to open the other end.
        std::printf("pty %s\n", qPrintable(pty->devicePath()));
    }
    if (parser.isSet(QStringLiteral("connect"))) {
        const QString target = parser.value(QStringLiteral("connect"));
        // Splitting at the last colon leaves colons in the host intact: ::1:5005 gives host ::1
        // and port 5005. A missing colon or an empty host leaves ok false, so no connection is
        // tried.
        const int colon = static_cast<int>(target.lastIndexOf(QLatin1Char(':')));
        bool ok = false;
        const int port = colon > 0 ? target.mid(colon + 1).toInt(&ok) : 0;
        client = std::make_unique<termsim::ClientLink>(terminal);
        if (!ok || !client->connectTo(target.left(colon), static_cast<uint16_t>(port))) {
            std::fprintf(stderr, "termsim: cannot connect to %s\n", qPrintable(target));
            return 1;
        }
        std::printf("connected %s\n", qPrintable(target));
    }
    if (!tcp && !pty && !client) {
        // Prints the help text and exits with code 2; it does not return.
        parser.showHelp(2);
    }
    // Output to a pipe is buffered, and a script waiting for the port or device name would
    // otherwise see nothing while the loop runs.
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    const bool reconnect = client && parser.isSet(QStringLiteral("reconnect"));
    // Milliseconds slept since the last attempt. It also grows while connected, so a link lost
    // after more than a second is retried at the next wake-up.
    int sinceTry = 0;
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sinceTry += 50;
        if (reconnect && !client->connected() && sinceTry >= 1000) {
            // Reset before the attempt, so a failed one also waits a full second, that is 20
            // sleeps, before the next.
            sinceTry = 0;
            if (client->reconnect()) {
                std::printf("reconnected\n");
                std::fflush(stdout);
            }
        }
    }
    // Returning normally after a signal lets the destructors close the links and release the
    // terminal.
    return 0;
}
