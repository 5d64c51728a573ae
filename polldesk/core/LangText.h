#pragma once

#include <QString>

namespace polldesk {

// The text of `key` in `section` of the current language file, or `def` when there is none.
QString GetLangText(const QString& section, const QString& key, const QString& def);

} // namespace polldesk
