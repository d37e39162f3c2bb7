#include "model/views/ScenarioFolderChooser.h"

#include "model/L10n.h"
#include "model/ScenarioFolder.h"

#include <QFileDialog>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioFolderChooser {

std::optional<QString> choose(QWidget *parent)
{
    QFileDialog dialog(parent, L10n::tr(u"Dossier des scénarios"_s));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, L10n::tr(u"Choisir"_s));
    dialog.setLabelText(
        QFileDialog::LookIn,
        L10n::tr(u"Choisissez le dossier où vos scénarios seront enregistrés automatiquement."_s));
    if (const auto folder = ScenarioFolder::current()) {
        dialog.setDirectory(*folder);
    } else {
        const QStringList documents =
            QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
        if (!documents.isEmpty())
            dialog.setDirectory(documents.first());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString folder = dialog.selectedFiles().first();
    ScenarioFolder::remember(folder);
    return folder;
}

} // namespace lumetra::ScenarioFolderChooser
