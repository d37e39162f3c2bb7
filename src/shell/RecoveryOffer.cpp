/*
 * Collects orphaned recovery files, asks once about all of them, then applies that single answer
 * to each. The question is passed in as a callback, so offer() handles the files while ask() only
 * words the dialog. The files stay owned by the local list until one is handed to the controller.
 */
#include "shell/RecoveryOffer.h"

#include "editor/DocumentController.h"
#include "editor/RecoveryFile.h"
#include "model/L10n.h"
#include "model/Scenario.h"

using namespace Qt::StringLiterals;

namespace lumetra {

void RecoveryOffer::offer(DocumentController &controller, const Ask &ask)
{
    std::vector<std::unique_ptr<RecoveryFile>> found = RecoveryFile::orphans();
    if (found.empty() || !ask)
        return;
    QStringList titles;
    for (const std::unique_ptr<RecoveryFile> &file : found) {
        QString title;
        try {
            // A file that cannot be read or decoded with a UserError is still listed, under the
            // same fallback title as a blank name, so the count matches the files acted upon.
            title = Scenario::decode(file->read()).name().trimmed();
        } catch (const UserError &) {
        }
        titles.append(title.isEmpty() ? L10n::tr(u"Sans titre"_s) : title);
    }
    switch (ask(titles)) {
    case Dialogs::RecoveryChoice::Reopen:
        for (std::unique_ptr<RecoveryFile> &file : found) {
            try {
                // Ownership moves to the controller. The try sits inside the loop so that one
                // failure is reported and the remaining files are still opened.
                controller.openRecovered(std::move(file));
            } catch (const UserError &error) {
                Dialogs::alert(nullptr, L10n::tr(u"Impossible d’ouvrir le scénario"_s),
                               error.message());
            }
        }
        break;
    case Dialogs::RecoveryChoice::Delete:
        for (const std::unique_ptr<RecoveryFile> &file : found)
            file->remove();
        break;
    // Removes nothing.
    case Dialogs::RecoveryChoice::Later:
        break;
    }
}

Dialogs::RecoveryChoice RecoveryOffer::ask(const QStringList &titles)
{
    const qint64 count = titles.size();
    QStringList quoted;
    // Two titles A and B end up as « A », « B » in the message.
    for (const QString &title : titles)
        quoted.append(L10n::fmt(u"« %@ »"_s, title));
    return Dialogs::askAboutRecovery(
        nullptr,
        L10n::fmt(L10n::plural(count, u"Rouvrir le scénario non enregistré ?"_s,
                               u"Rouvrir les %lld scénarios non enregistrés ?"_s),
                  count),
        L10n::fmt(L10n::plural(count, u"Lumetra s’est arrêté avant son enregistrement : %@."_s,
                               u"Lumetra s’est arrêté avant leur enregistrement : %@."_s),
                  quoted.join(u", "_s)));
}

} // namespace lumetra
