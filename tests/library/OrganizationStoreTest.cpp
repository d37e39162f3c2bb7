/*
 * Exercises OrganizationStore, which keeps folders and the folder, favourite flag and tags of each
 * item under string keys, and saves them to a JSON file. The key tests cover the static functions
 * that name an item; the others open a store on a file in a temporary folder, change it and look
 * at the archive in memory. Opening a second store on the same path shows what reached the disk.
 * Two signals are told apart throughout: archiveChanged for a change of content, and onLocalChange
 * for changes made by the user's calls but not by a key promotion.
 */
#include "library/OrganizationStore.h"

#include "library/OrganizationError.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

class StoreTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(u"organization.json"_s); }
    // Each call builds a new store that loads the file as it is now, so open()->archive() shows
    // the saved state next to that of a store already in use.
    std::unique_ptr<OrganizationStore> open()
    {
        return std::make_unique<OrganizationStore>(path());
    }

    QTemporaryDir m_dir;
};

ItemOrganization org(std::optional<QString> folder, bool favorite, QStringList tags)
{
    return {std::move(folder), favorite, std::move(tags)};
}

// Leaves the account and remote id unset, which makes the folder a local one.
ScenarioOrgFolder folder(const QString &id, const QString &name)
{
    ScenarioOrgFolder f;
    f.id = id;
    f.name = name;
    return f;
}

} // namespace

