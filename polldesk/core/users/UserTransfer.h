// What the user and template transfers share: id bytes, the user database and assigned users.
#pragma once

#include "app/CoreHost.h"
#include "link/Frame.h"

#include <QByteArray>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <cstdint>

namespace polldesk {

// What the user and template transfers share.

// One exchange whose reply the caller judges itself: the pause of an RS-485 bus (link mode 2), the
// request, and true when the link accepted a reply frame, whatever its code and status.
bool ExchangeAnyStatus(CoreHost& host, int64_t deviceId, uint8_t code, const QByteArray& data, Reply& reply);

// The user id as the 5 big-endian bytes of a request.
QByteArray UserIdBytes(uint64_t userId);

// The data module's connection.
QSqlDatabase UserDatabase();

// The user ids (decimal texts) that `UserPower` assigns to the terminal `clientNumber`. False with
// the database's message when the table cannot be read.
bool LoadAssignedUsers(const QString& clientNumber, QSet<QString>* userIds, QString* error);

// "[yyyy-mm-dd hh:mm:ss]" + caption + "人员资料数据库操作失败：" + the database's message: a database error
// ends the transfer that met it.
void ReportUserDatabaseError(CoreHost& host, const QString& caption, const QString& error);

// The bare line of a selected user whose id is no terminal user id: nothing is sent for it.
void ReportBadUserId(CoreHost& host, const QString& userId);

// The "Message" text of `key` with its "%d" filled by `number`.
QString MessageWithNumber(const QString& key, const QString& def, int number);

// The "Message" text of `key`.
QString MessageText(const QString& key, const QString& def);

} // namespace polldesk
