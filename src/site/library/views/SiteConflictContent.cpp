/*
 * Shows a record in conflict and lets the user keep both versions. SiteConflictView, the dialog,
 * follows the workspace's records and hosts a SiteConflictContent while its record has a remote
 * conflict; the content works on the copy of the record it was built with. Its keepBoth() calls
 * the workspace, and the resulting change of records can reach the dialog's refresh() before that
 * call returns; the callback then accepts the dialog. A UserError stays on the sheet as red text.
 */
#include "site/library/views/SiteConflictContent.h"

#include "model/L10n.h"
#include "model/UserError.h"
#include "site/library/SiteConflictText.h"
#include "site/library/views/SheetRows.h"
#include "site/sync/SiteSyncWorkspace.h"
#include "style/StudioStyle.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

SiteConflictContent::SiteConflictContent(SiteSyncRecord record, SiteSyncWorkspace &workspace,
                                         OnKept onKept, QWidget *parent)
    : QWidget(parent)
    , m_record(std::move(record))
    , m_workspace(&workspace)
    , m_onKept(std::move(onKept))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(secondaryLabel(
        L10n::fmt(u"Le scénario a changé sur %@ et sur le site. Conservez les deux versions pour "
                  u"poursuivre votre travail."_s,
                  L10n::pick(u"cet ordinateur"_s, u"this computer"_s)),
        TextStyle::Body, this));

    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(u"conflictVersionsToggle"_s);
    m_toggle->setText(L10n::tr(u"Examiner les versions"_s));
    m_toggle->setCheckable(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setArrowType(Qt::RightArrow);
    m_toggle->setAutoRaise(true);
    column->addWidget(m_toggle);
    connect(m_toggle, &QToolButton::toggled, this, &SiteConflictContent::showVersions);

    auto *keep = new QPushButton(L10n::tr(u"Conserver les deux versions"_s), this);
    keep->setObjectName(u"conflictKeepBoth"_s);
    keep->setDefault(true);
    column->addWidget(keep, 0, Qt::AlignLeft);
    connect(keep, &QPushButton::clicked, this, &SiteConflictContent::keepBoth);

    QLabel *note = secondaryLabel(
        L10n::tr(u"Votre version devient une copie indépendante sur cet ordinateur, en attente de "
                 u"synchronisation."_s),
        TextStyle::Caption, this);
    column->addWidget(note);

    m_error = SheetRows::errorText(this);
    m_error->setObjectName(u"conflictError"_s);
    column->addWidget(m_error);
}

void SiteConflictContent::showVersions(bool shown)
{
    m_toggle->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
    // Unchecking the toggle destroys the panel, which also takes it out of the layout. The next
    // opening builds it anew, so the versions are compared only on demand.
    if (!shown) {
        delete m_versions;
        m_versions = nullptr;
        return;
    }
    if (m_versions)
        return;
    m_versions = new QWidget(this);
    m_versions->setObjectName(u"conflictVersions"_s);
    auto *row = new QHBoxLayout(m_versions);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(16);
    // Without a remote conflict the local version is compared with an empty Scenario, and the
    // site's column is left out.
    const Scenario site = m_record.remoteConflict ? m_record.remoteConflict->document : Scenario();
    row->addWidget(version(L10n::fmt(u"Version %@"_s,
                                     L10n::pick(u"de cet ordinateur"_s, u"on this computer"_s)),
                           SiteConflictText::differing(m_record.local, site)),
                   1, Qt::AlignTop);
    if (m_record.remoteConflict) {
        // The arguments are swapped here, as each column passes its own version first. The cast
        // gives the revision the 64-bit type that %lld names.
        row->addWidget(version(L10n::fmt(u"Version du site · révision %lld"_s,
                                         qint64(m_record.remoteConflict->revision)),
                               SiteConflictText::differing(site, m_record.local)),
                       1, Qt::AlignTop);
    }
    // The cast relies on the constructor having installed a QVBoxLayout. The toggle is at index 1,
    // after the text, so the panel goes in at 2, above the keep button.
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->insertWidget(column->indexOf(m_toggle) + 1, m_versions);
    m_versions->show();
}

QWidget *SiteConflictContent::version(const QString &title, const QString &json)
{
    auto *box = new QWidget(m_versions);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *heading = new QLabel(title, box);
    heading->setFont(StudioStyle::font(TextStyle::Headline, QFont::DemiBold));
    column->addWidget(heading);
    auto *text = new QPlainTextEdit(json, box);
    text->setReadOnly(true);
    // Each JSON line stays on one row, which makes the two columns easier to compare; long lines
    // scroll sideways.
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(StudioStyle::font(TextStyle::Caption).pixelSize());
    text->setFont(mono);
    text->setFixedHeight(240);
    text->setAccessibleName(title);
    column->addWidget(text);
    return box;
}

void SiteConflictContent::keepBoth()
{
    if (!m_workspace)
        return;
    try {
        // This can make SiteConflictView::refresh() detach this widget in the middle of the call.
        // Members are still used afterwards, which works because the dialog defers the deletion.
        const SiteSyncRecord copy = m_workspace->keepBoth(m_record.id);
        m_error->setVisible(false);
        if (m_onKept)
            m_onKept(copy);
    } catch (const UserError &error) {
        m_error->setText(error.message());
        m_error->setVisible(true);
    }
}

SiteConflictView::SiteConflictView(SiteSyncWorkspace &workspace, QUuid recordID, QWidget *parent)
    : QDialog(parent)
    , m_workspace(&workspace)
    , m_recordID(recordID)
{
    setWindowTitle(L10n::tr(u"Examiner le conflit"_s));
    setModal(true);
    setMinimumWidth(640);
    setMaximumWidth(900);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(20);
    column->addLayout(SheetRows::titleRow(windowTitle(), this));
    // Takes index 1 for now; refresh() inserts the content there, between the title row and this
    // stretch.
    column->addStretch(1);
    connect(&workspace, &SiteSyncWorkspace::recordsChanged, this, &SiteConflictView::refresh);
    refresh();
}

void SiteConflictView::refresh()
{
    const std::optional<SiteSyncRecord> record =
        m_workspace ? m_workspace->record(m_recordID) : std::nullopt;
    const std::optional<SiteSyncRecord> shown =
        record && record->remoteConflict ? record : std::nullopt;
    // Changes to other records leave the content alone, so opened versions and an error text
    // survive. A record that compares different is shown afresh, with its versions folded.
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Not at once: keeping both, in the content's own handler, is what changed the record.
    if (m_content) {
        m_content->hide();
        // Losing its parent also takes the old content out of the layout, so a new one can go in
        // at index 1 before the old one is deleted.
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = nullptr;
    if (!shown)
        return;
    m_content = new SiteConflictContent(
        *shown, *m_workspace, [this](const SiteSyncRecord &) { accept(); }, this);
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->insertWidget(1, m_content);
    m_content->show();
}

} // namespace lumetra
