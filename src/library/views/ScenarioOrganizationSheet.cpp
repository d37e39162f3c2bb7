/*
 * The sheet edits a working copy of one scenario's favourite mark, folder and tags: the
 * constructor reads it from the store, the widgets change the members, and save() writes the three
 * back together. Cancelling drops these edits, but a folder made through the folder editor goes
 * into the store at once and is not undone. refreshFolders() and refreshTags() redraw the folder
 * box and the chips from the members, so a change to m_folderID or m_tags made in code has to be
 * followed by the matching call. The store's archiveChanged signal also runs refreshFolders()
 * while the sheet is open.
 */
#include "library/views/ScenarioOrganizationSheet.h"

#include "library/OrganizationText.h"
#include "library/views/FolderEditorSheet.h"
#include "library/views/ScenarioTagChips.h"
#include "model/L10n.h"
#include "model/UserError.h"
#include "style/FA.h"
#include "style/StudioStyle.h"
#include "style/WindowAppearance.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <climits>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Suggestions past this number are only counted: 15 of them give 12 chips and "+3".
constexpr int kSuggestionLimit = 12;

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(StudioStyle::font(TextStyle::Subheadline, QFont::DemiBold));
    return label;
}

QIcon folderIcon(FolderColor color)
{
    return QIcon(QPixmap::fromImage(FA::render(u"folder"_s, 14, folderDisplayColor(color), 2)));
}

} // namespace

