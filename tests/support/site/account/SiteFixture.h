#pragma once

#include "model/ScenarioError.h"
#include "model/UserError.h"
#include "platform/CancelToken.h"
#include "platform/NetworkSession.h"
#include "platform/SignInBrowser.h"
#include "platform/TransportError.h"
#include "site/account/SiteAuthError.h"
#include "site/account/SiteOAuthConfiguration.h"
#include "site/account/SiteSyncAPI.h"
#include "site/account/SiteSyncError.h"
#include "support/QtPrinting.h"
#include "support/RunTask.h"
#include "support/SiteDouble.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace lumetra::test {

using namespace Qt::StringLiterals;

inline QString kindName(SiteSyncError::Kind kind)
{
    static const QStringList names{u"rejected"_s,
                                   u"unavailable"_s,
                                   u"unauthorized"_s,
                                   u"forbidden"_s,
                                   u"conflict"_s,
                                   u"missing"_s,
                                   u"invalidResponse"_s,
                                   u"wrongAccount"_s,
                                   u"busy"_s,
                                   u"localChanged"_s,
                                   u"changedBeforeDeletion"_s,
                                   u"deletionUnavailable"_s,
                                   u"collaborationUnavailable"_s,
                                   u"organizationUnavailable"_s};
    return names.at(int(kind));
}

inline QString kindName(SiteAuthError::Kind kind)
{
    static const QStringList names{
        u"invalidCallback"_s, u"denied"_s, u"invalidResponse"_s, u"reconnect"_s, u"unavailable"_s,
        u"keychain"_s,        u"busy"_s,   u"identityChanged"_s};
    return u"auth:"_s + names.at(int(kind));
}

// How a call ended, as one comparable word: "ok", a SiteSyncError kind ("rejected:" and the
// text for a refusal), "auth:" and a SiteAuthError kind, "transport", "cancelled", or the
// message of another UserError.
template <typename Call> QString outcome(Call call)
{
    try {
        call();
    } catch (const SiteSyncError &error) {
        return error.kind() == SiteSyncError::Kind::rejected ? u"rejected:"_s + error.text()
                                                             : kindName(error.kind());
    } catch (const SiteAuthError &error) {
        return kindName(error.kind());
    } catch (const TransportError &) {
        return u"transport"_s;
    } catch (const CancellationError &) {
        return u"cancelled"_s;
    } catch (const UserError &error) {
        return error.message();
    }
    return u"ok"_s;
}

template <typename T> QString outcomeOf(QCoro::Task<T> task)
{
    return outcome([&task] { runTask(std::move(task)); });
}

// A signed-in account "ana" on the shared double, and the network access the client borrows.
class SiteFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        site.reset();
        ana = site.addUser(u"ana"_s, u"ana@example.test"_s);
        token = site.issueTokens(ana).first;
    }

    SiteOAuthConfiguration configuration() const { return SiteOAuthConfiguration{site.issuer()}; }

    SiteSyncAPI api(SiteSyncAPI::Unauthorized unauthorized = {}) const
    {
        const QString sent = token;
        QUrl base = site.issuer();
        base.setPath(u"/api/v1"_s);
        return SiteSyncAPI(
            base, session, [sent]() -> QCoro::Task<QString> { co_return sent; },
            std::move(unauthorized));
    }

    // The requests of this test to one endpoint, oldest first.
    QList<JSONObject> requestsTo(const QString &endpoint)
    {
        QList<JSONObject> found;
        for (const JSONObject &request : site.requests()) {
            if (request.value(u"path"_s).toString().endsWith(u'/' + endpoint))
                found.append(request);
        }
        return found;
    }

    SiteDouble &site = SiteDouble::shared();
    std::unique_ptr<QNetworkAccessManager> access{makeNetworkAccess(nullptr)};
    CancelToken cancel;
    NetworkSession session{access.get(), &cancel, 1.0};
    qint64 ana = 0;
    QString token;
};

inline JSONObject bodyOf(const JSONObject &request)
{
    return JSONValue::parse(request.value(u"body"_s).toString().toUtf8()).toObject();
}

inline QString headerOf(const JSONObject &request, const QString &name)
{
    return request.value(u"headers"_s).toObject().value(name).toString();
}

inline JSONObject document(const QString &title)
{
    return JSONObject{{u"meta"_s, JSONObject{{u"title"_s, title}}}, {u"sessions"_s, JSONArray()}};
}

// A teacher's browser: opens the service's authorization page, follows its one redirect to the
// loopback listener and keeps what each page answered.
class DoubleBrowser : public SignInBrowser
{
public:
    explicit DoubleBrowser(QNetworkAccessManager *network)
        : m_network(network)
    {
    }

    bool open(const QUrl &url) override
    {
        opened = url;
        if (opens)
            visit(url);
        return opens;
    }
    void bringBack() override { ++broughtBack; }

    // The listener answers the browser before it hands over the callback.
    int landed()
    {
        return QTest::qWaitFor([this] { return statuses.size() == 2; }, 5000) ? statuses.at(1) : 0;
    }

    bool opens = true;
    QUrl opened;
    QUrl redirectedTo;
    // The authorization page's status, then the loopback page's.
    QList<int> statuses;
    int broughtBack = 0;

private:
    void visit(const QUrl &url)
    {
        QNetworkReply *reply = m_network->get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, &m_alive, [this, reply] {
            reply->deleteLater();
            statuses.append(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
            const QUrl next = QUrl::fromEncoded(reply->rawHeader("Location"), QUrl::StrictMode);
            if (statuses.size() == 1 && statuses.first() == 302 && next.isValid()) {
                redirectedTo = next;
                visit(next);
            }
        });
    }

    QNetworkAccessManager *m_network;
    // A page that ends after the sign-in has no browser left to tell.
    QObject m_alive;
};

} // namespace lumetra::test
