#pragma once

#include <QString>
#include <QStringList>

namespace polldesk {

// Fills the "%s" and "%d" of a language text with `args`, in order. Language texts are data: no
// other sequence has a meaning, and a missing argument leaves its place empty.
QString FormatLangText(const QString& text, const QStringList& args);

} // namespace polldesk
