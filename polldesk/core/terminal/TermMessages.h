// Reads, adds and deletes the short messages a terminal shows to its users.
#pragma once

#include "app/CoreHost.h"
#include "app/MemTables.h"
#include "link/Frame.h"

#include <QDate>
#include <QString>
#include <cstdint>

namespace polldesk {

// Short messages kept by a terminal: up to 50 numbered slots, each with a user id (0 for everyone),
// a first and a last day and a text of at most 48 bytes.
constexpr int kMessageSlots = 50;
constexpr int kMessageEntrySize = 11;
constexpr int kMessageTextSize = 48;
constexpr int kMessageIndexSize = kMessageSlots * kMessageEntrySize;
// The slot number of `DeleteMessage` that deletes every message.
constexpr int kAllMessages = 255;

// The message dialog `TFrmMessage` as `AddMessage` reads it.
struct TFrmMessageValues {
    QString E_Userid; // decimal user id, "0" for a public message
    QDate S_Date;     // first day the message is shown
    QDate E_Date;     // last day
    QString E_Text;
};

// Reads the slot index (0x58) and appends one `MemMessage` row per used slot to the data module's
// table. Memo line "Msg103" on failure, "Msg104" on success; the table is untouched on failure.
bool ReadMessageIndex(CoreHost& host, const QString& caption, int64_t deviceId);

// The rows of an index reply: one per slot whose user id is not FF FF FF FF FF. Only the slots the
// reply's data holds are read.
void ParseMessageIndex(const Reply& reply, MemTable<MemMessageRow>& table);

// Reads the text of one slot (0x56), decoded for the PC. On failure `text` keeps its value. No
// memo line.
bool ReadMessageText(CoreHost& host, int slot, int64_t deviceId, QString& text);

// Adds the dialog's message (0x57). Memo line "Msg140" on failure, "Msg141" on success. A user id
// that is not a number, or a day that is not a date, fails without a request.
bool AddMessage(CoreHost& host, const QString& caption, int64_t deviceId, const TFrmMessageValues& dialog);

// Deletes one slot, or every slot with `kAllMessages` (0x59). No memo line.
bool DeleteMessage(CoreHost& host, int slot, int64_t deviceId);

} // namespace polldesk
