/*
 * Adapts the platform's database link dialog to this program by passing it the application path,
 * translating the form before each show and looking up its texts under the form's object name.
 */
#include "UnitDBLink.h"

#include "AppPath.h"
#include "LangForm.h"
#include "LangText.h"

namespace polldesk {

TFrmDBLink::TFrmDBLink(const QString& connection, QWidget* parent)
    : platform::TDBLinkDialog(connection, platform::AppPath(), parent) {}

void TFrmDBLink::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    platform::TDBLinkDialog::showEvent(event);
}

QString TFrmDBLink::LangText(const QString& key, const QString& builtIn) const {
    return GetLangText(objectName(), key, builtIn);
}

} // namespace polldesk
