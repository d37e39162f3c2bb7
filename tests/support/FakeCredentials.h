#pragma once

#include "ai/clients/AICredentials.h"

#include <functional>

namespace lumetra::test {

// Credentials of no account: `reading` answers each request, with the empty key when unset.
class FakeCredentials : public AICredentials
{
public:
    using Read = std::function<QCoro::Task<QString>(AIConfiguration configuration)>;

    explicit FakeCredentials(Read reading = {})
        : m_reading(std::move(reading))
    {
    }

    QCoro::Task<QString> read(AIConfiguration configuration) override
    {
        if (!m_reading)
            co_return QString();
        // Named: g++ 12 destroys temporaries of a co_await expression twice.
        QCoro::Task<QString> reading = m_reading(std::move(configuration));
        co_return co_await std::move(reading);
    }
    AIRequestAccount account(const AIConfiguration &) const override { return {}; }
    void failed(const AIRequestAccount &, const std::exception_ptr &) override {}

private:
    Read m_reading;
};

} // namespace lumetra::test