TEST(OrganizationKeys, FileKeys)
{
    // A file under the root gets "file:rel:" and its path from the root; any other keeps its whole
    // path after "file:". The root may end with a slash, and "./x/../" is resolved before the
    // comparison. An empty path gives "file:unknown".
    const struct
    {
        QString file;
        std::optional<QString> root;
        QString key;
    } cases[] = {
        {u"/home/a/Scénarios/Plan.json"_s, u"/home/a/Scénarios"_s, u"file:rel:Plan.json"_s},
        {u"/home/a/Scénarios/sub/Plan.json"_s, u"/home/a/Scénarios/"_s,
         u"file:rel:sub/Plan.json"_s},
        {u"/home/a/Scénarios/./x/../Plan.json"_s, u"/home/a/Scénarios"_s, u"file:rel:Plan.json"_s},
        // A sibling folder sharing the root's prefix is not under it.
        {u"/home/a/Scénarios2/Plan.json"_s, u"/home/a/Scénarios"_s,
         u"file:/home/a/Scénarios2/Plan.json"_s},
        {u"/tmp/Plan.json"_s, std::nullopt, u"file:/tmp/Plan.json"_s},
        {u"/tmp/Plan.json"_s, u"/home/a"_s, u"file:/tmp/Plan.json"_s},
        {u""_s, u"/home/a"_s, u"file:unknown"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(OrganizationStore::fileKey(c.file, c.root), c.key);
    }
    // The id is written in lower case without braces, whatever the case it was parsed from. The
    // account part is copied as it is, including its own colon.
    const QUuid id = QUuid::fromString(u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s);
    EXPECT_EQ(OrganizationStore::syncKey(u"abc#user:7"_s, id),
              u"sync:abc#user:7:0f8fad5b-d9cb-469f-a165-70867728950e"_s);
    EXPECT_EQ(OrganizationStore::remoteKey(u"abc#user:7"_s, 42), u"remote:abc#user:7:42"_s);
}

TEST(OrganizationKeys, DocumentKeys)
{
    const SyncDocumentIdentity identity{
        QUuid::fromString(u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s), u"acct"_s};
    const QString sync = u"sync:acct:0f8fad5b-d9cb-469f-a165-70867728950e"_s;
    const std::optional<QString> root = u"/home/a/Scénarios"_s;
    const QString file = u"/home/a/Scénarios/Plan.json"_s;
    // keys holds the expected primary key followed by its fallbacks, strongest first: remote,
    // sync, file. The remote key needs the account from the identity, so 42 without an identity is
    // ignored. An empty path adds no file key here, and when nothing is left there is no result at
    // all.
    const struct
    {
        const char *name;
        std::optional<SyncDocumentIdentity> identity;
        std::optional<qint64> remoteID;
        QString file;
        std::optional<QStringList> keys;
    } cases[] = {
        {"known to the site", identity, 42, file,
         QStringList{u"remote:acct:42"_s, sync, u"file:rel:Plan.json"_s}},
        {"synced, not uploaded", identity, std::nullopt, file,
         QStringList{sync, u"file:rel:Plan.json"_s}},
        {"synced record without a file", identity, std::nullopt, QString(), QStringList{sync}},
        {"plain local file", std::nullopt, std::nullopt, file,
         QStringList{u"file:rel:Plan.json"_s}},
        {"a remote id needs an identity", std::nullopt, 42, file,
         QStringList{u"file:rel:Plan.json"_s}},
        {"untitled", std::nullopt, std::nullopt, QString(), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto keys = OrganizationStore::documentKeys(c.identity, c.remoteID, c.file, root);
        ASSERT_EQ(keys.has_value(), c.keys.has_value());
        if (keys) {
            // Joining primary and fallbacks into one list checks the order as well as the content.
            EXPECT_EQ(QStringList{keys->primary} + keys->fallbacks, *c.keys);
        }
    }
}

TEST_F(StoreTest, OrganizationReadsTheFirstKeyWithAnEntryAndDropsGoneFolders)
{
    auto store = open();
    const ScenarioOrgFolder kept = store->createFolder(u"Cycle 3"_s, FolderColor::Teal, {}, false);
    const ScenarioOrgFolder gone = store->createFolder(u"Ancien"_s, FolderColor::Rose, {}, false);
    store->setOrganization(org(kept.id, true, {u"a"_s}), u"sync:k:1"_s, {});
    store->setOrganization(org(gone.id, false, {u"b"_s}), u"file:rel:B.json"_s, {});
    // Deleted after an item was filed in it, so that the reads below meet an item whose folder has
    // gone.
    store->deleteFolder(gone.id);

    // remote:k:9 has no entry, so the first fallback answers and file:rel:A.json is never needed.
    // B.json keeps its tag but loses its folder. With no entry under any key, the result is a
    // default value.
    EXPECT_EQ(store->organization(u"remote:k:9"_s, {u"sync:k:1"_s, u"file:rel:A.json"_s}),
              org(kept.id, true, {u"a"_s}));
    EXPECT_EQ(store->organization(u"file:rel:B.json"_s), org(std::nullopt, false, {u"b"_s}));
    EXPECT_EQ(store->organization(u"nothing"_s, {u"neither"_s}), ItemOrganization());
}

TEST_F(StoreTest, PromoteKeyMerges)
{
    // from sits under the old file key and to under the new sync key before the promotion;
    // expected is what the sync key holds afterwards. In the third row both have a folder and G,
    // from the new key, wins. Its tags eco and z stay first, x is added, and Éco is dropped
    // because it equals eco once case and accents are ignored.
    const struct
    {
        const char *name;
        std::optional<ItemOrganization> from;
        std::optional<ItemOrganization> to;
        std::optional<ItemOrganization> expected;
    } cases[] = {
        {"moves when the new key is free", org(u"F"_s, true, {u"x"_s}), std::nullopt,
         org(u"F"_s, true, {u"x"_s})},
        {"nothing under the old key", std::nullopt, org(u"G"_s, false, {u"y"_s}),
         org(u"G"_s, false, {u"y"_s})},
        {"new key's folder wins, favourite either, tags united",
         org(u"F"_s, true, {u"x"_s, u"Éco"_s}), org(u"G"_s, false, {u"eco"_s, u"z"_s}),
         org(u"G"_s, true, {u"eco"_s, u"z"_s, u"x"_s})},
        {"old folder when the new key has none", org(u"F"_s, false, {}),
         org(std::nullopt, true, {u"z"_s}), org(u"F"_s, true, {u"z"_s})},
        {"an empty folder id counts as none", org(u"F"_s, false, {}), org(u""_s, false, {u"z"_s}),
         org(u"F"_s, false, {u"z"_s})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OrganizationArchive archive;
        // Both ids used in the table must name existing folders.
        archive.folders = {folder(u"F"_s, u"Un"_s), folder(u"G"_s, u"Deux"_s)};
        if (c.from)
            archive.items.insert(u"file:rel:A.json"_s, *c.from);
        if (c.to)
            archive.items.insert(u"sync:k:1"_s, *c.to);
        // Writing the file directly puts the entries in place exactly as given, such as the empty
        // folder id, without going through setOrganization(). Truncate matters because every row
        // reuses the path, and the file must be closed before open() reads it.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(archive.toJson());
        file.close();

        auto store = open();
        int localChanges = 0;
        store->onLocalChange = [&] { ++localChanges; };
        QSignalSpy changed(store.get(), &OrganizationStore::archiveChanged);
        store->promoteKey(u"file:rel:A.json"_s, u"sync:k:1"_s);
        // Promoting a key is not a local change, so the callback stays silent even when the
        // archive changes. With nothing under the old key, archiveChanged stays silent too.
        EXPECT_EQ(localChanges, 0);
        EXPECT_EQ(changed.size(), c.from ? 1 : 0);
        EXPECT_FALSE(store->archive().items.contains(u"file:rel:A.json"_s));
        const auto stored = store->archive().items.constFind(u"sync:k:1"_s);
        ASSERT_EQ(stored != store->archive().items.cend(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(*stored, *c.expected);
        }
        // The promotion is on disk.
        EXPECT_EQ(open()->archive(), store->archive());
    }
}

TEST_F(StoreTest, PromoteKeyToItselfChangesNothing)
{
    auto store = open();
    store->setOrganization(org(std::nullopt, true, {}), u"file:rel:A.json"_s, {});
    QSignalSpy changed(store.get(), &OrganizationStore::archiveChanged);
    // With equal keys, merging and then removing the old entry would lose the item, so this must
    // do nothing.
    store->promoteKey(u"file:rel:A.json"_s, u"file:rel:A.json"_s);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_TRUE(store->archive().items.contains(u"file:rel:A.json"_s));
}

TEST_F(StoreTest, SetOrganizationSavesAndSignalsOnlyOnChange)
{
    auto store = open();
    int localChanges = 0;
    store->onLocalChange = [&] { ++localChanges; };
    QSignalSpy changed(store.get(), &OrganizationStore::archiveChanged);

    // Spaces are trimmed and runs of them collapsed, giving "Cycle 3". The second tag then equals
    // the first when case is ignored, and the first spelling is kept.
    store->setOrganization(org(std::nullopt, false, {u" Cycle  3 "_s, u"cycle 3"_s}),
                           u"remote:k:1"_s, {u"sync:k:1"_s});
    EXPECT_EQ(store->organization(u"remote:k:1"_s).tags, QStringList{u"Cycle 3"_s});
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(localChanges, 1);

    // Same value after normalisation: nothing published, nothing signalled.
    store->setOrganization(org(std::nullopt, false, {u"Cycle 3"_s}), u"remote:k:1"_s,
                           {u"sync:k:1"_s});
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(localChanges, 1);

    // Fallback entries go; an empty value removes the primary entry; a missing folder is dropped.
    store->setOrganization(org(std::nullopt, true, {}), u"sync:k:2"_s, {});
    // The primary key is also listed among the fallbacks and must cope with that. The value is
    // empty once the unknown folder is dropped, so nothing is stored, but removing the sync:k:2
    // entry is still a change: 1 from above, 1 from the line before and 1 here make 3.
    store->setOrganization(org(u"no-such-folder"_s, false, {}), u"remote:k:2"_s,
                           {u"sync:k:2"_s, u"remote:k:2"_s});
    EXPECT_FALSE(store->archive().items.contains(u"sync:k:2"_s));
    EXPECT_FALSE(store->archive().items.contains(u"remote:k:2"_s));
    EXPECT_EQ(localChanges, 3);
    EXPECT_EQ(open()->archive(), store->archive());
}

TEST_F(StoreTest, AllTagsMostUsedFirstThenByName)
{
    auto store = open();
    store->setOrganization(org(std::nullopt, false, {u"maths"_s, u"Éco"_s}), u"a"_s, {});
    store->setOrganization(org(std::nullopt, false, {u"eco"_s, u"zoologie"_s}), u"b"_s, {});
    store->setOrganization(org(std::nullopt, false, {u"Zoologie"_s, u"Arts"_s, u"cycle 10"_s}),
                           u"c"_s, {});
    store->setOrganization(org(std::nullopt, false, {u"cycle 9"_s}), u"d"_s, {});
    // Éco and eco count as one tag, as do zoologie and Zoologie, and the spelling shown is that of
    // the earlier item. Tags with the same count go by name, ignoring case and accents and
    // comparing digits as numbers, so cycle 9 precedes cycle 10.
    const QList<OrganizationStore::TagCount> expected{{u"Éco"_s, 2},      {u"zoologie"_s, 2},
                                                      {u"Arts"_s, 1},     {u"cycle 9"_s, 1},
                                                      {u"cycle 10"_s, 1}, {u"maths"_s, 1}};
    EXPECT_EQ(store->allArchiveTags(), expected);
    // Items read through their fallbacks; an item without an entry adds nothing.
    EXPECT_EQ(store->allTags({{u"x"_s, {u"d"_s}}, {u"y"_s, {}}}),
              (QList<OrganizationStore::TagCount>{{u"cycle 9"_s, 1}}));
}

TEST_F(StoreTest, FolderErrors)
{
    auto store = open();
    const ScenarioOrgFolder local =
        store->createFolder(u"Sciences"_s, FolderColor::Green, {}, false);
    const ScenarioOrgFolder other =
        store->createFolder(u"Histoire"_s, FolderColor::Amber, u"account-b"_s, false);
    using Kind = OrganizationError::Kind;
    // error is empty when the call must succeed. The calls run only in the loop, in table order
    // and on one shared store, so a folder created by an accepted row is still there for the rows
    // after it.
    const struct
    {
        const char *name;
        std::function<void()> call;
        std::optional<Kind> error;
        QString message;
    } cases[] = {
        {"empty name", [&] { store->createFolder(u" \n "_s, FolderColor::Slate, {}, false); },
         Kind::EmptyFolderName, u"Saisissez un nom de dossier."_s},
        {"duplicate ignoring case and accents",
         [&] { store->createFolder(u"  SCIENCES "_s, FolderColor::Slate, {}, false); },
         Kind::DuplicateFolderName, u"Un dossier porte déjà ce nom."_s},
        {"another account's folder is not visible",
         [&] { store->createFolder(u"histoire"_s, FolderColor::Slate, u"account-a"_s, false); },
         std::nullopt,
         {}},
        {"the same account's folder is",
         [&] { store->createFolder(u"HISTOIRE"_s, FolderColor::Slate, u"account-b"_s, false); },
         Kind::DuplicateFolderName, u"Un dossier porte déjà ce nom."_s},
        {"rename of an unknown folder", [&] { store->renameFolder(u"nope"_s, u"X"_s, {}); },
         Kind::FolderNotFound, u"Dossier introuvable."_s},
        {"rename to empty", [&] { store->renameFolder(local.id, u"  "_s, {}); },
         Kind::EmptyFolderName, u"Saisissez un nom de dossier."_s},
        {"rename to its own name",
         [&] { store->renameFolder(local.id, u"Sciences"_s, {}); },
         std::nullopt,
         {}},
        {"rename onto another visible folder",
         [&] { store->renameFolder(other.id, u"sciences"_s, {}); }, Kind::DuplicateFolderName,
         u"Un dossier porte déjà ce nom."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A call that returns normally must be one with no expected error. Only OrganizationError
        // is caught; any other exception fails the test.
        try {
            c.call();
            EXPECT_FALSE(c.error.has_value());
        } catch (const OrganizationError &error) {
            ASSERT_TRUE(c.error.has_value());
            EXPECT_EQ(error.kind(), *c.error);
            EXPECT_EQ(error.message(), c.message);
        }
    }
    // Automatic numbering never refuses.
    EXPECT_EQ(store->createFolder(u"Sciences"_s, FolderColor::Slate, {}, true).name,
              u"Sciences 2"_s);
    EXPECT_EQ(store->createFolder(u""_s, FolderColor::Slate, {}, true).name, u"Nouveau dossier"_s);
}

TEST_F(StoreTest, FolderChangesSignalLocalChanges)
{
    auto store = open();
    int localChanges = 0;
    store->onLocalChange = [&] { ++localChanges; };
    const ScenarioOrgFolder folder = store->createFolder(u"Un"_s, FolderColor::Slate, {}, false);
    EXPECT_EQ(localChanges, 1);
    // The folder already has this colour and this name, so neither call counts. The two real
    // changes further down bring the total from 1 to 3.
    store->setFolderColor(folder.id, FolderColor::Slate);
    store->renameFolder(folder.id, u"Un"_s, {});
    EXPECT_EQ(localChanges, 1);
    store->setFolderColor(folder.id, FolderColor::Purple);
    store->renameFolder(folder.id, u"Deux"_s, {});
    EXPECT_EQ(localChanges, 3);
    EXPECT_EQ(store->folder(folder.id)->name, u"Deux"_s);
    EXPECT_EQ(store->folder(folder.id)->color, FolderColor::Purple);
}

TEST_F(StoreTest, DeleteFolderUnfilesItsItems)
{
    // The archive is written by hand because the folder R needs a remote id, which createFolder()
    // takes no argument for.
    OrganizationArchive archive;
    ScenarioOrgFolder remote = folder(u"R"_s, u"Sur le site"_s);
    remote.accountKey = u"acct"_s;
    remote.remoteID = 12;
    archive.folders = {folder(u"L"_s, u"Local"_s), remote};
    archive.items = {{u"a"_s, org(u"L"_s, false, {})},
                     {u"b"_s, org(u"L"_s, true, {})},
                     {u"c"_s, org(u"R"_s, false, {u"t"_s})}};
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive.toJson());
    file.close();
    auto store = open();

    store->deleteFolder(u"L"_s);
    store->deleteFolder(u"R"_s);
    // Item a had nothing but its folder, so its entry goes. b keeps its favourite flag and c its
    // tag, both without a folder.
    EXPECT_FALSE(store->archive().items.contains(u"a"_s));
    EXPECT_EQ(store->archive().items.value(u"b"_s), org(std::nullopt, true, {}));
    EXPECT_EQ(store->archive().items.value(u"c"_s), org(std::nullopt, false, {u"t"_s}));
    // A folder the site knows waits for the sync to delete it there.
    ASSERT_EQ(store->archive().folders.size(), 1);
    EXPECT_TRUE(store->archive().folders.first().pendingDeletion);
    // While it waits, the folder is hidden from folder() and visibleFolders(), and renaming it
    // fails as if it didn't exist.
    EXPECT_FALSE(store->folder(u"R"_s));
    EXPECT_TRUE(store->visibleFolders(u"acct"_s).isEmpty());
    EXPECT_THROW(store->renameFolder(u"R"_s, u"X"_s, {}), OrganizationError);
}

TEST_F(StoreTest, VisibleFoldersAreLocalPlusTheAccountsSortedByName)
{
    auto store = open();
    // One folder for account a, one for account b and two without an account, created out of
    // order. b's folder must appear in neither list.
    store->createFolder(u"dossier 10"_s, FolderColor::Slate, {}, false);
    store->createFolder(u"Dossier 9"_s, FolderColor::Slate, u"a"_s, false);
    store->createFolder(u"Éco"_s, FolderColor::Slate, u"b"_s, false);
    store->createFolder(u"arts"_s, FolderColor::Slate, {}, false);
    auto names = [&](const std::optional<QString> &account) {
        QStringList list;
        for (const ScenarioOrgFolder &folder : store->visibleFolders(account))
            list.append(folder.name);
        return list;
    };
    EXPECT_EQ(names(std::nullopt), (QStringList{u"arts"_s, u"dossier 10"_s}));
    // Local and account folders are sorted together, ignoring case and with 9 before 10.
    EXPECT_EQ(names(u"a"_s), (QStringList{u"arts"_s, u"Dossier 9"_s, u"dossier 10"_s}));
    // A folder created later must take its sorted place and not go to the end.
    store->createFolder(u"Biologie"_s, FolderColor::Slate, u"a"_s, false);
    EXPECT_EQ(names(u"a"_s),
              (QStringList{u"arts"_s, u"Biologie"_s, u"Dossier 9"_s, u"dossier 10"_s}));
}

TEST_F(StoreTest, SurvivesARestart)
{
    // Copied out of the inner block, whose end destroys the first store, so the second one can
    // rely only on the file.
    OrganizationArchive saved;
    {
        auto store = open();
        const ScenarioOrgFolder folder =
            store->createFolder(u"Été"_s, FolderColor::Orange, u"acct"_s, false);
        // A decomposed path must come back byte for byte.
        store->setOrganization(org(folder.id, true, {u"b"_s, u"a"_s}),
                               u"file:rel:e\u0301te\u0301.json"_s, {});
        saved = store->archive();
    }
    auto store = open();
    EXPECT_EQ(store->archive(), saved);
    EXPECT_EQ(store->problem(), std::nullopt);
    EXPECT_TRUE(store->archive().items.contains(u"file:rel:e\u0301te\u0301.json"_s));
    const QByteArray bytes = [&] {
        QFile file(path());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    // The file is compact JSON on a single line, with folders first.
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_TRUE(bytes.startsWith("{\"folders\":"));
}

TEST_F(StoreTest, ReadsLeniently)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Unknown fields and the version number don't stop the load. The folder without an id and the
    // number 3 are skipped. " TEAL " is trimmed and matched without regard to case, while the
    // unknown colour falls back to Slate. Item a loses only its tag 2; b has no usable content
    // left, the next item has no key and the last is not an object, so one item remains out of
    // four.
    file.write(R"({"version": 7, "future": true,
        "folders": [{"id": "F", "name": "Un", "color": " TEAL "}, {"name": "sans id"}, 3,
                    {"id": "G", "name": "Deux", "color": "mauve", "remoteId": 4}],
        "items": [{"key": "a", "folderId": "F", "favorite": true, "tags": ["x", 2, "y"]},
                  {"key": "b", "tags": "pas une liste"}, {"favorite": true}, "rien"]})");
    file.close();
    auto store = open();
    EXPECT_EQ(store->problem(), std::nullopt);
    ASSERT_EQ(store->archive().folders.size(), 2);
    EXPECT_EQ(store->archive().folders.at(0).color, FolderColor::Teal);
    EXPECT_EQ(store->archive().folders.at(1).color, FolderColor::Slate);
    EXPECT_EQ(store->archive().folders.at(1).remoteID, 4);
    EXPECT_EQ(store->archive().items.size(), 1);
    EXPECT_EQ(store->organization(u"a"_s), org(u"F"_s, true, {u"x"_s, u"y"_s}));
}

TEST_F(StoreTest, DamagedFileIsKeptAsideAndReported)
{
    // JSON cut off in the middle, so that parsing fails as a whole, unlike the odd entries that a
    // lenient read skips.
    const QByteArray damaged = "{\"folders\": [ {\"id\": ";
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();

    auto store = open();
    ASSERT_TRUE(store->problem().has_value());
    EXPECT_TRUE(store->archive().items.isEmpty());
    // The store adds a varying part to the name, so the copy is found by pattern. The message must
    // name that file, so the user can find it.
    const QStringList aside =
        QDir(m_dir.path()).entryList({u"organization.damaged-*.json"_s}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(store->problem()->contains(aside.first()));
    // Shown once, by the first window that asks.
    EXPECT_EQ(store->takeUnreportedProblem(), store->problem());
    EXPECT_EQ(store->takeUnreportedProblem(), std::nullopt);
    QFile kept(m_dir.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The copy must hold the original bytes, with nothing repaired or dropped.
    EXPECT_EQ(kept.readAll(), damaged);

    // Later saves go to a fresh file and never touch the damaged one.
    store->setOrganization(org(std::nullopt, true, {}), u"a"_s, {});
    EXPECT_EQ(open()->organization(u"a"_s).isFavorite, true);
    // Still one copy: the reopened store read a valid file and set nothing aside.
    EXPECT_EQ(QDir(m_dir.path()).entryList({u"organization.damaged-*.json"_s}).size(), 1);
}

TEST_F(StoreTest, DeferredWritesSaveWhenResumed)
{
    auto store = open();
    store->setDefersWrites(true);
    store->setOrganization(org(std::nullopt, true, {}), u"a"_s, {});
    // The change is visible in memory but not yet written. The folder was empty at the start, so
    // the missing file also shows that opening a store writes nothing.
    EXPECT_TRUE(store->hasUnsavedChanges());
    EXPECT_FALSE(QFile::exists(path()));
    // Turning deferral off saves before the call returns; no further change or event loop is
    // needed.
    store->setDefersWrites(false);
    EXPECT_FALSE(store->hasUnsavedChanges());
    EXPECT_TRUE(open()->organization(u"a"_s).isFavorite);
}

TEST(OrganizationStoreDefaultFile, LivesInTheApplicationDataFolder)
{
    // Only the path is checked and no store is opened on it. The second check needs HOME to be set
    // to the folder that holds the application data.
    EXPECT_TRUE(OrganizationStore::defaultFilePath().endsWith(u"/organization.json"_s));
    EXPECT_TRUE(OrganizationStore::defaultFilePath().startsWith(qEnvironmentVariable("HOME")));
}
