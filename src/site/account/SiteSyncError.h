#pragma once

#include "model/UserError.h"

#include <QString>

namespace lumetra {

// The one error of the web service's REST operations, of the sync and of sharing and presence.
// Its message is the finished user text; `rejected` carries the service's own words unchanged.
class SiteSyncError : public UserError
{
public:
    enum class Kind {
        rejected,
        unavailable,
        unauthorized,
        forbidden,
        conflict,
        missing,
        invalidResponse,
        wrongAccount,
        busy,
        localChanged,
        changedBeforeDeletion,
        deletionUnavailable,
        collaborationUnavailable,
        organizationUnavailable,
    };

    // Every kind but `rejected`, which needs its text.
    explicit SiteSyncError(Kind kind);
    static SiteSyncError rejected(const QString &text);

    Kind kind() const { return m_kind; }
    // The service's text of `rejected`; empty for the other kinds.
    const QString &text() const { return m_text; }

    bool operator==(const SiteSyncError &other) const
    {
        return m_kind == other.m_kind && m_text == other.m_text;
    }

private:
    SiteSyncError(Kind kind, const QString &text, const QString &message);
    static QString describe(Kind kind);

    Kind m_kind = Kind::invalidResponse;
    QString m_text;
};

} // namespace lumetra
