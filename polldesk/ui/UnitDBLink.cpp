#include "UnitDBLink.h"

#include "AppPath.h"
#include "LangForm.h"

namespace polldesk {

TFrmDBLink::TFrmDBLink(const QString& connection, QWidget* parent)
    : platform::TDBLinkDialog(connection, platform::AppPath(), parent) {}

void TFrmDBLink::showEvent(QShowEvent* event) {
    ApplyFormLanguage(this);
    platform::TDBLinkDialog::showEvent(event);
}

} // namespace polldesk
