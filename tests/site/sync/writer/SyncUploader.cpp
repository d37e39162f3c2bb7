// site_sync_uploader ROOT ACCOUNT_KEY API TOKEN AUTHORITY: synchronises, one after another, every
// record of that account's store that was never uploaded, against the site at API (its TLS
// certificate signed by AUTHORITY), printing "synced" after each, until it is killed or done.
#include "library/OrganizationStore.h"
#include "platform/CancelToken.h"
#include "platform/NetworkSession.h"
#include "site/account/SiteSyncAPI.h"
#include "site/sync/SiteAutomaticSync.h"
#include "site/sync/SiteSyncDisk.h"
#include "site/sync/SiteSyncWorkspace.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <qcoro/qcorotask.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// Records are taken strictly one at a time: the next synchronize() starts only after the previous
// one has returned or thrown. The workspace is held by reference across suspensions, so it must
// outlive the coroutine.
QCoro::Task<void> uploadAll(SiteSyncWorkspace &workspace)
{
    // Ids are copied out before the first co_await, so the loop below doesn't walk the record list
    // while uploads are suspended.
    QList<QUuid> waiting;
    for (const SiteSyncRecord &r : workspace.records()) {
        if (!r.remoteID)
            waiting.append(r.id);
    }
    for (const QUuid &id : std::as_const(waiting)) {
        try {
            co_await workspace.synchronize(id);
        } catch (const UserError &) {
            std::printf("failed\n");
        }
        // Reached after a UserError too, so a reader gets one such line per attempted record; the
        // flush also pushes out a preceding "failed".
        std::printf("synced\n");
        std::fflush(stdout);
    }
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 6)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    const SiteSyncAccount account{QString::fromLocal8Bit(argv[2]), u"uploader"_s};
    const QUrl api(QString::fromLocal8Bit(argv[3]));
    const QString token = QString::fromLocal8Bit(argv[4]);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Added to the default authorities rather than replacing them, and installed before the
    // network objects exist, so that requests without their own TLS settings accept the test site.
    tls.addCaCertificates(QSslCertificate::fromPath(QString::fromLocal8Bit(argv[5])));
    QSslConfiguration::setDefaultConfiguration(tls);

    OrganizationStore organization(root + u"/uploader-organization.json"_s);
    // The session below keeps raw pointers to this manager and to the cancel token; both are
    // declared before the workspace and so destroyed after it.
    std::unique_ptr<QNetworkAccessManager> access(makeNetworkAccess(nullptr));
    CancelToken cancel;
    auto service =
        std::make_unique<SiteSyncAPI>(api, NetworkSession{access.get(), &cancel, 1.0},
                                      [token]() -> QCoro::Task<QString> { co_return token; });
    SiteSyncWorkspace workspace(account, std::move(service), SiteSyncDisk::open(root),
                                organization);
    workspace.automatic().setOrganizationSyncDelay(std::chrono::hours(1));
    // QCoro runs the body at once up to its first suspension; what follows is resumed from the
    // event loop.
    QCoro::Task<void> running = uploadAll(workspace);
    return app.exec();
}
