// The extended parameter block: the K70 administrator password and the K7P management cards.
#pragma once

#include "app/CoreHost.h"

#include <QString>
#include <array>
#include <cstdint>

namespace polldesk {

// The extended parameter block (commands 0x1C read, 0x1D write): K70 terminals keep their
// administrator password in bytes 0-2, K7P terminals two management cards in bytes 0-3 and 4-7
// with a flag byte at 12.
constexpr int kExtBlockSize = 13;
using ExtParamBlock = std::array<uint8_t, kExtBlockSize>;

// K70: the password field, the rest FF.
ExtParamBlock ExtPasswordBlock(const QString& password);
// K7P: each card as 32-bit big-endian (FF FF FF FF when empty), bytes 8-11 FF; flag bit 0 when
// the first byte of card 1 is not 0, bit 1 likewise for card 2. False when a card is not a
// decimal number that fits 32 bits (nothing is then to be sent).
bool ExtCardsBlock(const QString& card1, const QString& card2, ExtParamBlock& block);
// A card field as decimal text (FF FF FF FF gives "4294967295").
QString ExtCardText(const uint8_t* field);

// The four exchanges, on the link the caller opened. Reads log `Msg165` when they fail; writes log
// `Msg171` on success and `Msg170` on failure. Every one needs code + 0x80 with status 0, and a
// read needs the data it takes.
bool GetExtPassword(CoreHost& host, const QString& caption, QString& password, int64_t deviceId);
bool SetExtPassword(CoreHost& host, const QString& caption, const QString& password, int64_t deviceId);
bool GetManagementCards(CoreHost& host, const QString& caption, QString& card1, QString& card2,
                        int64_t deviceId);
bool SetManagementCards(CoreHost& host, const QString& caption, const QString& card1, const QString& card2,
                        int64_t deviceId);

} // namespace polldesk
