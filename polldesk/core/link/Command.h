// One command exchange with its bus pause, status check and memo line of success or failure.
#pragma once

#include "app/CoreHost.h"
#include "link/Frame.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace polldesk {

// One exchange of a command operation: pause DelayTime on an RS-485 bus (link mode 2), build the
// request, send it and check that the terminal answered code + 0x80 with status 0.
// `reply` holds whatever reply the link accepted, also when the command failed.
bool ExchangeCommand(CoreHost& host, int64_t deviceId, uint8_t code, const QByteArray& data, Reply& reply);
// The same exchange for the replies whose status byte is not examined: a reply with code + 0x80
// is a success whatever its status.
bool ExchangeCommandByCode(CoreHost& host, int64_t deviceId, uint8_t code, const QByteArray& data,
                           Reply& reply);

// Appends "[yyyy-mm-dd hh:mm:ss]" + caption + the "Message" text of `key` to the memo.
void ReportCommand(CoreHost& host, const QString& caption, const QString& key, const QString& def);

// A single-exchange command that reports its outcome: the text of `okKey` on success (none when
// empty), of `failKey` on failure (none when empty).
struct CommandTexts {
    QString okKey;
    QString okDefault;
    QString failKey;
    QString failDefault;
};
bool RunCommand(CoreHost& host, const QString& caption, int64_t deviceId, uint8_t code, const QByteArray& data,
                const CommandTexts& texts, Reply* replyOut = nullptr);

} // namespace polldesk
