#pragma once

#include "platform/NetworkSession.h"
#include "site/account/SiteSyncService.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

namespace lumetra {

// The REST client of one signed-in account. A value: copies share nothing mutable, and every
// request asks the credential for a fresh token, so a refresh needs no new client.
class SiteSyncAPI final : public SiteSyncService
{
public:
    // Yields the bearer token of the next request; its errors end the request unsent.
    using Credential = std::function<QCoro::Task<QString>()>;
    // Receives the token that the service has just refused with 401.
    using Unauthorized = std::function<QCoro::Task<void>(QString)>;

    static constexpr qint64 replyLimit = 20'000'000;
    static constexpr qsizetype errorBodyLimit = 16'384;
    static constexpr qsizetype maxErrorCharacters = 300;
    static constexpr int maxParticipants = 200;
    static constexpr int idleSeconds = 30;
    static constexpr int totalSeconds = 60;

    // Throws SiteSyncError invalidResponse unless `baseURL` is https with a host and has no
    // user, password, query or fragment: tokens never go anywhere else.
    SiteSyncAPI(QUrl baseURL, NetworkSession session, Credential credential,
                Unauthorized unauthorized = {});

    const QUrl &baseURL() const { return m_baseURL; }
    const NetworkSession &session() const { return m_session; }

    // Lowercase hexadecimal SHA-256 of the UTF-8 text: 64 characters.
    static QString accountKey(const QString &text);

    QCoro::Task<SiteUser> user() const override;
    QCoro::Task<SiteListPayload> listWithFolders() const override;
    QCoro::Task<SiteOrganizationResponse> organize(SiteOrganizationRequest request) const override;
    QCoro::Task<SiteDesign> download(qint64 id) const override;
    QCoro::Task<SiteDesignSummary> save(SiteSaveRequest request) const override;
    QCoro::Task<void> deleteDesign(qint64 id, qint64 expectedRevision) const override;
    QCoro::Task<SitePresence> presence(SitePresenceRequest request) const override;
    QCoro::Task<SiteSharing> sharing(qint64 id) const override;
    QCoro::Task<SiteSharing> share(qint64 id, QString email, SiteShareRole role) const override;
    QCoro::Task<SiteSharing> setRole(qint64 id, qint64 userID, SiteShareRole role) const override;
    QCoro::Task<std::optional<SiteSharing>> unshare(qint64 id, qint64 userID) const override;

private:
    using Query = QList<std::pair<QString, QString>>;

    // The reply object of a 2xx answer, its "success" already known to be a boolean. Works on a
    // copy of the client, which may be gone before the reply arrives.
    static QCoro::Task<JSONObject> request(SiteSyncAPI self, QString path, Query query,
                                           std::optional<QByteArray> body);
    QCoro::Task<SiteSharing> sharingReply(QString path, Query query, std::optional<QByteArray> body,
                                          qint64 id) const;
    static SiteSharing checked(const std::optional<SiteSharing> &sharing, qint64 id);

    QUrl m_baseURL;
    NetworkSession m_session;
    Credential m_credential;
    Unauthorized m_unauthorized;
};

} // namespace lumetra
