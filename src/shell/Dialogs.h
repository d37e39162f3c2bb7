#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace lumetra {

// The small modal pieces the windows share.
namespace Dialogs {

// An alert with one "Fermer" button; the text is shown as given (plain text).
void alert(QWidget *parent, const QString &title, const QString &text);
// A question titled "Lumetra" with one action button and "Annuler"; true when the action was
// chosen. Return chooses the action, or "Annuler" when the action is destructive.
bool confirm(QWidget *parent, const QString &text, const QString &informativeText,
             const QString &action, bool destructive);
enum class SaveChoice { SaveAs, Discard, Cancel };
// The question before closing edits that are not in a file: "Enregistrer sous…",
// "Ne pas enregistrer" or "Annuler".
SaveChoice askToSave(QWidget *parent, const QString &text);
// The open panel for one importable file; none when cancelled.
std::optional<QString> chooseScenarioFile(QWidget *parent);
// The save panel for a JSON scenario file; the path ends in ".json".
std::optional<QString> chooseSaveFile(QWidget *parent, const QString &suggestedName);
// Asks for the save folder (which then becomes the save folder).
std::optional<QString> chooseSaveFolder(QWidget *parent);

} // namespace Dialogs

} // namespace lumetra
