#include "site/library/SiteLibraryModel.h"

#include "model/L10n.h"
#include "model/UserError.h"
#include "site/library/SiteLibraryHost.h"
#include "site/library/SiteLibraryModelPrivate.h"
#include "site/sync/SiteAccountModel.h"
#include "site/sync/SiteSyncWorkspace.h"

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const UserError &error) {
        return error.message();
    } catch (const CancellationError &) {
        return L10n::tr(u"L’opération a été annulée."_s);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

bool isCancellation(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError &) {
        return true;
    } catch (...) {
    }
    return false;
}

class NoHost : public SiteLibraryHost
{
public:
    void openFile(const QString &) override {}
    QCoro::Task<void> openRecord(QUuid, SiteSyncWorkspace &) override { co_return; }
};

QCoro::Task<void> refreshRun(QPointer<SiteLibraryModel> self, quint64 epoch)
{
    SiteLibraryModelPrivate *d = &SiteLibraryModelPrivate::of(*self);
    d->scanner.reload();
    QPointer<SiteSyncWorkspace> workspace = d->workspace;
    if (!workspace || !d->account.networkAvailable())
        co_return;
    std::exception_ptr failure;
    try {
        co_await workspace->refresh();
    } catch (...) {
        failure = std::current_exception();
    }
    // A run overtaken by another key ends silently, as a cancelled one does.
    if (!self)
        co_return;
    d = &SiteLibraryModelPrivate::of(*self);
    if (d->refreshEpoch != epoch)
        co_return;
    if (!failure) {
        d->listed = workspace;
        d->touch();
    } else if (!isCancellation(failure)) {
        d->report(failure);
    }
}

QCoro::Task<void> refreshButton(QPointer<SiteLibraryModel> self)
{
    QPointer<SiteSyncWorkspace> workspace = SiteLibraryModelPrivate::of(*self).workspace;
    std::exception_ptr failure;
    try {
        co_await workspace->refresh();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    SiteLibraryModelPrivate &d = SiteLibraryModelPrivate::of(*self);
    if (failure) {
        d.report(failure);
    } else if (workspace) {
        d.listed = workspace;
        d.touch();
    }
}

} // namespace

// The shared state.

SiteLibraryModelPrivate::SiteLibraryModelPrivate(SiteLibraryModel &q, SiteAccountModel &account,
                                                 OrganizationStore &organization,
                                                 SiteLibraryHost *host)
    : q(q)
    , account(account)
    , organization(organization)
    , givenHost(host)
{
}

SiteLibraryHost &SiteLibraryModelPrivate::host() const
{
    static NoHost none;
    return givenHost ? *givenHost : none;
}

void SiteLibraryModelPrivate::followWorkspace()
{
    SiteSyncWorkspace *current = account.workspace();
    if (current == workspace)
        return;
    if (workspace)
        QObject::disconnect(workspace, nullptr, &q, nullptr);
    workspace = current;
    if (workspace) {
        for (auto signal :
             {&SiteSyncWorkspace::recordsChanged, &SiteSyncWorkspace::remoteDesignsChanged,
              &SiteSyncWorkspace::syncingChanged, &SiteSyncWorkspace::refreshingChanged})
            QObject::connect(workspace, signal, &q, [this] { takeSnapshot(); });
        takeSnapshot();
    } else {
        wsState = {};
        invalidate();
    }
}

void SiteLibraryModelPrivate::takeSnapshot()
{
    if (!workspace)
        return;
    WorkspaceObserverState next{workspace->records(), workspace->remoteDesigns(),
                                workspace->syncing(), workspace->refreshing()};
    // A listing that names designs was read by some refresh, this library's or the account's.
    if (!next.remoteDesigns.isEmpty())
        listed = workspace;
    if (next == wsState)
        return;
    const bool listChanged =
        next.records != wsState.records || next.remoteDesigns != wsState.remoteDesigns;
    wsState = std::move(next);
    if (listChanged)
        invalidate();
    else
        emit q.changed();
}

