// Fuzz target: the template-file reader and the scanner layer's unpacking of a template file. Any
// content may only be read within its bounds; a content that is accepted, written again, must be
// accepted with the same template.
#include "QltScanner.h"
#include "TemplateFile.h"

#include <cstdlib>

using namespace fingerprint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    FingerTemplate tmpl;
    tmpl.fill(0x5A);
    const bool ok = ParseTemplateFile(content, tmpl);
    Feature f1{}, f2{};
    if ((QltUnpackFeature(content, f1.data(), f2.data()) == 0) != ok) std::abort();
    if (!ok) return 0;
    if (!std::equal(tmpl.begin(), tmpl.begin() + kTemplateHalfSize, f1.begin())) std::abort();
    FingerTemplate again;
    const QByteArray rewritten = TemplateFileBytes(tmpl.data(), tmpl.data() + kTemplateHalfSize);
    if (!ParseTemplateFile(rewritten, again) || again != tmpl) std::abort();
    return 0;
}
