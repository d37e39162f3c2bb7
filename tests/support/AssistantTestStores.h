#pragma once

#include "ai/accounts/AIAccountConnections.h"
#include "ai/accounts/AISettingsStore.h"
#include "ai/accounts/ChatGPTAuth.h"
#include "ai/accounts/ChatGPTOAuthClient.h"
#include "assistant/engine/views/AssistantWidgets.h"

#include <QSettings>
#include <QTemporaryDir>

namespace lumetra::test {

// Settings and accounts of their own for an assistant view under test: a local service and
// model chosen, no ChatGPT account, nothing on the network.
struct AssistantTestStores
{
    explicit AssistantTestStores(const QString &modelName = QStringLiteral("llama3"))
        : settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat)
        , store(&settings)
        , chatgpt(&settings, ChatGPTOAuthClient(NetworkSession{}),
                  [](const QString &) { return QString(); })
        , accounts(chatgpt, AIAccountServices{})
    {
        store.selectProvider(AIProvider::ollama);
        store.selectModel(modelName);
    }

    AssistantServices services() { return {store, accounts}; }

    QTemporaryDir dir;
    QSettings settings;
    AISettingsStore store;
    ChatGPTAuth chatgpt;
    AIAccountConnections accounts;
};

} // namespace lumetra::test
