// Loads Qt's own translations (standard buttons, file dialogs) for the language's code page.
#pragma once

namespace platform {

// Qt's own texts (the standard buttons of message boxes, the file dialogs) in the interface's
// language, chosen by the language's code page: 0 (the PC's, Chinese here) and 936 give simplified
// Chinese, 950 traditional Chinese, any other code page Qt's English. Replaces the translation an
// earlier call installed; a missing translation file leaves Qt's English.
void UseQtTexts(int codePage);

} // namespace platform