ScenarioOrganizationSheet::ScenarioOrganizationSheet(OrganizationStore &organization, Setup setup,
                                                     QWidget *parent)
    : QDialog(parent)
    , m_organization(organization)
    , m_setup(std::move(setup))
{
    setWindowTitle(L10n::tr(u"Classer"_s));
    setModal(true);
    // Copied into the members before the widgets are built, because the checkbox and the two
    // refresh calls below take their state from them.
    const ItemOrganization initial =
        m_organization.organization(m_setup.primaryKey, m_setup.fallbacks);
    m_isFavorite = initial.isFavorite;
    m_folderID = initial.folderID;
    m_tags = initial.tags;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 16);
    column->setSpacing(8);
    auto *title = new QLabel(L10n::tr(u"Classer"_s), this);
    title->setFont(StudioStyle::font(TextStyle::Title2, QFont::DemiBold));
    column->addWidget(title);
    auto *subtitle = new QLabel(m_setup.scenarioTitle, this);
    subtitle->setObjectName(u"scenarioTitle"_s);
    // Plain text shows a title such as "<b>A</b>" as typed instead of reading it as markup.
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setWordWrap(true);
    subtitle->setFont(StudioStyle::font(TextStyle::Callout));
    WindowAppearance::tint(subtitle, QPalette::WindowText, &StudioStyle::secondary);
    column->addWidget(subtitle);
    column->addSpacing(6);

    m_favorite = new QCheckBox(L10n::tr(u"Ajouter aux favoris"_s), this);
    m_favorite->setIcon(FA::icon(u"star"_s));
    m_favorite->setChecked(m_isFavorite);
    connect(m_favorite, &QCheckBox::toggled, this, [this](bool on) { m_isFavorite = on; });
    column->addWidget(m_favorite);
    column->addSpacing(6);

    column->addWidget(sectionTitle(L10n::tr(u"Dossier"_s), this));
    auto *folderRow = new QHBoxLayout();
    m_folder = new QComboBox(this);
    m_folder->setObjectName(u"folderChoice"_s);
    m_folder->setMinimumWidth(240);
    m_newFolder =
        new QPushButton(FA::icon(u"folder_plus"_s), L10n::tr(u"Nouveau dossier…"_s), this);
    // Return in a field of the sheet must not press a button beside it.
    m_newFolder->setAutoDefault(false);
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_newFolder);
    column->addLayout(folderRow);
    // activated is sent only when the user picks a row. clear() and setCurrentIndex() in
    // refreshFolders() do not send it, so rebuilding the box cannot overwrite m_folderID through
    // this handler.
    connect(m_folder, &QComboBox::activated, this, [this](int index) {
        const QString id = m_folder->itemData(index).toString();
        // The "Aucun dossier" row carries an empty id, which becomes "no folder" here.
        m_folderID = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    });
    connect(m_newFolder, &QPushButton::clicked, this, [this] {
        FolderEditorSheet *editor = makeFolderEditor();
        // open() returns at once, so nothing here can delete the editor afterwards. Without this
        // attribute each closed editor would stay alive as a child until the sheet itself is
        // destroyed.
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->open();
    });
    column->addSpacing(6);

    column->addWidget(sectionTitle(L10n::tr(u"Étiquettes"_s), this));
    // No limit here: a tag is removed by tapping its chip, so one hidden behind "+N" could not be
    // removed.
    m_tagChips = new ScenarioTagChips(
        {}, {}, INT_MAX, [this](const QString &tag) { removeTag(tag); }, this);
    m_tagChips->setChipToolTip(L10n::tr(u"Retirer cette étiquette"_s));
    m_tagChips->setRemovable(true);
    column->addWidget(m_tagChips);
    auto *tagRow = new QHBoxLayout();
    m_tagField = new QLineEdit(this);
    m_tagField->setObjectName(u"newTag"_s);
    m_tagField->setPlaceholderText(L10n::tr(u"Ajouter une étiquette"_s));
    auto *addTagButton = new QPushButton(L10n::tr(u"Ajouter"_s), this);
    addTagButton->setAutoDefault(false);
    tagRow->addWidget(m_tagField, 1);
    tagRow->addWidget(addTagButton);
    column->addLayout(tagRow);
    connect(m_tagField, &QLineEdit::returnPressed, this,
            &ScenarioOrganizationSheet::commitTagInput);
    connect(addTagButton, &QPushButton::clicked, this, &ScenarioOrganizationSheet::commitTagInput);
    m_suggestionTitle = new QLabel(L10n::tr(u"Suggestions"_s), this);
    m_suggestionTitle->setFont(StudioStyle::font(TextStyle::Caption));
    WindowAppearance::tint(m_suggestionTitle, QPalette::WindowText, &StudioStyle::secondary);
    column->addWidget(m_suggestionTitle);
    m_suggestionChips = new ScenarioTagChips(
        {}, {}, kSuggestionLimit, [this](const QString &tag) { addTag(tag); }, this);
    column->addWidget(m_suggestionChips);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setVisible(false);
    column->addWidget(m_errorLabel);
    column->addStretch(1);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *cancel = new QPushButton(L10n::tr(u"Annuler"_s), this);
    m_save = new QPushButton(L10n::tr(u"Enregistrer"_s), this);
    // Push buttons in a dialog are auto-default unless told otherwise. With that off for Save too,
    // Return in the tag field adds the tag and leaves the sheet open for the next one.
    m_save->setDefault(false);
    m_save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addSpacing(8);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ScenarioOrganizationSheet::save);

    connect(&m_organization, &OrganizationStore::archiveChanged, this,
            &ScenarioOrganizationSheet::refreshFolders);
    refreshFolders();
    refreshTags();
    setMinimumWidth(460);
}

// Rebuilds the box from the folders visible for the account and selects the row of m_folderID. Row
// 0 is "no folder" and also serves as the "not found" result, so it has to stay the first row.
void ScenarioOrganizationSheet::refreshFolders()
{
    m_folder->clear();
    m_folder->addItem(L10n::tr(u"Aucun dossier"_s), QString());
    int current = 0;
    for (const ScenarioOrgFolder &folder : m_organization.visibleFolders(m_setup.accountKey)) {
        m_folder->addItem(folderIcon(folder.color), folder.name, folder.id);
        // The row just added is the last one: with folders A, B and C and B chosen, the count is 3
        // after B is added, so current becomes 2.
        if (m_folderID == folder.id)
            current = m_folder->count() - 1;
    }
    // A folder that went away while the sheet was open leaves the item unfiled.
    if (current == 0)
        m_folderID.reset();
    m_folder->setCurrentIndex(current);
}

