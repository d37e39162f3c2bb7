/*
 * Runs qtkeychain's asynchronous jobs behind calls that return only once the job has finished.
 * Each method sets up its own job on the stack, and run() waits for it and gives its error code
 * back as the status.
 */
#include "platform/SecretStore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace lumetra {

namespace {

// qtkeychain's error codes are our statuses: NoError is 0 and EntryNotFound 1.
static_assert(QKeychain::NoError == SecretStore::kSuccess);
static_assert(QKeychain::EntryNotFound == SecretStore::kSecretNotFound);

int run(QKeychain::Job &job)
{
    // The job is a local of the caller, which may still read its result, so it must not delete
    // itself.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return int(job.error());
}

} // namespace

int KeychainSecretStore::read(const QString &service, const QString &account, QByteArray &data)
{
    QKeychain::ReadPasswordJob job(service);
    job.setKey(account);
    const int status = run(job);
    // On any other status the caller's data stays as it was.
    if (status == kSuccess)
        data = job.binaryData();
    return status;
}

int KeychainSecretStore::write(const QString &service, const QString &account,
                               const QByteArray &data)
{
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setBinaryData(data);
    return run(job);
}

int KeychainSecretStore::remove(const QString &service, const QString &account)
{
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    return run(job);
}

} // namespace lumetra
