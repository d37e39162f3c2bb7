/*
 * Runs the share dialog of one scenario: who has access, in which role, and the ways to invite,
 * change, remove or leave. Requests to the site are coroutines that store their outcome in a few
 * fields (the list, a message, the loading and busy flags), from which refresh() and
 * rebuildMembers() derive the display. A change runs from start() to finish(), and the sheet
 * refuses to close in between. Loads are numbered by m_loadEpoch instead, so that a late reply to
 * an outdated one is dropped. exec() may wait a little for the first list before it shows the
 * sheet.
 */
#include "site/sync/views/ScenarioShareSheet.h"

#include "model/L10n.h"
#include "model/UserError.h"
#include "site/account/SiteSyncError.h"
#include "site/account/SiteSyncService.h"
#include "site/sync/CollaborationSession.h"
#include "site/sync/SiteAccountModel.h"
#include "site/sync/SiteSyncLocalCopy.h"
#include "site/sync/SiteSyncSharing.h"
#include "site/sync/SiteSyncWorkspace.h"
#include "site/sync/views/CollaborationStyle.h"
#include "site/sync/views/PresenceViews.h"
#include "style/FA.h"
#include "style/PlainMessageBox.h"
#include "style/StudioStyle.h"
#include "style/StudioSurfaces.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

QLabel *plainLabel(const QString &text, QWidget *parent, const QFont &font,
                   std::optional<QColor> color = std::nullopt, bool wrap = false)
{
    auto *label = new QLabel(parent);
    // Set before the text, so that names and e-mails show as they are and are not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(wrap);
    // A QLabel paints its text with the WindowText role; without a colour the inherited one stays.
    if (color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *color);
        label->setPalette(palette);
    }
    return label;
}

// Menu texts take "&" as a mnemonic mark.
QString menuText(const QString &text)
{
    QString escaped = text;
    return escaped.replace(u'&', u"&&"_s);
}

} // namespace

