// Fuzz target: the code-page conversions of terminal names and texts. Any bytes, taken as a
// terminal's name or text field in GBK or Big5, are converted between the two and decoded for the
// PC under every code-page rule; any text, encoded for a terminal, fills at most its field.
#include "GbkBig5.h"
#include "app/Globals.h"
#include "terminal/MachineInfo.h"
#include "terminal/TextEncoding.h"

#include <QCoreApplication>
#include <fuzzer/FuzzedDataProvider.h>

using namespace polldesk;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    new QCoreApplication(*argc, *argv);
    InitCodeTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    static const int kCodePages[] = {936, 950, 0, 65001, 1252};
    Settings.SystemCodePage = kCodePages[input.ConsumeIntegralInRange(0, 4)];
    // The model decides whether the terminal's texts travel as UTF-8, GBK/Big5 or unchanged.
    MachineInfo.Model = QString::fromLatin1(input.ConsumeBytesAsString(input.ConsumeIntegralInRange(0, 8)));
    const int width = input.ConsumeIntegralInRange(1, 64);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray bytes(rest.data(), qsizetype(rest.size()));

    const QByteArray big5 = GbkToBig5(bytes);
    const QByteArray gbk = Big5ToGbk(bytes);
    // One character in, at most one character out: two bytes for each two, one for each single.
    if (big5.size() > bytes.size() || gbk.size() > bytes.size()) std::abort();
    const QString decoded = DecodeTerminalText(bytes);
    CodePageToUtf8(Settings.SystemCodePage, bytes);

    QByteArray field(width, '\0');
    std::memcpy(field.data(), bytes.constData(), size_t(std::min<qsizetype>(width, bytes.size())));
    ReadTextField(reinterpret_cast<const uint8_t*>(field.constData()), width);
    if (EncodeTerminalField(decoded, width).size() > width) std::abort();
    EncodeTerminalText(QString::fromUtf8(bytes));
    return 0;
}
