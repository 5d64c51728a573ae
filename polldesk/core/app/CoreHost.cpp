// The main window as the widget-free core sees it: memo, terminal list items, progress and dialogs.
#include "app/CoreHost.h"

#include "Clock.h"
#include "Database.h"

#include <QCoreApplication>
#include <QTcpSocket>

namespace polldesk {

CoreHost::CoreHost() = default;
CoreHost::~CoreHost() = default;

void CoreHost::AppendInfo(const QString& line) {
    infoLines << line;
    while (infoLines.size() > kMemoLines)
        infoLines.removeFirst();
}

// A connection the server closed (it restarted) is opened again here, before the operation uses it.
QSqlDatabase CoreHost::Database() {
    return tallydb::LiveDatabase(databaseConnection);
}

bool CoreHost::AddMemRecord(const MemRecordRow& row) {
    MemRecord.append(row);
    return true;
}

bool CoreHost::IncreaseCounter(PunchCounter counter) {
    switch (counter) {
    case PunchCounter::In: ++countIn; break;
    case PunchCounter::Out: ++countOut; break;
    case PunchCounter::Other: ++countOther; break;
    }
    return true;
}

QTcpSocket& CoreHost::Client() {
    if (!client_)
        client_ = std::make_unique<QTcpSocket>();
    return *client_;
}

QString MemoTimeStamp() {
    return QLatin1Char('[') + platform::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(']');
}

void ProcessMessages() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace polldesk
