#pragma once

#include <QPointer>

#include <chrono>

class QNetworkAccessManager;

namespace lumetra {

class CancelToken;

// What the caller lends to each request: the network access, the stop request and the clock.
struct NetworkSession
{
    // Created with no cache, no kept cookies and redirects left to the caller.
    QNetworkAccessManager *manager = nullptr;
    QPointer<CancelToken> cancel;
    // Multiplies every time-out; tests run a 300 s idle limit in milliseconds with it.
    double timeScale = 1.0;

    std::chrono::milliseconds scaled(std::chrono::milliseconds timeout) const
    {
        return std::chrono::milliseconds(qint64(double(timeout.count()) * timeScale));
    }
};

// A manager set up the way every AI request needs it (no cache, no cookie jar kept, no redirect
// followed, no transfer time-out of Qt's own).
QNetworkAccessManager *makeNetworkAccess(QObject *parent);

} // namespace lumetra
