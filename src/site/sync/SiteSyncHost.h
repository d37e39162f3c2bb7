#pragma once

#include "model/Scenario.h"
#include "model/SyncDocumentIdentity.h"
#include "site/account/SiteRecords.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lumetra {

// What a workspace asks of the application around it: the open documents of its records and
// the library's organization. Each answer does nothing by default. Main thread.
class SiteSyncHost
{
public:
    virtual ~SiteSyncHost() = default;

    // Stages at once what the open windows of the record hold, before the record is copied or
    // dropped, so that nothing typed in the last moments is left out.
    virtual void stageOpenDocuments(const QUuid &id);
    // Saves or stages every open window of the account before records are forgotten.
    virtual void flushOpenDocuments();
    // A record left the account: its identity, where its working file was and its last agreed
    // copy. The local files that hold anything else keep edits that never reached the site.
    virtual void removedFromSite(const SyncDocumentIdentity &identity,
                                 const std::optional<QString> &workingFile,
                                 const std::optional<Scenario> &base);
    // Moves the account's folders, tags and favourites after a listing that carries folders.
    virtual QCoro::Task<void> syncOrganization(QList<SiteDesignSummary> items,
                                               QList<SiteRemoteFolder> folders);
};

// A host whose answers are functions, each doing nothing while unset: the account's, filled from
// its setup, and the tests'.
class SiteSyncFunctionHost final : public SiteSyncHost
{
public:
    void stageOpenDocuments(const QUuid &id) override;
    void flushOpenDocuments() override;
    void removedFromSite(const SyncDocumentIdentity &identity,
                         const std::optional<QString> &workingFile,
                         const std::optional<Scenario> &base) override;
    QCoro::Task<void> syncOrganization(QList<SiteDesignSummary> items,
                                       QList<SiteRemoteFolder> folders) override;

    std::function<void(const QUuid &)> stage;
    std::function<void()> flush;
    std::function<void(const SyncDocumentIdentity &, const std::optional<QString> &,
                       const std::optional<Scenario> &)>
        removed;
    std::function<QCoro::Task<void>(QList<SiteDesignSummary>, QList<SiteRemoteFolder>)>
        organization;
};

} // namespace lumetra