// The document brings callbacks that are asked anew at each refresh, so a rename or a new identity
// shows without rebuilding the sheet. The sheet does not own the workspace, the account or the
// session; its methods test these pointers before they use them.
ScenarioShareSheet::ScenarioShareSheet(Document document, SiteSyncWorkspace &workspace,
                                       SiteAccountModel &account, CollaborationSession &session,
                                       QWidget *parent)
    : QDialog(parent)
    , m_document(std::move(document))
    , m_workspace(&workspace)
    , m_account(&account)
    , m_session(&session)
{
    setObjectName(u"shareSheet"_s);
    setWindowTitle(L10n::tr(u"Partager le scénario"_s));
    setWindowModality(Qt::WindowModal);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(this);
    outer->addWidget(m_content);
    m_content->setMinimumWidth(520);
    m_content->setMaximumWidth(680);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(20);

    auto *header = new QHBoxLayout();
    auto *titles = new QVBoxLayout();
    titles->setSpacing(4);
    QFont titleFont = StudioStyle::font(TextStyle::Title2, QFont::Bold);
    titles->addWidget(plainLabel(L10n::tr(u"Partager le scénario"_s), m_content, titleFont));
    m_name = plainLabel(QString(), m_content, StudioStyle::font(TextStyle::Body),
                        StudioStyle::secondary(this));
    m_name->setObjectName(u"shareScenarioName"_s);
    titles->addWidget(m_name);
    header->addLayout(titles, 1);
    auto *close = new QPushButton(L10n::tr(u"Fermer"_s), m_content);
    close->setObjectName(u"shareClose"_s);
    // Push buttons in a dialog are auto-default unless told otherwise, and Return in the e-mail
    // field would then press one. All three are exempt, which leaves Return to returnPressed.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &ScenarioShareSheet::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    m_status = plainLabel(QString(), m_content, StudioStyle::font(TextStyle::Body),
                          StudioStyle::secondary(this), true);
    m_status->setObjectName(u"shareStatus"_s);
    column->addWidget(m_status);

    m_members = new QWidget(m_content);
    auto *membersColumn = new QVBoxLayout(m_members);
    membersColumn->setContentsMargins(0, 0, 0, 0);
    membersColumn->setSpacing(10);
    membersColumn->addWidget(plainLabel(L10n::tr(u"Enseignants"_s), m_members,
                                        StudioStyle::font(TextStyle::Headline, QFont::DemiBold)));
    m_memberList = new QVBoxLayout();
    m_memberList->setSpacing(10);
    membersColumn->addLayout(m_memberList);
    m_alone = plainLabel(L10n::tr(u"Personne d’autre n’a encore accès à ce scénario."_s), m_members,
                         StudioStyle::font(TextStyle::Callout), StudioStyle::secondary(this), true);
    membersColumn->addWidget(m_alone);
    column->addWidget(m_members);

    m_inviteSection = new QWidget(m_content);
    auto *inviteColumn = new QVBoxLayout(m_inviteSection);
    inviteColumn->setContentsMargins(0, 0, 0, 0);
    inviteColumn->setSpacing(8);
    inviteColumn->addWidget(plainLabel(L10n::tr(u"Inviter un enseignant"_s), m_inviteSection,
                                       StudioStyle::font(TextStyle::Headline, QFont::DemiBold)));
    auto *inviteRow = new QHBoxLayout();
    inviteRow->setSpacing(10);
    m_email = new QLineEdit(m_inviteSection);
    m_email->setObjectName(u"shareEmail"_s);
    m_email->setPlaceholderText(L10n::tr(u"Adresse e-mail de son compte"_s));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
    inviteRow->addWidget(m_email, 1);
    // The callback only stores the role for the next invitation; nothing is sent before « Inviter
    // ».
    m_inviteRoleMenu = makeRoleMenu(
        m_inviteRole, [this](SiteShareRole role) { setInviteRole(role); }, m_inviteSection);
    m_inviteRoleMenu->setObjectName(u"shareInviteRole"_s);
    m_inviteRoleMenu->setToolTip(L10n::tr(u"Droits de l’enseignant invité"_s));
    inviteRow->addWidget(m_inviteRoleMenu);
    auto *progress = new QProgressBar(m_inviteSection);
    // An empty range turns the bar into a busy indicator; refresh() shows it while a change is
    // being sent.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(40, 6);
    m_progress = progress;
    inviteRow->addWidget(m_progress);
    m_invite = new QPushButton(L10n::tr(u"Inviter"_s), m_inviteSection);
    m_invite->setObjectName(u"shareInvite"_s);
    m_invite->setAutoDefault(false);
    studioButtons(m_invite, true);
    inviteRow->addWidget(m_invite);
    inviteColumn->addLayout(inviteRow);
    m_roleHelp = plainLabel(QString(), m_inviteSection, StudioStyle::font(TextStyle::Caption),
                            StudioStyle::secondary(this), true);
    inviteColumn->addWidget(m_roleHelp);
    column->addWidget(m_inviteSection);
    // Shared by Return and the button. Return works even while the button is disabled, so the
    // address is tested again here. QCoro starts the coroutine at once and lets it finish after
    // its Task object is gone, so the task can be dropped.
    const auto inviteTyped = [this] {
        if (ScenarioSharing::validEmail(m_email->text())) [[maybe_unused]]
            QCoro::Task<void> task = invite(m_email->text());
    };
    connect(m_email, &QLineEdit::returnPressed, this, inviteTyped);
    connect(m_invite, &QPushButton::clicked, this, inviteTyped);
    connect(m_email, &QLineEdit::textChanged, this, &ScenarioShareSheet::refresh);

    m_leaveRow = new QWidget(m_content);
    auto *leaveRow = new QHBoxLayout(m_leaveRow);
    leaveRow->setContentsMargins(0, 0, 0, 0);
    m_leaveText = plainLabel(QString(), m_leaveRow, StudioStyle::font(TextStyle::Callout),
                             StudioStyle::secondary(this), true);
    leaveRow->addWidget(m_leaveText, 1);
    m_leave = new QPushButton(L10n::tr(u"Quitter le partage…"_s), m_leaveRow);
    m_leave->setObjectName(u"shareLeave"_s);
    m_leave->setAutoDefault(false);
    connect(m_leave, &QPushButton::clicked, this, &ScenarioShareSheet::askLeave);
    leaveRow->addWidget(m_leave);
    column->addWidget(m_leaveRow);

    m_error = plainLabel(QString(), m_content, StudioStyle::font(TextStyle::Callout),
                         QColor(0xD70015), true);
    m_error->setObjectName(u"shareError"_s);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_error);

    auto *divider = new QFrame(m_content);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    // The host comes from the configuration; the rest is this sheet's own text.
    const QString host = account.auth().client().configuration().issuer.host().toHtmlEscaped();
    auto *footnote = new QLabel(m_content);
    // Rich text for the bold passage, which is why the host was escaped above. The sheet's other
    // labels are plain text.
    footnote->setTextFormat(Qt::RichText);
    footnote->setWordWrap(true);
    footnote->setFont(StudioStyle::font(TextStyle::Caption));
    footnote->setText(
        L10n::fmt(u"Les enseignants invités doivent avoir un compte vérifié sur %@. Ils "
                  u"retrouvent le scénario dans <b>Mon compte et mes scénarios</b>, dans "
                  u"l’application. Les modifications de chacun apparaissent chez les autres en "
                  u"quelques secondes et sont fusionnées champ par champ. Le site web proposera "
                  u"cette collaboration plus tard."_s,
                  host));
    QPalette secondary = footnote->palette();
    secondary.setColor(QPalette::WindowText, StudioStyle::secondary(this));
    footnote->setPalette(secondary);
    column->addWidget(footnote);
    column->addStretch(1);

    // The scenario can reach the account while the sheet is open; its new id then starts a load.
    connect(&workspace, &SiteSyncWorkspace::recordsChanged, this,
            &ScenarioShareSheet::followRemoteID);
    // The rows carry the « présent » mark, so a change of presence rebuilds them.
    connect(&session, &CollaborationSession::participantsChanged, this,
            &ScenarioShareSheet::rebuildMembers);
    rebuildMembers();
    refresh();
    // Comes last: the sheet already has a consistent state without a list when the first load
    // starts.
    followRemoteID();
}

