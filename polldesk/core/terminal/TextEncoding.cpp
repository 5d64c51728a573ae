// The one rule that converts terminal text fields between UTF-8, GBK, Big5 and the language's page.
#include "terminal/TextEncoding.h"

#include <algorithm>

#include "GbkBig5.h"
#include "TextCodec.h"
#include "app/Globals.h"
#include "app/LangText.h"
#include "terminal/MachineInfo.h"
#include "terminal/ModelCaps.h"

namespace polldesk {

namespace {

// Converts text between a terminal's field bytes and the PC's strings by one rule, chosen from the
// current terminal's model and the system code page. Both directions ask CurrentTerminalTextRule
// at each call, so they follow MachineInfo and Settings as they stand then. A zero byte ends a
// text, which is why inputs and results are cut at it. For sending, EncodeTerminalField encodes
// and then cuts to the width; for receiving, ReplyTextField takes the field out and
// DecodeTerminalText converts it.
QByteArray upToZero(const QByteArray& bytes) {
    const auto zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

bool knownCodePage(int codePage) {
    if (codePage == 65001) return true;
    QString unused;
    // An empty input converts exactly when the platform has the encoding.
    return platform::decodeStrict(QByteArray(), platform::codePageName(codePage).constData(), &unused);
}

bool isDoubleByteCodePage(int codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// The longest prefix of at most `width` bytes that ends on a character boundary.
QByteArray cutUtf8(const QByteArray& bytes, int width) {
    if (bytes.size() <= width) return bytes;
    int cut = width;
    // Steps back over continuation bytes (10xxxxxx) to the start of the character that does not
    // fit. Two three-byte characters with width 4: byte 4 is a continuation, byte 3 starts the
    // second character, so three bytes remain.
    while (cut > 0 && (static_cast<uint8_t>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return bytes.left(cut);
}

QByteArray cutDoubleByte(const QByteArray& bytes, int width) {
    int pos = 0;
    // Walks from the start, because a trail byte can look like a lead byte or ASCII and a pair
    // cannot be recognised backwards. Two pairs with width 3: the second would end at 4, so two
    // bytes remain.
    while (pos < bytes.size()) {
        const int len = static_cast<uint8_t>(bytes[pos]) >= 0x80 ? 2 : 1;
        if (pos + len > width) break;
        pos += len;
    }
    return bytes.left(pos);
}

} // namespace

int EffectiveCodePage(int codePage) {
    return codePage == 0 ? Settings.SystemCodePage : codePage;
}

QByteArray CodePageToUtf8(int codePage, const QByteArray& bytes) {
    const int cp = EffectiveCodePage(codePage);
    if (!knownCodePage(cp)) return {};
    return upToZero(platform::decodeCodePage(upToZero(bytes), cp).toUtf8());
}

QByteArray Utf8ToCodePage(int codePage, const QByteArray& utf8) {
    const int cp = EffectiveCodePage(codePage);
    if (!knownCodePage(cp)) return {};
    QString text;
    // Strict decoding: one malformed sequence empties the whole result.
    if (!platform::decodeStrict(upToZero(utf8), "UTF-8", &text)) return {};
    return upToZero(platform::encodeCodePage(text, cp));
}

TerminalTextRule CurrentTerminalTextRule() {
    if (ModelSupports(MachineInfo.Model, 7)) return TerminalTextRule::Utf8;
    if (Settings.SystemCodePage == 950 && !ModelSupports(MachineInfo.Model, 8))
        return TerminalTextRule::GbkBig5;
    return TerminalTextRule::Unchanged;
}

QString DecodeTerminalText(const QByteArray& fieldBytes) {
    const QByteArray bytes = upToZero(fieldBytes);
    switch (CurrentTerminalTextRule()) {
    case TerminalTextRule::Utf8:
        // The text passes through the language's code page, so a character that page lacks arrives
        // as '?' although a QString could hold it.
        return platform::decodeCodePage(Utf8ToCodePage(PageCode, bytes), EffectiveCodePage(PageCode));
    case TerminalTextRule::GbkBig5:
        // This rule is chosen only when the system code page is 950, so the Big5 bytes match the
        // page they are decoded with.
        return platform::decodeCodePage(GbkToBig5(bytes), Settings.SystemCodePage);
    case TerminalTextRule::Unchanged:
        break;
    }
    return platform::decodeCodePage(bytes, Settings.SystemCodePage);
}

QByteArray EncodeTerminalText(const QString& text) {
    switch (CurrentTerminalTextRule()) {
    case TerminalTextRule::Utf8:
        return CodePageToUtf8(PageCode, platform::encodeCodePage(text, EffectiveCodePage(PageCode)));
    case TerminalTextRule::GbkBig5:
        return Big5ToGbk(upToZero(platform::encodeCodePage(text, Settings.SystemCodePage)));
    case TerminalTextRule::Unchanged:
        break;
    }
    return upToZero(platform::encodeCodePage(text, Settings.SystemCodePage));
}

QByteArray ReadTextField(const uint8_t* field, int width) {
    int n = 0;
    while (n < width && field[n] != 0)
        ++n;
    return QByteArray(reinterpret_cast<const char*>(field), n);
}

QByteArray ReplyTextField(const Reply& reply, int offset, int width) {
    // The bytes left behind `offset`: with 30 data bytes, offset 11 and width 48, at most 19 are
    // read. An offset at or past the end gives an empty field.
    const int held = std::min(reply.dataLength(), kMaxReplyData) - offset;
    return held > 0 ? ReadTextField(reply.data() + offset, std::min(width, held)) : QByteArray();
}

QByteArray EncodeTerminalField(const QString& text, int width) {
    const QByteArray bytes = EncodeTerminalText(text);
    switch (CurrentTerminalTextRule()) {
    case TerminalTextRule::Utf8:
        return cutUtf8(bytes, width);
    case TerminalTextRule::GbkBig5:
        return cutDoubleByte(bytes, width);
    case TerminalTextRule::Unchanged:
        break;
    }
    // Unchanged bytes are in the system code page, so that page decides how to cut; in a
    // single-byte page every position is a character boundary.
    if (Settings.SystemCodePage == 65001) return cutUtf8(bytes, width);
    if (isDoubleByteCodePage(Settings.SystemCodePage)) return cutDoubleByte(bytes, width);
    return bytes.left(width);
}

} // namespace polldesk
