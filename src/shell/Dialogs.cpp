/*
 * Runs the modal questions and file panels of the windows and turns each answer into a plain
 * value: a bool, an enum or an optional path. The message boxes take their texts through
 * PlainMessageBox, and the calls block until the user answers. Dismissing a question gives its
 * harmless answer, such as Cancel or Later, and a cancelled file panel gives no path. Questions
 * whose buttons vary or number three mostly go through ask(), which reports the clicked button by
 * its position.
 */
#include "shell/Dialogs.h"

#include "editor/ScenarioFiles.h"
#include "model/L10n.h"
#include "model/views/ScenarioFolderChooser.h"
#include "style/PlainMessageBox.h"
#include "style/StudioStyle.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// One button for ask(). Its position in the list identifies the answer, since two buttons may have
// the same role.
struct Choice
{
    QString text;
    QMessageBox::ButtonRole role;
};

// A question titled "Lumetra": the index of the button clicked; Escape takes the one with the
// reject role.
qsizetype ask(QWidget *parent, const QString &text, const QString &informativeText,
              const QList<Choice> &choices)
{
    QMessageBox box(parent);
    box.setWindowTitle(u"Lumetra"_s);
    PlainMessageBox::setTexts(box, text, informativeText);
    QList<QPushButton *> buttons;
    for (const Choice &choice : choices)
        buttons.append(box.addButton(choice.text, choice.role));
    // The first choice is the one Return takes, so callers put the preferred answer first; the
    // list must not be empty.
    box.setDefaultButton(buttons.first());
    box.exec();
    // The result is -1 if the clicked button is not one of those added, so callers need a fallback
    // for values they do not expect.
    return buttons.indexOf(box.clickedButton());
}

} // namespace

void Dialogs::alert(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    // The title also appears as the main text inside the box, with the details below it.
    PlainMessageBox::setTexts(box, title, text);
    box.setIcon(QMessageBox::Warning);
    box.addButton(L10n::tr(u"Fermer"_s), QMessageBox::AcceptRole);
    box.exec();
}

bool Dialogs::confirm(QWidget *parent, const QString &text, const QString &informativeText,
                      const QString &action, bool destructive)
{
    QMessageBox box(parent);
    box.setWindowTitle(u"Lumetra"_s);
    PlainMessageBox::setTexts(box, text, informativeText);
    // The role tells the platform's style how to place and present the button; the result depends
    // only on which button was clicked.
    QPushButton *chosen =
        box.addButton(action, destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(L10n::tr(u"Annuler"_s), QMessageBox::RejectRole);
    // Return must never take the destructive choice.
    box.setDefaultButton(destructive ? cancel : chosen);
    // Escape and closing the box count as "Annuler", so the function returns false.
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == chosen;
}

Dialogs::SaveChoice Dialogs::askToSave(QWidget *parent, const QString &text)
{
    QMessageBox box(parent);
    box.setWindowTitle(u"Lumetra"_s);
    PlainMessageBox::setTexts(box, text);
    QPushButton *save = box.addButton(L10n::tr(u"Enregistrer sous…"_s), QMessageBox::AcceptRole);
    QPushButton *discard =
        box.addButton(L10n::tr(u"Ne pas enregistrer"_s), QMessageBox::DestructiveRole);
    // As the only button with the reject role, this is the one Qt uses for Escape and for closing
    // the box.
    box.addButton(L10n::tr(u"Annuler"_s), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == save)
        return SaveChoice::SaveAs;
    // Discard needs an explicit click; whatever is neither of the two named buttons counts as
    // Cancel, so edits are not dropped by accident.
    return box.clickedButton() == discard ? SaveChoice::Discard : SaveChoice::Cancel;
}

Dialogs::ChangedFileChoice Dialogs::askAboutChangedFile(QWidget *parent, const QString &text,
                                                        const QString &informativeText,
                                                        bool fileReadable)
{
    QList<Choice> choices{{L10n::tr(u"Garder ma version"_s), QMessageBox::AcceptRole}};
    // Left out for an unreadable file, which moves "Plus tard" from position 2 to position 1.
    if (fileReadable)
        choices.append({L10n::tr(u"Reprendre la version du fichier"_s), QMessageBox::AcceptRole});
    choices.append({L10n::tr(u"Plus tard"_s), QMessageBox::RejectRole});
    const qsizetype chosen = ask(parent, text, informativeText, choices);
    if (chosen == 0)
        return ChangedFileChoice::KeepMine;
    // Position 1 means the file's version only when that button was added. With an unreadable
    // file, 1 is "Plus tard" and gives Later, as do 2 and -1.
    return fileReadable && chosen == 1 ? ChangedFileChoice::TakeFile : ChangedFileChoice::Later;
}

Dialogs::RecoveryChoice Dialogs::askAboutRecovery(QWidget *parent, const QString &text,
                                                  const QString &informativeText)
{
    switch (ask(parent, text, informativeText,
                {{L10n::tr(u"Rouvrir"_s), QMessageBox::AcceptRole},
                 {L10n::tr(u"Supprimer"_s), QMessageBox::DestructiveRole},
                 {L10n::tr(u"Plus tard"_s), QMessageBox::RejectRole}})) {
    case 0:
        return RecoveryChoice::Reopen;
    case 1:
        return RecoveryChoice::Delete;
    // Covers position 2, "Plus tard", and -1, so the recovered work is deleted only on an explicit
    // click.
    default:
        return RecoveryChoice::Later;
    }
}

std::optional<QString> Dialogs::chooseScenarioFile(QWidget *parent)
{
    // Builds a single filter from the extensions: with "json" and "txt" the patterns would read
    // "(*.json *.txt)", separated by spaces as Qt expects.
    QStringList patterns;
    for (const QString &extension : ScenarioFiles::extensions())
        patterns.append(u"*."_s + extension);
    const QString filter = L10n::tr(u"Scénarios"_s) + u" ("_s + patterns.join(u' ') + u')';
    const QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> Dialogs::chooseSaveFile(QWidget *parent, const QString &suggestedName)
{
    // The panel opens in the documents folder with the name filled in: "Cours" is proposed as
    // "Cours.json".
    const QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                          u'/' + suggestedName + u".json"_s;
    QString path = QFileDialog::getSaveFileName(parent, L10n::tr(u"Enregistrer sous"_s), start,
                                                u"JSON (*.json)"_s);
    if (path.isEmpty())
        return std::nullopt;
    // The user can type any name, so the extension is completed here: "plan" becomes "plan.json"
    // and "plan.txt" becomes "plan.txt.json", while "plan.JSON" is kept.
    if (!path.endsWith(u".json"_s, Qt::CaseInsensitive))
        path += u".json"_s;
    return path;
}

std::optional<QString> Dialogs::chooseSaveFolder(QWidget *parent)
{
    return ScenarioFolderChooser::choose(parent);
}

} // namespace lumetra