// Marked here because a QPointer to the sheet is cleared only later, while the base classes are
// destroyed.
ScenarioShareSheet::~ScenarioShareSheet() { m_closed = true; }

QString ScenarioSharing::roleLabel(SiteShareRole role)
{
    return role == SiteShareRole::editor ? L10n::tr(u"Peut modifier"_s)
                                         : L10n::tr(u"Peut consulter"_s);
}

SiteShareRole ScenarioSharing::roleOf(const QString &text)
{
    // Any text but "editor" gives viewer, the lesser right, and that includes "owner".
    // makeMemberRow() therefore tests for the owner first.
    return text == u"editor"_s ? SiteShareRole::editor : SiteShareRole::viewer;
}

bool ScenarioSharing::validEmail(const QString &email)
{
    // invite() trims in the same way, so what is tested here is what is sent.
    const QString trimmed = email.trimmed();
    qsizetype characters = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    // Counts characters as a reader sees them: a letter with a combining accent is one. The loop
    // stops at 191, however long the pasted text is.
    while (finder.toNextBoundary() >= 0 && characters <= 190)
        ++characters;
    if (characters > 190)
        return false;
    // One @ with something before it, then a dot with something on each side, and no white space:
    // "name@host" fails for want of a dot. Empty input fails here too.
    static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    return pattern.match(trimmed).hasMatch();
}

// Empty when the document has no identity, belongs to another account than the workspace's, has no
// record there, or has a record marked as missing on the site. It is looked up at each call
// because these can change while the sheet is open.
std::optional<qint64> ScenarioShareSheet::remoteID() const
{
    if (!m_workspace || !m_document.identity)
        return std::nullopt;
    const std::optional<SyncDocumentIdentity> identity = m_document.identity();
    if (!identity || identity->accountKey != m_workspace->account().key)
        return std::nullopt;
    const std::optional<SiteSyncRecord> held = m_workspace->record(*identity);
    if (!held || held->remoteMissing)
        return std::nullopt;
    return held->remoteID;
}

// Prefers the user that auth() holds and falls back on the cached one, so that « (vous) » and the
// user's own role can still be worked out.
std::optional<SiteUser> ScenarioShareSheet::currentUser() const
{
    if (!m_account)
        return std::nullopt;
    if (m_account->auth().user())
        return m_account->auth().user();
    return m_account->cachedUser();
}

void ScenarioShareSheet::setInviteRole(SiteShareRole role)
{
    // The refresh brings both the button's text and the help sentence in line with the role.
    m_inviteRole = role;
    refresh();
}

QString ScenarioShareSheet::statusText() const
{
    // A widget counts as visible only when its ancestors are, so the result is empty before the
    // sheet is shown, even if a status is set.
    return m_status->isVisible() ? m_status->text() : QString();
}

QWidget *ScenarioShareSheet::memberRow(qint64 memberID) const
{
    // Found by the object name that makeMemberRow() gives; null when there is no such row.
    return m_members->findChild<QWidget *>(u"member-"_s + QString::number(memberID));
}

