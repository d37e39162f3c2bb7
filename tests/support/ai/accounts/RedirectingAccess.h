#pragma once

#include "ai/accounts/ChatGPTProtocol.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace lumetra::test {

using namespace Qt::StringLiterals;

// The transport seam: requests for the sign-in server's and the API's https hosts go to a local
// plain-HTTP server (the API's to a second one when given), so the product's own https and host
// rules stay as they are.
class RedirectingAccess : public QNetworkAccessManager
{
public:
    explicit RedirectingAccess(quint16 port, quint16 apiPort = 0)
        : m_port(port)
        , m_apiPort(apiPort ? apiPort : port)
    {
        setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        setTransferTimeout(0);
    }
    QList<QUrl> asked;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &original,
                                 QIODevice *data) override
    {
        asked.append(original.url());
        QNetworkRequest request = original;
        QUrl url = original.url();
        const bool api = url.host() == ChatGPTProtocol::apiResource().host();
        if (api || url.host() == QUrl(ChatGPTProtocol::issuer()).host()) {
            url.setScheme(u"http"_s);
            url.setHost(u"127.0.0.1"_s);
            url.setPort(api ? m_apiPort : m_port);
            request.setUrl(url);
        }
        return QNetworkAccessManager::createRequest(op, request, data);
    }

private:
    quint16 m_port = 0;
    quint16 m_apiPort = 0;
};

} // namespace lumetra::test
