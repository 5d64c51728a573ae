/*
 * Returns the caller's default text, whatever section and key are.
 */
#include "LangText.h"

namespace polldesk {

QString GetLangText(const QString& section, const QString& key, const QString& def) {
    (void)section;
    (void)key;
    return def;
}

} // namespace polldesk
