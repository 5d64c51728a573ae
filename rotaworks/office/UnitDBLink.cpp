/*
 * Gives the shared connection dialog the program folder and, on each show, this program's font and
 * captions, set before the base class handles the event.
 */
#include "UnitDBLink.h"

#include "LangCaptions.h"
#include "OfficeGlobals.h"

namespace rotaworks {

TFrmDBLink::TFrmDBLink(const QString& connection, QWidget* parent)
    : platform::TDBLinkDialog(connection, ExeDir(), parent) {}

void TFrmDBLink::showEvent(QShowEvent* event) {
    ApplyFontSet(this);
    const QString section = QStringLiteral("FrmDBLink");
    ApplyWindowCaption(this, section);
    ApplyControlCaptions(this, section);
    platform::TDBLinkDialog::showEvent(event);
}

} // namespace rotaworks