void ScenarioShareSheet::followRemoteID()
{
    const std::optional<qint64> id = remoteID();
    // Record changes that leave the id as it was are ignored. The epoch test lets the very first
    // call pass even when both ids are empty.
    if (id == m_loadedFor && m_loadEpoch > 0)
        return;
    m_loadedFor = id;
    // A new site id: what was loading is for the old one.
    ++m_loadEpoch;
    // The outdated load returns without touching this flag, so it is cleared here; load() sets it
    // again if it really sends a request.
    m_loading = false;
    [[maybe_unused]] QCoro::Task<void> task = load();
    refresh();
}

// Fetches the list for the present id. Without an id or a network it ends silently, since
// refresh() already tells the user what is needed.
QCoro::Task<void> ScenarioShareSheet::load()
{
    const std::optional<qint64> id = remoteID();
    if (!id || !m_account || !m_account->networkAvailable() || !m_workspace)
        co_return;
    // Remembers which load this is. If it takes number 2 and a change then raises the field to 3,
    // its reply no longer matches, and an old list cannot replace a newer one.
    const quint64 epoch = ++m_loadEpoch;
    m_loading = true;
    refresh();
    // The sheet can be destroyed during the wait; this weak pointer lives in the coroutine and
    // tells whether it was.
    const QPointer<ScenarioShareSheet> self(this);
    const QPointer<SiteSyncWorkspace> workspace = m_workspace;
    std::optional<SiteSharing> reply;
    std::exception_ptr failure;
    try {
        reply = co_await workspace->service().sharing(*id);
    } catch (...) {
        // Only kept for now: no field of the sheet may be touched before the check below.
        failure = std::current_exception();
    }
    // The order counts: m_closed and the epoch are fields of the sheet, readable only once self is
    // known to be alive.
    if (!self || m_closed || epoch != m_loadEpoch)
        co_return;
    m_loading = false;
    if (reply) {
        setSharing(reply);
        m_message.reset();
    } else if (!failure) {
        // Nothing to say.
    } else {
        // Rethrown to tell a cancellation, which leaves the message as it was, from a failure,
        // which gets described.
        try {
            std::rethrow_exception(failure);
        } catch (const CancellationError &) {
        } catch (...) {
            m_message = describe(std::current_exception());
        }
    }
    refresh();
}

// Opens a change: drops the last message and marks the sheet busy, which disables its content and
// blocks closing. True means that an id and a workspace are there, so callers that read the id
// just before can use both without testing them. Each true has to be followed by finish(), or the
// sheet stays locked.
bool ScenarioShareSheet::start()
{
    if (!remoteID() || !m_workspace)
        return false;
    m_busy = true;
    m_message.reset();
    refresh();
    return true;
}

// Ends what start() began and unlocks the sheet. Without a failure the message is left alone.
void ScenarioShareSheet::finish(std::exception_ptr failure)
{
    if (failure)
        m_message = describe(failure);
    m_busy = false;
    refresh();
}

// An empty value is allowed: the rows go and refresh() hides the member section.
void ScenarioShareSheet::setSharing(std::optional<SiteSharing> sharing)
{
    m_sharing = std::move(sharing);
    rebuildMembers();
}

void ScenarioShareSheet::adoptReply(std::optional<SiteSharing> sharing)
{
    // The answer is newer than any load still running.
    ++m_loadEpoch;
    // As in followRemoteID(), the overtaken load will not clear the flag itself.
    m_loading = false;
    setSharing(std::move(sharing));
}

QCoro::Task<void> ScenarioShareSheet::invite(const QString &typed)
{
    const std::optional<qint64> id = remoteID();
    // start() does not look at m_busy, so each change tests it first; a second request would
    // otherwise run beside the first.
    if (m_busy || !start())
        co_return;
    // The argument can be a temporary that is gone once the coroutine suspends, so the copy is
    // made before the first co_await.
    const QString email = typed.trimmed();
    const QPointer<ScenarioShareSheet> self(this);
    const QPointer<SiteSyncWorkspace> workspace = m_workspace;
    std::exception_ptr failure;
    std::optional<SiteSharing> reply;
    try {
        // The workspace keeps the listed "shared" mark in step with the reply.
        reply = co_await workspace->sharing().invite(*id, email, m_inviteRole);
    } catch (...) {
        failure = std::current_exception();
    }
    // reject() and closeEvent() hold back while busy, so unlike load() this checks only for a
    // destroyed sheet.
    if (!self)
        co_return;
    if (reply) {
        adoptReply(reply);
        // Cleared on success only: after a failure the address stays for another try.
        m_email->clear();
        if (m_session)
            m_session->markShared();
    }
    // Comes last, so that its refresh sees the new list and the emptied field.
    finish(failure);
}

