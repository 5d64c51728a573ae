// The extended parameter block: the K70 administrator password and the K7P management cards.
#include "terminal/ExtParams.h"

#include "link/CommandRead.h"
#include "users/PasswordField.h"

#include <cstring>

namespace polldesk {

namespace {

// Builds, sends and reads the 13-byte extended block, in which the terminal family decides what
// the bytes mean. The block builders start from all FF and overwrite only their own fields, and
// the exchange functions turn the block into a command payload or its reply back into text.
// Password access goes through ReadCommand and RunCommand, whereas card access checks the reply
// code only and therefore reports its own result with the same message texts.
const QString kReadFailKey = QStringLiteral("Msg165");
const QString kReadFailText = QStringLiteral("获取终端型号失败");
const CommandTexts kWriteTexts{QStringLiteral("Msg171"), QStringLiteral("设置终端状态列表成功"),
                               QStringLiteral("Msg170"), QStringLiteral("设置终端状态列表失败")};

// Writes four big-endian bytes, so "305419896" (0x12345678) becomes 12 34 56 78. On text that is
// no decimal number or exceeds 4294967295 it returns false and leaves the field untouched.
bool cardField(const QString& text, uint8_t* field) {
    if (text.isEmpty()) {
        std::memset(field, 0xFF, 4);
        return true;
    }
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    if (!ok || value > 0xFFFFFFFFull) return false;
    for (int i = 0; i < 4; ++i)
        field[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    return true;
}

// The QByteArray constructor copies the bytes, so a temporary block may be passed in.
QByteArray bytesOf(const ExtParamBlock& block) {
    return QByteArray(reinterpret_cast<const char*>(block.data()), kExtBlockSize);
}

} // namespace

ExtParamBlock ExtPasswordBlock(const QString& password) {
    ExtParamBlock block;
    block.fill(0xFF);
    const auto field = EncodePasswordField(password);
    // Only the first three bytes are replaced; the other ten stay FF.
    std::memcpy(block.data(), field.data(), 3);
    return block;
}

bool ExtCardsBlock(const QString& card1, const QString& card2, ExtParamBlock& block) {
    // Work happens in a local copy, so the caller's block is unchanged if either card is rejected.
    ExtParamBlock b;
    b.fill(0xFF);
    if (!cardField(card1, b.data()) || !cardField(card2, b.data() + 4)) return false;
    b[12] = static_cast<uint8_t>((b[0] != 0 ? 1 : 0) | (b[4] != 0 ? 2 : 0));
    block = b;
    return true;
}

QString ExtCardText(const uint8_t* field) {
    // Each byte is widened to unsigned before shifting, so a first byte of 0x80 or more cannot
    // produce a negative number. The bytes 00 00 30 39 give "12345".
    const uint32_t value = (uint32_t(field[0]) << 24) | (uint32_t(field[1]) << 16) |
                           (uint32_t(field[2]) << 8) | uint32_t(field[3]);
    return QString::number(value);
}

bool GetExtPassword(CoreHost& host, const QString& caption, QString& password, int64_t deviceId) {
    Reply reply;
    if (!ReadCommand(host, caption, deviceId, Cmd::GetExtBlock, {}, 3, kReadFailKey, kReadFailText, reply))
        return false;
    password = DecodePasswordField(reply.data());
    return true;
}

bool SetExtPassword(CoreHost& host, const QString& caption, const QString& password, int64_t deviceId) {
    return RunCommand(host, caption, deviceId, Cmd::SetExtBlock, bytesOf(ExtPasswordBlock(password)),
                      kWriteTexts);
}

// K7P terminals: the reply code alone tells success, the status byte is not examined.
bool GetManagementCards(CoreHost& host, const QString& caption, QString& card1, QString& card2,
                        int64_t deviceId) {
    Reply reply;
    // Two cards of four bytes need eight bytes of data. The length is checked before either field
    // is read, so the output strings change together or not at all.
    if (!ExchangeCommandByCode(host, deviceId, Cmd::GetExtBlock, {}, reply) || reply.dataLength() < 8) {
        ReportCommand(host, caption, kReadFailKey, kReadFailText);
        return false;
    }
    card1 = ExtCardText(reply.data());
    card2 = ExtCardText(reply.data() + 4);
    return true;
}

bool SetManagementCards(CoreHost& host, const QString& caption, const QString& card1, const QString& card2,
                        int64_t deviceId) {
    ExtParamBlock block;
    // The block has no defined contents until this succeeds, so a bad card number is reported and
    // nothing goes to the terminal.
    if (!ExtCardsBlock(card1, card2, block)) {
        ReportCommand(host, caption, kWriteTexts.failKey, kWriteTexts.failDefault);
        return false;
    }
    Reply reply;
    const bool ok = ExchangeCommandByCode(host, deviceId, Cmd::SetExtBlock, bytesOf(block), reply);
    ReportCommand(host, caption, ok ? kWriteTexts.okKey : kWriteTexts.failKey,
                  ok ? kWriteTexts.okDefault : kWriteTexts.failDefault);
    return ok;
}

} // namespace polldesk