// The folder must already be visible in the store, since refreshFolders() resets an id it does not
// find in the list.
void ScenarioOrganizationSheet::setFolderID(const std::optional<QString> &folderID)
{
    m_folderID = folderID;
    refreshFolders();
}

// Suggestions are filtered by tagKey(), not by spelling, so one that differs from a present tag
// only in ways the key ignores is hidden too. The list is worked out afresh from
// m_setup.suggestedTags, so removing a tag brings its suggestion back.
void ScenarioOrganizationSheet::refreshTags()
{
    m_tagChips->setTags(m_tags);
    m_tagChips->setVisible(!m_tags.isEmpty());
    QSet<QString> present;
    for (const QString &tag : std::as_const(m_tags))
        present.insert(OrganizationText::tagKey(tag));
    QStringList suggestions;
    for (const QString &tag : std::as_const(m_setup.suggestedTags)) {
        if (!present.contains(OrganizationText::tagKey(tag)))
            suggestions.append(tag);
    }
    m_suggestionChips->setTags(suggestions);
    m_suggestionChips->setVisible(!suggestions.isEmpty());
    m_suggestionTitle->setVisible(!suggestions.isEmpty());
}

// The whole list goes through normalizedTags() with the new tag at its end. If the result equals
// the current list, the tag added nothing and the chips are left alone.
void ScenarioOrganizationSheet::addTag(const QString &tag)
{
    const QStringList tags = OrganizationText::normalizedTags(m_tags + QStringList{tag});
    if (tags == m_tags)
        return;
    m_tags = tags;
    refreshTags();
}

void ScenarioOrganizationSheet::removeTag(const QString &tag)
{
    // The key is computed before the list changes, so the argument may refer to an element of
    // m_tags. Each tag with that key goes, whatever its spelling.
    const QString key = OrganizationText::tagKey(tag);
    m_tags.removeIf([&](const QString &t) { return OrganizationText::tagKey(t) == key; });
    refreshTags();
}

// The field is emptied even when the text is blank and adds nothing. A second call then finds an
// empty field, so save() can call this after Return already has.
void ScenarioOrganizationSheet::commitTagInput()
{
    const QString typed = m_tagField->text();
    m_tagField->clear();
    if (!OrganizationText::collapsed(typed).isEmpty())
        addTag(typed);
}

FolderEditorSheet *ScenarioOrganizationSheet::makeFolderEditor()
{
    return new FolderEditorSheet(
        std::nullopt,
        [this](const QString &name, FolderColor color) {
            // The folder has to exist before setFolderID() runs, or the refresh there would reset
            // the choice to "no folder". The callback uses the sheet through this, which holds
            // because the editor is the sheet's child and is destroyed with it.
            const ScenarioOrgFolder folder =
                m_organization.createFolder(name, color, m_setup.accountKey, false);
            setFolderID(folder.id);
        },
        this);
}

void ScenarioOrganizationSheet::save()
{
    // A tag typed but not yet added is taken in first, so clicking Save straight after typing does
    // not lose it.
    commitTagInput();
    try {
        m_organization.setOrganization({m_folderID, m_isFavorite, m_tags}, m_setup.primaryKey,
                                       m_setup.fallbacks);
    } catch (const UserError &failure) {
        // On a UserError the sheet stays open with the message shown and the edits still in the
        // members, so the user can try again. accept() is reached only when the store took the
        // change.
        m_error = failure.message();
        m_errorLabel->setText(*m_error);
        m_errorLabel->setVisible(true);
        return;
    }
    accept();
}

} // namespace lumetra
