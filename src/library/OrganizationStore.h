#pragma once

#include "library/OrganizationArchive.h"
#include "library/OrganizationService.h"
#include "library/OrganizationSyncState.h"
#include "model/SyncDocumentIdentity.h"

#include <QHash>
#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace lumetra {

// The store of folders, tags and favourites (the application makes one), main thread only. Items
// are filed under keys that follow a scenario: "remote:<account>:<site id>" once the site knows it,
// "sync:<account>:<record uuid>" for a synced record not yet uploaded, "file:rel:<path under the
// save folder>" or "file:<full path>" for a local file, "file:unknown" when nothing is known.
class OrganizationStore : public QObject
{
    Q_OBJECT

public:
    struct ItemKeys
    {
        QString primary;
        QStringList fallbacks;
    };
    struct TagCount
    {
        QString tag;
        int count = 0;
        bool operator==(const TagCount &other) const = default;
    };

    static inline const QString unknownFileKey = QStringLiteral("file:unknown");

    // organization.json in the application's data folder: the application's one store.
    static QString defaultFilePath();

    // A store over the given file; a damaged file is set aside and reported by problem().
    explicit OrganizationStore(QString filePath, QObject *parent = nullptr);

    const OrganizationArchive &archive() const { return m_archive; }
    QString filePath() const { return m_filePath; }
    // Why the stored organization could not be read or written; none while all is well.
    std::optional<QString> problem() const { return m_problem; }
    // The problem once, for the first window that can show it; none until a new one arises.
    std::optional<QString> takeUnreportedProblem();

    static QString fileKey(const QString &file, const std::optional<QString> &root);
    static QString syncKey(const QString &accountKey, const QUuid &record);
    static QString remoteKey(const QString &accountKey, qint64 remoteID);
    // The keys of an open document: its remote key (when the site knows it), its sync key, its
    // file key, the first of them primary; none without an identity or a file.
    static std::optional<ItemKeys> documentKeys(const std::optional<SyncDocumentIdentity> &identity,
                                                std::optional<qint64> remoteID,
                                                const QString &currentFile,
                                                const std::optional<QString> &root);

    ItemOrganization organization(const QString &key, const QStringList &fallbacks = {}) const;
    QList<TagCount> allTags(const QList<ItemKeys> &items) const;
    // Every item key of the archive as its own item: the tags a sheet suggests.
    QList<TagCount> allArchiveTags() const;
    void promoteKey(const QString &from, const QString &to);
    void setOrganization(const ItemOrganization &organization, const QString &key,
                         const QStringList &removingFallbacks);

    std::optional<ScenarioOrgFolder> folder(const std::optional<QString> &id) const;
    // Local folders and the account's, without those pending deletion, sorted by name.
    QList<ScenarioOrgFolder> visibleFolders(const std::optional<QString> &accountKey) const;
    ScenarioOrgFolder createFolder(const QString &name, FolderColor color,
                                   const std::optional<QString> &accountKey, bool autoNumber);
    void renameFolder(const QString &id, const QString &name,
                      const std::optional<QString> &accountKey);
    void setFolderColor(const QString &id, FolderColor color);
    void deleteFolder(const QString &id);

    // While deferred, changes are only marked for saving; ending the deferral saves them.
    void setDefersWrites(bool defer);
    bool hasUnsavedChanges() const { return m_dirty; }

    // Called after each change the user makes (not after a key promotion); the account's
    // organization sync hooks in here.
    std::function<void()> onLocalChange;

    // Brings the account's folders, favourites and tags in step with the web service, given the
    // designs and folders it has just listed. A side that changed since the last agreement wins
    // over one that did not; where both changed, this computer's value wins (tags are merged as
    // sets). Never fails: the failure is kept in syncProblem(). Returns at once while one runs.
    QCoro::Task<void> synchronize(QString accountKey, QList<RemoteOrganizationItem> items,
                                  QList<RemoteOrganizationFolder> remoteFolders,
                                  std::shared_ptr<OrganizationService> service);
    bool synchronizing() const { return m_synchronizing; }
    // Why the last organization sync stopped; none once one went through.
    std::optional<QString> syncProblem() const { return m_syncProblem; }
    // Beside the store's file: what the store and the site last agreed on.
    QString syncStatePath() const;

signals:
    void archiveChanged();
    void problemChanged();
    void syncProblemChanged();

private:
    void load();
    void commit(bool localChange);
    void save();
    void setProblem(std::optional<QString> problem);
    bool isDuplicateName(const QString &name, const std::optional<QString> &accountKey,
                         const QString &exceptID) const;
    int folderIndex(const QString &id) const;
    // Items filed in the folder lose it; the folder itself stays.
    void unfileFolder(const QString &id);
    QCoro::Task<void> syncFolders(QString accountKey, QList<RemoteOrganizationFolder> remote,
                                  std::shared_ptr<OrganizationService> service);
    QCoro::Task<void> syncItems(QString accountKey, QList<RemoteOrganizationItem> items,
                                std::shared_ptr<OrganizationService> service);
    // The item as the site would hold it: only the account's folders known there count.
    RemoteOrganizationItem onSiteForm(const QString &accountKey, qint64 designID,
                                      const ItemOrganization &organization) const;
    void storeSynced(const QString &accountKey, const QString &key, const ItemOrganization &before,
                     const RemoteOrganizationItem &wasSent, const RemoteOrganizationItem &agreed);
    void saveSyncState();
    void setSyncProblem(std::optional<QString> problem);

    QString m_filePath;
    OrganizationArchive m_archive;
    std::optional<QString> m_problem;
    bool m_defersWrites = false;
    bool m_dirty = false;
    // Set when a damaged file could not be moved aside: it is never written over.
    bool m_writesBlocked = false;
    bool m_problemReported = false;
    mutable QHash<QString, QList<ScenarioOrgFolder>> m_visibleCache;
    QMap<QString, OrganizationSyncState> m_syncStates;
    bool m_synchronizing = false;
    std::optional<QString> m_syncProblem;
};

} // namespace lumetra
