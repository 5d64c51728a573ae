// Converts text to and from Windows code pages through iconv, unmappable characters becoming '?'.
#include "TextCodec.h"

#include <atomic>
#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {
// Converts between Qt strings and code-page bytes with one iconv loop, used in a strict form that
// fails on bad input and a lenient one that puts in a replacement. UTF-16LE is the form on the Qt
// side in both directions. UTF-8 bypasses iconv in the two code-page functions, which fall back to
// Latin-1 when iconv does not know the code page. The current ANSI code page is an atomic that
// these conversions do not consult: callers pass the number themselves.
std::atomic<int> ansiCodePage{936};
} // namespace

int AnsiCodePage() {
    return ansiCodePage.load();
}

void SetAnsiCodePage(int codePage) {
    ansiCodePage.store(codePage);
}

QByteArray codePageName(int codePage) {
    switch (codePage) {
    case 65001:
        return "UTF-8";
    case 936:
        return "CP936";
    case 950:
        return "CP950";
    case 20127:
        return "ASCII";
    case 28591:
        return "ISO-8859-1";
    default:
        return "CP" + QByteArray::number(codePage);
    }
}

namespace {

// Runs iconv over the whole input. With `strict` an invalid sequence fails the conversion;
// otherwise an unconvertible input byte is replaced by `replacement` in the output.
bool convert(const QByteArray& input, const char* from, const char* to, bool strict, const QByteArray& replacement,
             QByteArray* output) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    QByteArray out;
    // A first guess with room to spare; the loop enlarges it when iconv reports E2BIG.
    out.resize(input.size() * 4 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char* dst = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    bool ok = true;
    while (inLeft > 0) {
        const size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
        // Success means the whole input was consumed; on an error iconv has moved the pointers
        // past what it did convert, so the next round goes on from there.
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            // Resizing may move the buffer, so the write position is kept as an offset and the
            // pointer rebuilt from it.
            const auto used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            outLeft = static_cast<size_t>(out.size() - used);
            continue;
        }
        if (strict) {
            ok = false;
            break;
        }
        // EILSEQ or EINVAL: skip one input unit (a byte, or a UTF-16 unit for encoding) and emit the replacement.
        const size_t step = (qstrcmp(from, "UTF-16LE") == 0) ? 2 : 1;
        // Never steps past the end. A lead byte cut off at the end of the input gives one
        // replacement; a surrogate pair with no form in the target is skipped as two units and
        // gives two.
        const size_t skip = std::min(step, inLeft);
        in += skip;
        inLeft -= skip;
        // The replacement is copied without iconv's own bounds check, so room for it is made
        // first.
        if (outLeft < static_cast<size_t>(replacement.size()) + 8) {
            const auto used = dst - out.data();
            out.resize(out.size() * 2 + 16);
            dst = out.data() + used;
            outLeft = static_cast<size_t>(out.size() - used);
        }
        memcpy(dst, replacement.constData(), replacement.size());
        dst += replacement.size();
        outLeft -= replacement.size();
    }
    iconv_close(cd);
    if (!ok)
        return false;
    out.resize(dst - out.data());
    *output = out;
    return true;
}

} // namespace

bool decodeStrict(const QByteArray& bytes, const char* encoding, QString* out) {
    QByteArray utf16;
    // On failure the caller's string is left as it was.
    if (!convert(bytes, encoding, "UTF-16LE", true, {}, &utf16))
        return false;
    *out = QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
    return true;
}

QString decodeCodePage(const QByteArray& bytes, int codePage) {
    if (codePage == 65001)
        return QString::fromUtf8(bytes);
    QByteArray utf16;
    const QByteArray name = codePageName(codePage);
    // U+003F '?' in UTF-16LE
    if (!convert(bytes, name.constData(), "UTF-16LE", false, QByteArray("?\0", 2), &utf16))
        return QString::fromLatin1(bytes);
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

QByteArray encodeCodePage(const QString& text, int codePage) {
    if (codePage == 65001)
        return text.toUtf8();
    // Two bytes per UTF-16 unit, without the terminating null.
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QByteArray out;
    const QByteArray name = codePageName(codePage);
    // The replacement is a single byte here, while decoding needs the two-byte UTF-16LE form.
    if (!convert(utf16, "UTF-16LE", name.constData(), false, "?", &out))
        return text.toLatin1();
    return out;
}

} // namespace platform
