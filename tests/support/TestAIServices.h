#pragma once

#include "ai/accounts/AIServices.h"

#include <QSettings>
#include <QTemporaryDir>

namespace lumetra::test {

// AI services of a test's own: fresh settings in a temporary file, no ChatGPT account and no
// keyring behind it, account tools that do nothing, nothing on the network.
struct TestAIServices
{
    TestAIServices()
        : defaults(dir.filePath(QStringLiteral("ai.ini")), QSettings::IniFormat)
        , ai(setup(&defaults))
    {
    }

    static AIServices::Setup setup(QSettings *defaults)
    {
        AIServices::Setup setup;
        setup.defaults = defaults;
        setup.chatGPTClient = ChatGPTOAuthClient(NetworkSession{});
        setup.readVault = [](const QString &) { return QString(); };
        setup.writeVault = [](const QString &, const QString &) {};
        setup.tools = AIAccountServices{};
        return setup;
    }

    QTemporaryDir dir;
    QSettings defaults;
    AIServices ai;
};

} // namespace lumetra::test
