// Loads Qt's own translations (standard buttons, file dialogs) for the language's code page.
#include "QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace platform {

void UseQtTexts(int codePage) {
    static std::unique_ptr<QTranslator> installed;
    static const char* installedLocale = nullptr;
    const char* locale = codePage == 0 || codePage == 936 ? "zh_CN" : codePage == 950 ? "zh_TW" : nullptr;
    // Every language load calls this; the translation file is read again only when it changes.
    if (installed && locale == installedLocale) return;
    if (installed) QCoreApplication::removeTranslator(installed.get());
    installed.reset();
    installedLocale = nullptr;
    if (!locale || !QCoreApplication::instance()) return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + QLatin1String(locale),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    installedLocale = locale;
}

} // namespace platform
