// Reads, adds and deletes the short messages a terminal shows to its users.
#include "terminal/TermMessages.h"

#include "app/LangText.h"
#include "app/UnitDM.h"
#include "link/Command.h"
#include "link/CommandRead.h"
#include "terminal/TextEncoding.h"

#include <algorithm>

namespace polldesk {

namespace {

// Exchanges message slots with a terminal and turns their bytes into table rows and back. An index
// entry is five bytes of user id and two three-byte days, and AddMessage builds the same eleven
// bytes in front of the text. ReadMessageIndex leaves the unpacking to ParseMessageIndex, while
// ReadMessageText fetches the text of one slot separately. Slot numbers, ids and days are checked
// before a command is sent. The value below is the id an unused slot carries.
constexpr uint64_t kEmptySlotId = 0xFFFFFFFFFFULL;

// High byte first: 00 00 00 01 02 gives 258. AddMessage writes the id in the same order.
uint64_t userIdAt(const uint8_t* p) {
    uint64_t id = 0;
    for (int i = 0; i < 5; ++i)
        id = (id << 8) | p[i];
    return id;
}

// "20" followed by the year byte, then month and day, each with at least two digits.
QString dayText(const uint8_t* p) {
    const auto two = [](uint8_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("20") + two(p[0]) + QLatin1Char('-') + two(p[1]) + QLatin1Char('-') + two(p[2]);
}

void putDay(QByteArray& data, const QDate& day) {
    // The century is dropped here and dayText puts "20" back: 2024 travels as 24.
    data += char(day.year() % 100);
    data += char(day.month());
    data += char(day.day());
}

// A user id as the terminal keeps it: decimal digits only, below the empty-slot marker.
bool parseUserId(const QString& text, uint64_t& id) {
    // The marker, 1099511627775, has thirteen digits; the limit also keeps toULongLong from
    // overflowing.
    if (text.isEmpty() || text.size() > 13) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    id = text.toULongLong();
    return id < kEmptySlotId;
}

// The slot travels as one byte, hence 0 to 255. The 255 must pass because DeleteMessage takes it
// as kAllMessages.
bool validSlot(int slot) {
    return slot >= 0 && slot <= 255;
}

} // namespace

bool ReadMessageIndex(CoreHost& host, const QString& caption, int64_t deviceId) {
    const QString failKey = QStringLiteral("Msg103");
    const QString failText = QStringLiteral("读取消息索引失败");
    // Tested before the request, since there would be no table to take the rows.
    if (!DM) {
        ReportCommand(host, caption, failKey, failText);
        return false;
    }
    Reply reply;
    if (!ReadCommand(host, caption, deviceId, Cmd::ReadMessageIndex, {}, kMessageIndexSize, failKey, failText,
                     reply))
        return false;
    ParseMessageIndex(reply, DM->MemMessage);
    ReportCommand(host, caption, QStringLiteral("Msg104"), QStringLiteral("读取消息索引完成"));
    return true;
}

void ParseMessageIndex(const Reply& reply, MemTable<MemMessageRow>& table) {
    // Only whole entries count: 25 bytes of data give two entries and the last three bytes are
    // ignored.
    const int used = std::min(kMessageSlots, reply.dataLength() / kMessageEntrySize);
    for (int slot = 0; slot < used; ++slot) {
        const uint8_t* entry = reply.data() + slot * kMessageEntrySize;
        const uint64_t id = userIdAt(entry);
        if (id == kEmptySlotId) continue;
        MemMessageRow row;
        row.Ucode = QString::number(id);
        // The slot number is kept, not the row number, because empty slots are skipped and the
        // read and delete commands address slots.
        row.Message_id = slot;
        row.Message_SDate = dayText(entry + 5);
        row.Message_EDate = dayText(entry + 8);
        row.Message_Flag = id != 0 ? GetLangText(QStringLiteral("Message"), QStringLiteral("Msg144"),
                                                 QStringLiteral("私人消息"))
                                   : GetLangText(QStringLiteral("Message"), QStringLiteral("Msg143"),
                                                 QStringLiteral("公共消息"));
        table.append(std::move(row));
    }
}

bool ReadMessageText(CoreHost& host, int slot, int64_t deviceId, QString& text) {
    if (!validSlot(slot)) return false;
    Reply reply;
    // A reply shorter than the entry fails; one of exactly eleven bytes succeeds with an empty
    // text.
    if (!ExchangeCommand(host, deviceId, Cmd::ReadMessageText, QByteArray(1, char(slot)), reply) ||
        reply.dataLength() < kMessageEntrySize)
        return false;
    // The text sits where the add command puts it, behind the entry.
    text = DecodeTerminalText(ReplyTextField(reply, kMessageEntrySize, kMessageTextSize));
    return true;
}

bool AddMessage(CoreHost& host, const QString& caption, int64_t deviceId, const TFrmMessageValues& dialog) {
    const CommandTexts texts{QStringLiteral("Msg141"), QStringLiteral("增加消息成功"),
                             QStringLiteral("Msg140"), QStringLiteral("增加消息失败")};
    uint64_t id = 0;
    if (!parseUserId(dialog.E_Userid, id) || !dialog.S_Date.isValid() || !dialog.E_Date.isValid()) {
        ReportCommand(host, caption, texts.failKey, texts.failDefault);
        return false;
    }
    QByteArray data;
    for (int shift = 32; shift >= 0; shift -= 8)
        data += char((id >> shift) & 0xFF);
    putDay(data, dialog.S_Date);
    putDay(data, dialog.E_Date);
    QByteArray text = EncodeTerminalField(dialog.E_Text, kMessageTextSize);
    // EncodeTerminalField returns at most 48 bytes, so the padding count cannot be negative and
    // the data comes to 5 + 3 + 3 + 48 = 59 bytes.
    text.append(kMessageTextSize - text.size(), '\0');
    data += text;
    return RunCommand(host, caption, deviceId, Cmd::AddMessage, data, texts);
}

bool DeleteMessage(CoreHost& host, int slot, int64_t deviceId) {
    if (!validSlot(slot)) return false;
    Reply reply;
    return ExchangeCommand(host, deviceId, Cmd::DeleteMessage, QByteArray(1, char(slot)), reply);
}

} // namespace polldesk
