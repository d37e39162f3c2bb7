#pragma once

#include "model/JSONValue.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <utility>

namespace lumetra::test {

// The web service's double (tests/support/site-double/site_double.py) as a child process: real
// TLS on 127.0.0.1 under a certificate authority that only this test process trusts, state in
// memory, steered line by line through its standard input.
class SiteDouble
{
public:
    SiteDouble();
    ~SiteDouble();
    SiteDouble(const SiteDouble &) = delete;
    SiteDouble &operator=(const SiteDouble &) = delete;

    // One double per test process, started on first use and stopped with the application.
    static SiteDouble &shared();
    // Makes this process trust the double's certificate authority (a peer process of a test).
    static void trust(const QString &caPath);

    QUrl issuer() const { return m_issuer; }
    quint16 port() const { return quint16(m_issuer.port()); }
    // The double's own server certificate (PEM), for clients that keep their own trust store.
    QString serverCertificatePath() const
    {
        return m_folder.path() + QStringLiteral("/server.pem");
    }
    // The certificate authority (PEM) the double's certificate comes from.
    QString authorityPath() const { return m_authority; }

    // Sends one control command ({"cmd": name, ...members}) and returns its answer; a refused
    // command fails the test.
    JSONValue command(const QString &name, JSONObject members = {});

    void reset() { command(QStringLiteral("reset")); }
    qint64 addUser(const QString &username, const QString &email);
    // A fresh access and refresh token of the user, without the browser.
    std::pair<QString, QString> issueTokens(qint64 user);
    // Queues one fault for the next request to the endpoint ("get_design.php", "oauth-token.php").
    void fault(const QString &endpoint, JSONObject fault);
    qint64 createDesign(qint64 owner, const QString &title, const JSONObject &document,
                        const JSONObject &members = {});
    void advance(double seconds);
    // The requests received so far, oldest first; `clear` forgets them.
    QList<JSONObject> requests(bool clear = false);
    // The service's copy of a design, or null.
    JSONValue design(qint64 id);

private:
    QByteArray readLine();

    QTemporaryDir m_folder;
    QProcess m_process;
    QUrl m_issuer;
    QString m_authority;
};

} // namespace lumetra::test
