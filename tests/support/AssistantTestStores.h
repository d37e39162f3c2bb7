#pragma once

#include "ai/accounts/AISettingsStore.h"
#include "assistant/engine/views/AssistantWidgets.h"
#include "support/TestAIServices.h"

namespace lumetra::test {

// AI services of their own for an assistant view under test, a local service and model chosen.
struct AssistantTestStores : TestAIServices
{
    explicit AssistantTestStores(const QString &modelName = QStringLiteral("llama3"))
        : store(ai.settings())
    {
        store.selectProvider(AIProvider::ollama);
        store.selectModel(modelName);
    }

    // Without a settings screen: the sheets hold only their button.
    AssistantServices services() { return {store, ai.status(), ai.credentials(), {}}; }

    AISettingsStore &store;
};

} // namespace lumetra::test
