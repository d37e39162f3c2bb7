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
enum class ChangedFileChoice { KeepMine, TakeFile, Later };
// The question when the window's file changed elsewhere in a way that does not merge: "Garder
// ma version", "Reprendre la version du fichier" (only for a file that can be read) or "Plus
// tard" (Escape).
ChangedFileChoice askAboutChangedFile(QWidget *parent, const QString &text,
                                      const QString &informativeText, bool fileReadable);
enum class RecoveryChoice { Reopen, Delete, Later };
// The question about the untitled work that an ended process left: "Rouvrir", "Supprimer" or
// "Plus tard" (Escape).
RecoveryChoice askAboutRecovery(QWidget *parent, const QString &text,
                                const QString &informativeText);
// The open panel for one importable file; none when cancelled.
std::optional<QString> chooseScenarioFile(QWidget *parent);
// The save panel for a JSON scenario file; the path ends in ".json".
std::optional<QString> chooseSaveFile(QWidget *parent, const QString &suggestedName);
// Asks for the save folder (which then becomes the save folder).
std::optional<QString> chooseSaveFolder(QWidget *parent);

} // namespace Dialogs

} // namespace lumetra
