// Translates a dialog when it is shown: its font, caption, named controls and grid columns.
#include "main/LangForm.h"

#include "app/LangText.h"
#include "main/LangWalk.h"

#include <QWidget>

namespace polldesk {

void ApplyLangFont(QWidget* window) {
    QFont font = window->font();
    font.setFamily(LangFont.FontName);
    if (LangFont.FontSize > 0) font.setPointSize(LangFont.FontSize);
    window->setFont(font);
}

void ApplyFormLanguage(QWidget* form) {
    ApplyLangFont(form);
    const QString section = form->objectName();
    form->setWindowTitle(GetLangText(section, section + QStringLiteral(".Caption"), form->windowTitle()));
    for (QObject* o : NamedComponents(form))
        if (!TranslateCaption(o, section)) TranslateColumns(o, section);
}

} // namespace polldesk
