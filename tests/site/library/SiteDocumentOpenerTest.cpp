// A synced record opens from its copy in the save folder, written when missing and brought up
// to the record only while it still holds the copy last agreed with the site.
#include "site/library/SiteDocumentOpener.h"

#include "editor/DocumentController.h"
#include "model/ScenarioDocument.h"
#include "model/ScenarioFolder.h"
#include "platform/SafeFiles.h"
#include "support/site/sync/EngineFixture.h"

#include <QDir>
#include <QFileInfo>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// Checks how SiteDocumentOpener::open gets from a record's id to an OpenDocument. It recognises a
// copy by the identity stored in the file, not by the file's name, and writes a new copy when none
// is found. The tests prepare a record with put and files in the remembered save folder, then call
// open and look at the document and the disk. The record's local scenario is the content to show,
// and its base decides whether an existing copy may be replaced.
class SiteDocumentOpenerTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        folder = files.filePath(u"Scénarios"_s);
        QDir().mkpath(folder);
        ScenarioFolder::remember(folder);
    }

    // Commits the record and returns it, since the tests need its id for the identity in the file.
    // A base stands for a past exchange with the site, so the remote fields are filled in only
    // when there is one.
    SiteSyncRecord put(const Scenario &local, const std::optional<Scenario> &base)
    {
        SiteSyncRecord r = record(u"Séance"_s);
        r.local = local;
        r.base = base;
        if (base) {
            r.remoteID = 7;
            r.revision = 2;
            r.lastSyncedAt = QDateTime::currentDateTimeUtc();
        }
        SiteSyncWorkspaceAccess::commit(*workspace, {r}, r.id);
        return r;
    }

    SyncDocumentIdentity identityOf(const SiteSyncRecord &r) const { return {r.id, account.key}; }

    QTemporaryDir files;
    QString folder;
    DocumentController controller;
    const Scenario older = scenarioWith({{u"name"_s, u"Séance"_s}});
    const Scenario newer = withMeta(older, u"a"_s, u"site"_s);
    const Scenario edited = withMeta(older, u"a"_s, u"edited here"_s);
};

TEST_F(SiteDocumentOpenerTest, ALinkedCopyIsRewrittenOnlyWhileItHoldsTheRecordsBase)
{
    // The record's local scenario is newer in each case. In the first, the file equals the base,
    // so replacing it loses no local work. In the second, edited differs from older and is kept;
    // in the third there is no base to compare with, so the file is kept too.
    const struct
    {
        const char *name;
        Scenario onDisk;
        std::optional<Scenario> base;
        Scenario opened;
    } cases[] = {
        {"the copy last agreed with the site", older, older, newer},
        {"edits made here since", edited, older, edited},
        {"a record never synchronised", edited, std::nullopt, edited},
        {"already the record's content", newer, older, newer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SiteSyncRecord r = put(newer, c.base);
        const QString file = folder + u"/Copie.json"_s;
        // The cases share one file name, so the copy left by the case before has to go first.
        QFile::remove(file);
        SafeFiles::writeNew(file, ScenarioDocument::data(c.onDisk, identityOf(r), false));
        OpenDocument *document = SiteDocumentOpener::open(r.id, *workspace, controller);
        ASSERT_TRUE(document);
        // Copie.json is found although the record's title is Séance, so the match was made on the
        // identity and no second file was opened.
        EXPECT_EQ(document->filePath(), file);
        EXPECT_EQ(document->currentScenario(), c.opened);
        EXPECT_EQ(document->document().syncIdentity, identityOf(r));
        controller.close(document);
    }
}

TEST_F(SiteDocumentOpenerTest, AMissingCopyIsWrittenUnderAFreeNameAndAnOpenOneComesForward)
{
    // Occupies the name that the title would give. The file carries no identity, so open must
    // neither take it for the copy nor overwrite it.
    SafeFiles::writeNew(folder + u"/Séance.json"_s, "{}");
    const SiteSyncRecord r = put(newer, older);
    OpenDocument *document = SiteDocumentOpener::open(r.id, *workspace, controller);
    ASSERT_TRUE(document);
    EXPECT_EQ(QFileInfo(document->filePath()).fileName(), u"Séance 2.json"_s);
    // Comparing all the bytes also checks that the new copy carries the record's identity and no
    // upload marker.
    EXPECT_EQ(SafeFiles::read(document->filePath()),
              ScenarioDocument::data(newer, identityOf(r), false));

    // The same pointer must come back, so the document already open is reused and not loaded
    // again.
    EXPECT_EQ(SiteDocumentOpener::open(r.id, *workspace, controller), document);
    EXPECT_EQ(controller.documents().size(), 1);
    // A title of 80 four-byte characters still gives a name the file system takes.
    const QString longTitle = QString(80, u'x').replace(u"x"_s, u"🌳"_s);
    const SiteSyncRecord tree = put(scenarioWith({{u"name"_s, longTitle}}), std::nullopt);
    OpenDocument *named = SiteDocumentOpener::open(tree.id, *workspace, controller);
    ASSERT_TRUE(named);
    // The title alone is 80 × 4 = 320 bytes, over the limit of 255, so it has to be shortened. The
    // size is taken in UTF-8 because a QString counts UTF-16 units, which would give only 160 for
    // the same title.
    EXPECT_LE(QFileInfo(named->filePath()).fileName().toUtf8().size(), 255);
    // Another account's copy of the same record is another document.
    const QString foreign = folder + u"/Autre.json"_s;
    SafeFiles::writeNew(foreign,
                        ScenarioDocument::data(newer, SyncDocumentIdentity{r.id, u"x"_s}, false));
    controller.open(foreign);
    EXPECT_EQ(SiteDocumentOpener::open(r.id, *workspace, controller), document);
}

} // namespace
