// The language-text rules both programs share: line breaks in values and numbered placeholders.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The rules of language texts that both programs share. Where the programs differ (the file's name
// and code page, how it is read) each keeps its own lookup.

// A value read from a language file: every four-character sequence "\r\n" becomes a line break
// (CR LF), except at its very start, where it vanishes. A value that comes out empty gives `def`
// exactly as passed.
QString LangTextValue(const QString& value, const QString& def);

// What becomes of a "%s" or "%d" that has no argument left.
enum class UnfilledMark { Empty, Kept };

// Fills the "%s" and "%d" of a language text with `args` in order; "%%" is a percent sign. Language
// texts are data: no other sequence has a meaning, a text never reaches a printf-style formatter, and
// an argument is never read as a mark.
QString FillText(const QString& text, const QStringList& args, UnfilledMark unfilled = UnfilledMark::Empty);

} // namespace platform