QCoro::Task<void> ScenarioShareSheet::changeRole(const SiteMember &member, SiteShareRole role)
{
    // Picking the role already held sends nothing. The member is read only before the wait: it can
    // refer to a copy inside a menu whose row is deleted in the meantime.
    if (ScenarioSharing::roleOf(member.role) == role || m_busy)
        co_return;
    const std::optional<qint64> id = remoteID();
    if (!start())
        co_return;
    const QPointer<ScenarioShareSheet> self(this);
    const QPointer<SiteSyncWorkspace> workspace = m_workspace;
    std::exception_ptr failure;
    std::optional<SiteSharing> reply;
    try {
        reply = co_await workspace->service().setRole(*id, member.id, role);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (reply) {
        // The reply is the whole list, so the rows are rebuilt from it and not just the changed
        // one.
        adoptReply(reply);
    } else {
        // The menu shows the role still held.
        rebuildMembers();
    }
    finish(failure);
}

QCoro::Task<void> ScenarioShareSheet::remove(const SiteMember &member)
{
    const std::optional<qint64> id = remoteID();
    if (m_busy || !start())
        co_return;
    const QPointer<ScenarioShareSheet> self(this);
    const QPointer<SiteSyncWorkspace> workspace = m_workspace;
    std::exception_ptr failure;
    // The outer optional says whether the call returned, the inner one is its answer. A return
    // without a list still counts as an answer and empties the sheet's list; after an exception
    // the present list stays.
    std::optional<std::optional<SiteSharing>> reply;
    try {
        reply = co_await workspace->sharing().removeMember(*id, member.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (reply) {
        adoptReply(*reply);
    }
    finish(failure);
}

QCoro::Task<void> ScenarioShareSheet::leave()
{
    const std::optional<qint64> id = remoteID();
    const std::optional<SiteUser> user = currentUser();
    // The request needs the user's own id, so an unknown user ends here, before the sheet is
    // marked busy.
    if (!id || !user || m_busy || !start())
        co_return;
    const QPointer<ScenarioShareSheet> self(this);
    const QPointer<SiteSyncWorkspace> workspace = m_workspace;
    std::exception_ptr failure;
    try {
        // Unsent work stays here as a scenario of its own.
        co_await workspace->sharing().leave(*id, user->id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The sheet first leaves its busy state, then closes, and closes only on success; after a
    // failure it stays open with the message.
    finish(failure);
    if (!failure)
        accept();
}

void ScenarioShareSheet::askRemoval(const SiteMember &member)
{
    if (m_busy)
        return;
    auto *box =
        new QMessageBox(QMessageBox::Warning, L10n::tr(u"Retirer cet enseignant du partage ?"_s),
                        QString(), QMessageBox::NoButton, this);
    box->setObjectName(u"shareRemoveQuestion"_s);
    PlainMessageBox::setTexts(*box, L10n::tr(u"Retirer cet enseignant du partage ?"_s),
                              member.username + L10n::tr(u" ne pourra plus ouvrir ce scénario."_s));
    QPushButton *confirm = box->addButton(L10n::tr(u"Retirer"_s), QMessageBox::DestructiveRole);
    confirm->setObjectName(u"confirmRemove"_s);
    box->addButton(QMessageBox::Cancel);
    // Each question is a new box, freed when it closes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The member is copied because open() returns at once: the row that the reference comes from
    // can be rebuilt before the answer arrives. Any button but the confirming one does nothing
    // more than close the box.
    connect(box, &QMessageBox::buttonClicked, this, [this, confirm, member](QAbstractButton *b) {
        if (b == confirm) [[maybe_unused]]
            QCoro::Task<void> task = remove(member);
    });
    m_question = box;
    box->open();
}

void ScenarioShareSheet::askLeave()
{
    if (m_busy)
        return;
    const QString name = m_document.name ? m_document.name() : QString();
    // copyName() takes a scenario, so one that holds nothing but the name is built for it. The
    // question can then quote the title of the copy that stays on this computer.
    Scenario named;
    JSONObject meta;
    meta.insert(u"name"_s, name);
    named.fields.insert(u"meta"_s, meta);
    auto *box = new QMessageBox(QMessageBox::Warning, L10n::tr(u"Quitter ce scénario partagé ?"_s),
                                QString(), QMessageBox::NoButton, this);
    box->setObjectName(u"shareLeaveQuestion"_s);
    PlainMessageBox::setTexts(
        *box, L10n::tr(u"Quitter ce scénario partagé ?"_s),
        L10n::fmt(
            u"Il disparaîtra de votre compte et de cet ordinateur ; le propriétaire garde le "
            u"scénario. Les modifications pas encore envoyées ne partent pas chez lui : elles "
            u"restent sur cet ordinateur dans « %@ »."_s,
            SiteSyncLocalCopy::copyName(named)));
    QPushButton *confirm =
        box->addButton(L10n::tr(u"Quitter le partage"_s), QMessageBox::DestructiveRole);
    confirm->setObjectName(u"confirmLeave"_s);
    box->addButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton *b) {
        if (b == confirm) [[maybe_unused]]
            QCoro::Task<void> task = leave();
    });
    m_question = box;
    box->open();
}

void ScenarioShareSheet::reject()
{
    // A change being sent ends first: its answer has to reach the sheet and the workspace.
    if (m_busy)
        return;
    // Outdates a load still running, whose reply is then ignored.
    m_closed = true;
    ++m_loadEpoch;
    QDialog::reject();
}

void ScenarioShareSheet::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        // Closing from the window's frame arrives here. Unless the event is ignored, the window
        // would close in the middle of a change.
        event->ignore();
        return;
    }
    m_closed = true;
    ++m_loadEpoch;
    // The base class may call reject(), which raises the epoch once more. That does no harm, as a
    // load only asks whether its number still matches.
    QDialog::closeEvent(event);
}

// Turns an exception into a sentence for the error label. The first matching handler wins, so site
// errors and messages written for users come before the general std::exception. The pointer must
// not be null; load() and finish() test it before they call.
QString ScenarioShareSheet::describe(std::exception_ptr failure) const
{
    try {
        std::rethrow_exception(failure);
    } catch (const SiteSyncError &error) {
        if (error.kind() == SiteSyncError::Kind::missing)
            return L10n::tr(u"Ce scénario n’est pas disponible pour le partage, ou le site n’a "
                            u"pas encore été mis à jour."_s);
        return error.message();
    } catch (const UserError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QString();
}

// Builds the rows anew from m_sharing, also when only presence changed, and ends with a refresh so
// that the sections fit the new list.
void ScenarioShareSheet::rebuildMembers()
{
    // takeAt() hands the item over to the caller, hence the delete. The widget goes through
    // deleteLater() because a rebuild can run inside a signal of one of its own buttons.
    while (QLayoutItem *item = m_memberList->takeAt(0)) {
        if (QWidget *row = item->widget())
            row->deleteLater();
        delete item;
    }
    if (m_sharing) {
        // Without a known user, 0 is passed as the user's own id.
        const std::optional<SiteUser> user = currentUser();
        for (const SiteMember &member : std::as_const(m_sharing->members))
            m_memberList->addWidget(
                makeMemberRow(member, m_sharing->canManage, user ? user->id : 0));
    }
    refresh();
}

// Lays out the avatar, then the name with its marks above the e-mail, then the role part at the
// end. The lambdas copy the member, since the list it comes from can be replaced while the row
// still exists.
QWidget *ScenarioShareSheet::makeMemberRow(const SiteMember &member, bool canManage, qint64 self)
{
    auto *row = new QWidget(m_members);
    row->setObjectName(u"member-"_s + QString::number(member.id));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // The same disc as in the presence views, so that a teacher keeps one colour.
    auto *avatar = new ParticipantAvatar({member.id, member.username, {}, {}}, 30, row);
    avatar->setFixedSize(30, 30);
    line->addWidget(avatar);
    // Each line keeps its whole height: the name's descenders and the e-mail below it.
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(1);
    auto *first = new QHBoxLayout();
    first->setSpacing(6);
    const QString name =
        member.id == self ? member.username + L10n::tr(u" (vous)"_s) : member.username;
    QLabel *nameLabel = plainLabel(name, row, StudioStyle::font(TextStyle::Body, QFont::Medium));
    nameLabel->setObjectName(u"memberName"_s);
    nameLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    first->addWidget(nameLabel);
    bool present = false;
    if (m_session) {
        // Presence comes from the session, matched by user id; the site's list of members does not
        // carry it.
        for (const SiteParticipant &participant : m_session->participants())
            present = present || participant.userId == member.id;
    }
    if (present) {
        QLabel *here = plainLabel(u"● "_s + L10n::tr(u"présent"_s), row,
                                  StudioStyle::font(TextStyle::Caption), QColor(0x28A745));
        here->setObjectName(u"memberPresent"_s);
        first->addWidget(here);
    }
    first->addStretch(1);
    texts->addLayout(first);
    // Not every member comes with an e-mail; without one the row is a single line.
    if (member.email) {
        QLabel *email = plainLabel(*member.email, row, StudioStyle::font(TextStyle::Caption),
                                   StudioStyle::secondary(this));
        email->setObjectName(u"memberEmail"_s);
        email->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        texts->addWidget(email);
    }
    line->addLayout(texts, 1);
    line->addSpacing(12);
    // Three cases: the owner's role is fixed text for everybody, someone who cannot manage reads
    // the others' roles as text, and a manager gets a menu and a remove button. The owner has to
    // come first, because roleOf() would make a viewer of them.
    if (member.role == u"owner"_s) {
        line->addWidget(plainLabel(L10n::tr(u"Propriétaire"_s), row,
                                   StudioStyle::font(TextStyle::Callout),
                                   StudioStyle::secondary(this)));
    } else if (!canManage) {
        line->addWidget(plainLabel(ScenarioSharing::roleLabel(ScenarioSharing::roleOf(member.role)),
                                   row, StudioStyle::font(TextStyle::Callout),
                                   StudioStyle::secondary(this)));
    } else {
        // The menu shows the new role at once, before the site has agreed. If the request fails,
        // changeRole() rebuilds the rows from the list still held.
        QToolButton *menu = makeRoleMenu(
            ScenarioSharing::roleOf(member.role),
            [this, member](SiteShareRole role) {
                [[maybe_unused]] QCoro::Task<void> task = changeRole(member, role);
            },
            row);
        menu->setObjectName(u"memberRole"_s);
        // The tooltip contains a user's name, so it goes through plainToolTip() to show literally.
        menu->setToolTip(CollaborationStyle::plainToolTip(
            L10n::tr(u"Droits de "_s) + member.username + L10n::tr(u" sur ce scénario"_s)));
        menu->setAccessibleName(L10n::tr(u"Droits de "_s) + member.username);
        line->addWidget(menu);
        auto *removeButton = new QToolButton(row);
        removeButton->setObjectName(u"memberRemove"_s);
        removeButton->setAutoRaise(true);
        removeButton->setIcon(FA::icon(u"xmark.circle.fill"_s));
        removeButton->setAccessibleName(L10n::tr(u"Retirer"_s));
        removeButton->setToolTip(CollaborationStyle::plainToolTip(
            L10n::tr(u"Retirer "_s) + member.username + L10n::tr(u" du partage"_s)));
        connect(removeButton, &QToolButton::clicked, this, [this, member] { askRemoval(member); });
        line->addWidget(removeButton);
    }
    return row;
}

// Serves the invitation as well as the member rows; what a choice does is up to the callback.
// Menu, group and actions descend from the button, so deleting it frees them and ends their
// connections.
QToolButton *ScenarioShareSheet::makeRoleMenu(SiteShareRole role,
                                              std::function<void(SiteShareRole)> chosen,
                                              QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFont(StudioStyle::font(TextStyle::Callout));
    button->setText(ScenarioSharing::roleLabel(role));
    // The visible text is translated, so the role is also kept as a property.
    button->setProperty("role", int(role));
    auto *menu = new QMenu(button);
    // An action group is exclusive by default: checking one role unchecks the previous one.
    auto *group = new QActionGroup(menu);
    for (SiteShareRole option : allShareRoles()) {
        QAction *action = menu->addAction(menuText(ScenarioSharing::roleLabel(option)));
        action->setCheckable(true);
        action->setChecked(option == role);
        action->setData(int(option));
        group->addAction(action);
        // The callback is copied into each connection, since the parameter ends with this call. It
        // runs after the button has changed, so it may still correct the text. The signal also
        // fires for the role already checked.
        connect(action, &QAction::triggered, button, [button, option, chosen] {
            button->setText(ScenarioSharing::roleLabel(option));
            button->setProperty("role", int(option));
            chosen(option);
        });
    }
    button->setMenu(menu);
    return button;
}

// Brings the widgets in line with the present state and can be called any number of times. It does
// not write to the e-mail field, whose textChanged signal leads back here.
void ScenarioShareSheet::refresh()
{
    const QString name = m_document.name ? m_document.name() : QString();
    m_name->setText(name.isEmpty() ? L10n::tr(u"Sans titre"_s) : name);
    const std::optional<qint64> id = remoteID();
    const bool network = m_account && m_account->networkAvailable();
    QString status;
    bool showShare = false;
    // The first match wins. A list already held goes before a running load, so a reload does not
    // blank the sheet. After a failed first load none of these applies, and only the error shows.
    if (!id)
        status = L10n::tr(u"Ce scénario doit d’abord rejoindre votre compte. Synchronisez-le, "
                          u"puis revenez ici pour inviter des collègues."_s);
    else if (!network)
        status = L10n::tr(u"Reconnectez votre compte pour gérer le partage."_s);
    else if (m_sharing)
        showShare = true;
    else if (m_loading)
        status = L10n::tr(u"Chargement…"_s);
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());
    m_members->setVisible(showShare);
    // showShare is true only with a list, which makes these dereferences valid. A list of one
    // means that nobody else has access.
    m_alone->setVisible(showShare && m_sharing->members.size() == 1);
    // Whoever manages the sharing sees the invitation, the others see the way out, and nobody sees
    // both.
    const bool manage = showShare && m_sharing->canManage;
    m_inviteSection->setVisible(manage);
    m_leaveRow->setVisible(showShare && !manage);
    if (showShare && !manage) {
        const std::optional<SiteUser> user = currentUser();
        // Stays empty when the user is unknown or not in the list; the sentence then says nothing
        // about reading only.
        std::optional<QString> ownRole;
        for (const SiteMember &member : std::as_const(m_sharing->members)) {
            if (user && member.id == user->id) {
                ownRole = member.role;
                break;
            }
        }
        m_leaveText->setText(
            ownRole && *ownRole != u"editor"_s
                ? L10n::tr(u"Scénario partagé avec vous en consultation par son propriétaire."_s)
                : L10n::tr(u"Scénario partagé avec vous par son propriétaire."_s));
    }
    m_inviteRoleMenu->setText(ScenarioSharing::roleLabel(m_inviteRole));
    m_roleHelp->setText(m_inviteRole == SiteShareRole::editor
                            ? L10n::tr(u"L’enseignant pourra modifier le scénario avec vous. "
                                       u"Vous seul pouvez inviter, changer les droits, retirer "
                                       u"ou supprimer."_s)
                            : L10n::tr(u"L’enseignant pourra parcourir et exporter le scénario, "
                                       u"sans le modifier. Vous seul pouvez inviter, changer les "
                                       u"droits, retirer ou supprimer."_s));
    m_progress->setVisible(m_busy);
    m_invite->setEnabled(ScenarioSharing::validEmail(m_email->text()));
    m_error->setText(m_message.value_or(QString()));
    m_error->setVisible(m_message.has_value());
    // This covers « Fermer » as well; Escape and the window's own close button are stopped by
    // reject() and closeEvent().
    m_content->setEnabled(!m_busy);
    fitContent();
    // Emitted last, so that a listener such as exec() finds the widgets and flags up to date.
    emit stateChanged();
}

// Grows a visible sheet when a section or message needs more height, and never shrinks it: at 500
// high, a need of 560 resizes it to 560, while a need of 430 changes nothing. Before the sheet is
// shown, exec() settles the size.
void ScenarioShareSheet::fitContent()
{
    if (!isVisible())
        return;
    // Sections that were just shown or hidden count only once the layout has been computed again.
    layout()->activate();
    // Wrapped labels get taller as the sheet gets narrower, so the height is asked for the present
    // width.
    const int needed = hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
    if (needed > height())
        resize(width(), needed);
}

int ScenarioShareSheet::exec()
{
    // Gives the first list a chance to arrive, so that adjustSize() measures the filled sheet. The
    // timer bounds the wait; once it runs out, the sheet opens while still loading.
    if (m_loading) {
        QEventLoop wait;
        QTimer::singleShot(firstListWait, &wait, &QEventLoop::quit);
        const QMetaObject::Connection loaded =
            connect(this, &ScenarioShareSheet::stateChanged, &wait, [this, &wait] {
                // stateChanged follows every refresh, so the flag decides whether the load has
                // ended.
                if (!m_loading)
                    wait.quit();
            });
        // The sheet is not on screen yet, so clicks and keys are held back; they could otherwise
        // reach the window behind it.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        disconnect(loaded);
    }
    adjustSize();
    return QDialog::exec();
}

} // namespace lumetra
