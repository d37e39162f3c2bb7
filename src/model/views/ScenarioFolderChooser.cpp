/*
 * Prepares a directory-only file dialog, runs it modally and stores the confirmed folder before
 * returning it. makeDialog() builds the panel without showing it; choose() owns it until the
 * answer has been read. The folder stored by one call is where a later dialog opens.
 */
#include "model/views/ScenarioFolderChooser.h"

#include "model/L10n.h"
#include "model/ScenarioFolder.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioFolderChooser {

std::unique_ptr<QFileDialog> makeDialog(QWidget *parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, L10n::tr(u"Dossier des scénarios"_s));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setLabelText(QFileDialog::Accept, L10n::tr(u"Choisir"_s));
    const QString explanation =
        L10n::tr(u"Choisissez le dossier où vos scénarios seront enregistrés automatiquement."_s);
    // A row of its own: as the folder field's label it squeezed the field to nothing.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout())) {
        auto *label = new QLabel(explanation, dialog.get());
        label->setObjectName(u"folderExplanation"_s);
        label->setWordWrap(true);
        // rowCount() is read before the label goes in, so it names the first row below the
        // existing ones.
        grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    } else {
        // Without a grid there is no row to add, so the explanation replaces the title set above.
        dialog->setWindowTitle(explanation);
    }
    if (const auto folder = ScenarioFolder::current()) {
        dialog->setDirectory(*folder);
    } else {
        const QStringList documents =
            QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
        if (!documents.isEmpty())
            dialog->setDirectory(documents.first());
    }
    return dialog;
}

std::optional<QString> choose(QWidget *parent)
{
    const std::unique_ptr<QFileDialog> dialog = makeDialog(parent);
    // Both exits come before remember(), so cancelling leaves the stored folder untouched.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    const QString folder = dialog->selectedFiles().first();
    ScenarioFolder::remember(folder);
    return folder;
}

} // namespace lumetra::ScenarioFolderChooser
