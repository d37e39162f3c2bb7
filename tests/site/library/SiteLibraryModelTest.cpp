// The library model headless, through the host it is given: what the shell must implement and
// what the library does by itself.
#include "model/L10n.h"
#include "site/library/SiteLibraryActions.h"
#include "site/library/SiteLibraryHost.h"
#include "site/library/SiteLibraryListing.h"
#include "site/library/SiteLibraryRemoval.h"
#include "support/site/library/SiteLibraryFixture.h"

#include <QTest>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// Opens files only, and keeps every file out of the trash.
class FilesOnly : public SiteLibraryHost
{
public:
    void openFile(const QString &path) override { opened.append(path); }
    // Refuses by returning false without an exception, so the library has to word the message
    // itself.
    bool moveToTrash(const QString &) override { return false; }
    QStringList opened;
};

class SiteLibraryModelTest : public SiteLibraryFixture
{
protected:
    // Returns a copy, so a caller keeps its entry when the listing is rebuilt. An empty result
    // also serves as "not scanned yet" in the waits below.
    std::optional<LibraryUnifiedEntry> listedAs(SiteLibraryModel &library, const QString &title)
    {
        for (const LibraryUnifiedEntry &entry : library.listing().allEntries()) {
            if (entry.title == title)
                return entry;
        }
        return std::nullopt;
    }
};

} // namespace

TEST_F(SiteLibraryModelTest, AHostThatOpensFilesOpensARecordThroughItsWorkingFile)
{
    signIn();
    const SiteSyncRecord draft = namedRecord(u"Brouillon"_s);
    put({draft});
    // Declared before the model, which holds a pointer to it, so it is destroyed after the model.
    FilesOnly host;
    SiteLibraryModel library(model(), organization, &host);
    library.actions().openRecord(draft.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.opened.isEmpty(); }, 5000));
    // This host does not override openRecord, so the request falls to the base class, which turns
    // the record into its working file and calls openFile.
    EXPECT_EQ(host.opened, QStringList{workspace().workingFile(draft.id)});
    EXPECT_EQ(model().message(), std::nullopt);
}

TEST_F(SiteLibraryModelTest, AFileTheHostKeepsOutOfTheTrashIsNamedInTheMessage)
{
    writeFile(u"cours.json"_s, u"Cours de sciences"_s);
    FilesOnly host;
    SiteLibraryModel library(model(), organization, &host);
    library.scanner().reload();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return listedAs(library, u"Cours de sciences"_s).has_value(); }, 5000));
    // Deleting takes two steps: the request only sets up a confirmation, and confirm() acts on it.
    library.removal().requestDelete(*listedAs(library, u"Cours de sciences"_s));
    library.removal().confirm();
    EXPECT_EQ(model().message(), L10n::fmt(u"« %@ » n’a pas pu être placé dans la Corbeille."_s,
                                           u"Cours de sciences"_s));
    // The refused file is still on disk, so its entry must stay.
    EXPECT_TRUE(listedAs(library, u"Cours de sciences"_s));
}

TEST_F(SiteLibraryModelTest, WithoutAHostNothingOpensAndNothingIsReported)
{
    writeFile(u"cours.json"_s, u"Cours de sciences"_s);
    SiteLibraryModel library(model(), organization);
    library.scanner().reload();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return listedAs(library, u"Cours de sciences"_s).has_value(); }, 5000));
    // The missing host makes this a quiet no-op.
    library.actions().open(*listedAs(library, u"Cours de sciences"_s));
    EXPECT_EQ(model().message(), std::nullopt);
}