void SiteLibraryModelPrivate::invalidate()
{
    entriesDirty = true;
    tagsDirty = true;
    emit q.changed();
}

void SiteLibraryModelPrivate::touch() { emit q.changed(); }

void SiteLibraryModelPrivate::report(const std::exception_ptr &failure)
{
    report(failureText(failure));
}

void SiteLibraryModelPrivate::report(const QString &message) { account.setMessage(message); }

std::optional<qint64> SiteLibraryModelPrivate::userID() const
{
    if (const std::optional<SiteUser> &user = account.auth().user())
        return user->id;
    if (const std::optional<SiteUser> &cached = account.cachedUser())
        return cached->id;
    return std::nullopt;
}

bool SiteLibraryModelPrivate::refreshedOnce() const { return workspace && listed == workspace; }

bool SiteLibraryModelPrivate::sharedWithMe(std::optional<qint64> designID) const
{
    if (!workspace || !designID)
        return false;
    const std::optional<SiteDesignSummary> summary = workspace->summary(designID);
    return summary && isShareRole(summary->role);
}

// The model.

SiteLibraryModel::SiteLibraryModel(SiteAccountModel &account, OrganizationStore &organization,
                                   SiteLibraryHost *host, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<SiteLibraryModelPrivate>(*this, account, organization, host))
{
    connect(&account, &SiteAccountModel::changed, this, [this] {
        d->followWorkspace();
        // Only a window on screen refreshes: the key is followed from its first showing.
        if (d->shown)
            windowShown();
        emit changed();
    });
    connect(&organization, &OrganizationStore::archiveChanged, this, [this] {
        d->tagsDirty = true;
        emit changed();
    });
    connect(&d->scanner, &LocalFolderScanner::filesChanged, this, [this] { d->invalidate(); });
    d->followWorkspace();
}

SiteLibraryModel::~SiteLibraryModel() = default;

SiteAccountModel &SiteLibraryModel::account() const { return d->account; }

OrganizationStore &SiteLibraryModel::organization() const { return d->organization; }

SiteSyncWorkspace *SiteLibraryModel::workspace() const { return d->workspace; }

std::optional<QString> SiteLibraryModel::accountKey() const
{
    if (!d->workspace)
        return std::nullopt;
    return d->workspace->account().key;
}

const WorkspaceObserverState &SiteLibraryModel::wsState() const { return d->wsState; }

LocalFolderScanner &SiteLibraryModel::scanner() { return d->scanner; }

SiteLibraryListing &SiteLibraryModel::listing() { return d->listing; }

SiteLibraryActions &SiteLibraryModel::actions() { return d->actions; }

SiteLibraryRemoval &SiteLibraryModel::removal() { return d->removal; }

SiteLibraryOrganizer &SiteLibraryModel::organizer() { return d->organizer; }

std::optional<qint64> SiteLibraryModel::opening() const { return d->opening; }

std::optional<QUuid> SiteLibraryModel::examining() const { return d->examining; }

void SiteLibraryModel::setExamining(const std::optional<QUuid> &id)
{
    if (d->examining == id)
        return;
    d->examining = id;
    emit examiningChanged();
    d->touch();
}

bool SiteLibraryModel::refreshAvailable() const
{
    return d->workspace && d->account.networkAvailable() && !d->wsState.refreshing;
}

void SiteLibraryModel::windowShown()
{
    SiteSyncWorkspace *workspace = d->workspace;
    const bool available = d->account.networkAvailable();
    if (d->shown && workspace == d->refreshWorkspace && available == d->refreshAvailable)
        return;
    d->shown = true;
    d->refreshWorkspace = workspace;
    d->refreshAvailable = available;
    [[maybe_unused]] QCoro::Task<void> run = refreshRun(this, ++d->refreshEpoch);
}

void SiteLibraryModel::refreshNow()
{
    d->scanner.reload();
    if (!d->workspace)
        return;
    [[maybe_unused]] QCoro::Task<void> run = refreshButton(this);
}

} // namespace lumetra
