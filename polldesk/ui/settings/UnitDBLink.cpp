// Polldesk's dialog for the database connection setting, with its language texts.
#include "settings/UnitDBLink.h"

#include "AppPath.h"
#include "app/LangText.h"
#include "main/LangForm.h"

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
