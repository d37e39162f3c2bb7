/*
 * Swaps the application's Qt translator for one matching the requested language, with at most one
 * kept alive between calls.
 */
#include "editor/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

using namespace Qt::StringLiterals;

namespace lumetra::QtTranslations {

bool install(const QString &language)
{
    static std::unique_ptr<QTranslator> installed;
    // The previous table goes first, so English or a failed load leaves none of it installed.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (language == u"en"_s)
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(u"qtbase_"_s + language,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

} // namespace lumetra::QtTranslations
