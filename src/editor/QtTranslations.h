#pragma once

#include <QString>

namespace lumetra::QtTranslations {

// Loads Qt's own texts (file dialogs, standard buttons, text-field menus) for the interface
// language, replacing those loaded before. English, or a language whose table is missing, keeps
// Qt's built-in English. Returns whether a table was loaded. Main thread.
bool install(const QString &language);

} // namespace lumetra::QtTranslations
