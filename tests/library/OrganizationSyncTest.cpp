#include "library/OrganizationStore.h"
#include "support/RunTask.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Answers every action with the same reply and records what it was asked.
class ScriptedService : public OrganizationService
{
public:
    explicit ScriptedService(OrganizationReply reply)
        : m_reply(std::move(reply))
    {
    }
    QCoro::Task<OrganizationReply> organize(OrganizationAction action) override
    {
        asked.append(action);
        co_return m_reply;
    }
    QList<OrganizationAction> asked;

private:
    OrganizationReply m_reply;
};

// A reply that does not say success is a failure whatever else it holds: nothing of it is kept.
TEST(OrganizationSyncTest, AReplyWithoutSuccessIsRefusedAndKeptAsTheProblem)
{
    QTemporaryDir dir;
    OrganizationStore store(dir.filePath(u"organization.json"_s));
    const ScenarioOrgFolder made =
        store.createFolder(u"Carnet"_s, FolderColor::Teal, u"acct"_s, false);
    const OrganizationReply refused{false, RemoteOrganizationFolder{7, u"Carnet"_s, u"teal"_s}};
    const OrganizationReply accepted{true, RemoteOrganizationFolder{7, u"Carnet"_s, u"teal"_s}};
    int changes = 0;
    store.onLocalChange = [&] { ++changes; };

    auto service = std::make_shared<ScriptedService>(refused);
    test::runTask(store.synchronize(u"acct"_s, {}, {}, service));
    ASSERT_EQ(service->asked.size(), 1);
    EXPECT_EQ(service->asked[0].kind, OrganizationAction::Kind::createFolder);
    EXPECT_TRUE(store.syncProblem().has_value());
    EXPECT_EQ(store.folder(made.id)->remoteID, std::nullopt);
    EXPECT_FALSE(store.synchronizing());

    test::runTask(
        store.synchronize(u"acct"_s, {}, {}, std::make_shared<ScriptedService>(accepted)));
    EXPECT_EQ(store.syncProblem(), std::nullopt);
    EXPECT_EQ(store.folder(made.id)->remoteID, 7);
    // What the sync writes is not the user's change: it schedules no further sync.
    EXPECT_EQ(changes, 0);
}

} // namespace
