// Rotaworks' dialog for the database connection setting.
#include "database/UnitDBLink.h"

#include "app/LangCaptions.h"
#include "app/OfficeGlobals.h"
#include "app/OfficeLang.h"

namespace rotaworks {

// Fits the shared connection dialog to the office program by giving it the program folder and by
// applying font, captions and translated texts, the first two again at each showing, before the
// base class handles the event.
TFrmDBLink::TFrmDBLink(const QString& connection, QWidget* parent)
    : platform::TDBLinkDialog(connection, ExeDir(), parent) {}

void TFrmDBLink::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    const QString section = QStringLiteral("FrmDBLink");
    ApplyWindowCaption(this, section);
    ApplyControlCaptions(this, section);
    platform::TDBLinkDialog::showEvent(event);
}

QString TFrmDBLink::LangText(const QString& key, const QString& builtIn) const {
    return GetLangText(objectName(), key, builtIn);
}

} // namespace rotaworks
