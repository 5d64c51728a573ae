// Translates a dialog when it is shown: its font, caption, named controls and grid columns.
#pragma once

class QWidget;

namespace polldesk {

// Gives a dialog the language's font and texts: its caption from "<Form>.Caption" and the caption
// of every named label, button, check box, radio button and group box, and of every named grid
// column, from "<name>.Caption" in the section named after the form. A missing key leaves the
// current text. Every dialog calls it when it is shown.
void ApplyFormLanguage(QWidget* form);

// The language's font on one window.
void ApplyLangFont(QWidget* window);

} // namespace polldesk
