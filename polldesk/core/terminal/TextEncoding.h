// The one rule that converts terminal text fields between UTF-8, GBK, Big5 and the language's page.
#pragma once

#include "link/Frame.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace polldesk {

// A code page as the conversions read it: 0 stands for the PC's ANSI code page.
int EffectiveCodePage(int codePage);

// The same text in UTF-8 / in the code page. Each reads its input up to the first zero byte.
// A code page the platform does not know gives an empty result; so does malformed UTF-8.
// Characters the code page lacks become '?'.
QByteArray CodePageToUtf8(int codePage, const QByteArray& bytes);
QByteArray Utf8ToCodePage(int codePage, const QByteArray& utf8);

// How the text fields of the current terminal (`MachineInfo.Model`) travel, tested in this order:
// UTF-8 for a model with feature 7; GBK converted from and to Big5 on a PC whose ANSI code page is
// 950, unless the model has feature 8; otherwise the PC's own bytes.
enum class TerminalTextRule { Utf8, GbkBig5, Unchanged };
TerminalTextRule CurrentTerminalTextRule();

// Terminal field bytes (up to their first zero byte) -> the text for the PC.
QString DecodeTerminalText(const QByteArray& fieldBytes);
// A text of the PC -> the bytes for a terminal field, before they are cut to the field's width.
QByteArray EncodeTerminalText(const QString& text);

// The bytes of a fixed-width field up to its first zero byte, or all `width` bytes.
QByteArray ReadTextField(const uint8_t* field, int width);
// A text field of a reply at data byte `offset`: up to its first zero byte, at most `width` bytes
// and never past the data the reply carries (a shorter reply gives what it holds).
QByteArray ReplyTextField(const Reply& reply, int offset, int width);

// `EncodeTerminalText` cut to at most `width` bytes on a character boundary of the encoding the
// field travels in (a UTF-8 sequence, a double-byte pair), never inside a character.
QByteArray EncodeTerminalField(const QString& text, int width);

} // namespace polldesk
