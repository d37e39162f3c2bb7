#include "editor/SiteDeletionCleanup.h"

#include "editor/DocumentController.h"
#include "editor/SiteDeletionTrash.h"
#include "model/ScenarioDocument.h"
#include "model/ScenarioFolder.h"
#include "support/editor/EditorDocuments.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;
using namespace lumetra::test;

namespace {

class SiteDeletionCleanupTest : public ::testing::Test
{
protected:
    SiteDeletionCleanupTest()
    {
        QDir().mkpath(folder());
        ScenarioFolder::remember(folder());
    }
    ~SiteDeletionCleanupTest() override { QSettings().remove(u"scenarioFolderPath"_s); }

    QString folder() const { return m_dir.filePath(u"Scénarios"_s); }
    // A file holding `content`, the record's base unless told otherwise.
    QString write(const QString &path, const std::optional<SyncDocumentIdentity> &identity,
                  const std::optional<Scenario> &content = std::nullopt)
    {
        QDir().mkpath(QFileInfo(path).path());
        writeFile(path, ScenarioDocument::data(content.value_or(base), identity, false));
        return path;
    }
    static QString trashed(const QString &name)
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               u"/Trash/files/"_s + name;
    }

    QTemporaryDir m_dir;
    DocumentController controller;
    const SyncDocumentIdentity gone{QUuid::createUuid(), u"https://site#user:1"_s};
    const Scenario base = named(u"Accordé"_s, 1);
};

// Files that hold the agreed copy go to the trash and their windows close; one with an edit that
// never reached the site stays, its window open, whether the edit was saved or only typed.
TEST_F(SiteDeletionCleanupTest, OnlyFilesHoldingTheAgreedCopyGoToTheTrash)
{
    const QString linked = write(folder() + u"/Lié.json"_s, gone);
    const QString typed = write(folder() + u"/Tapé.json"_s, gone);
    const QString saved = write(folder() + u"/Modifié.json"_s, gone, named(u"Modifié"_s));
    const QString otherAccount =
        write(folder() + u"/Autre.json"_s, SyncDocumentIdentity{gone.id, u"other"_s});
    const QString outside = write(m_dir.filePath(u"ailleurs/Dehors.json"_s), gone);
    const QString nested = write(folder() + u"/sous/Caché.json"_s, gone);
    const QString working = write(m_dir.filePath(u"store/working.json"_s), gone);
    controller.open(linked);
    OpenDocument *typedDocument = controller.open(typed);
    edit(typedDocument, named(u"Dernière saisie"_s));
    controller.open(outside);
    controller.open(working);
    OpenDocument *unrelated = controller.open(otherAccount);

    SiteDeletionCleanup::apply(controller, gone, working, base);

    EXPECT_EQ(controller.documents(), (QList<OpenDocument *>{typedDocument, unrelated}));
    EXPECT_FALSE(QFile::exists(linked));
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(trashed(u"Lié.json"_s)));
    // Edits that never reached the site stay where they are, the typed one written.
    EXPECT_TRUE(QFile::exists(saved));
    ASSERT_TRUE(QFile::exists(typed));
    EXPECT_EQ(Scenario::decode(readFile(typed)).name(), u"Dernière saisie"_s);
    EXPECT_TRUE(QFile::exists(otherAccount));
    // Not in the folder listing and not open: left alone.
    EXPECT_TRUE(QFile::exists(nested));
    // The store deletes its own working file; it is never trashed (nor written again).
    EXPECT_TRUE(QFile::exists(working));

    // Without an agreed copy nothing can be known to be on the site: every file stays.
    const QString kept = write(folder() + u"/Gardé.json"_s, gone);
    SiteDeletionCleanup::apply(controller, gone, std::nullopt, std::nullopt);
    EXPECT_TRUE(QFile::exists(kept));
}

TEST_F(SiteDeletionCleanupTest, WithoutASaveFolderOnlyOpenDocumentsCount)
{
    const QString linked = write(folder() + u"/Lié.json"_s, gone);
    QSettings().remove(u"scenarioFolderPath"_s);
    SiteDeletionCleanup::apply(controller, gone, std::nullopt, base);
    EXPECT_TRUE(QFile::exists(linked));
}

// Unreadable, broken, missing or edited files never count as holding the agreed copy.
TEST_F(SiteDeletionCleanupTest, OnlyAFileEqualToTheAgreedCopyCounts)
{
    const QString same = write(folder() + u"/same.json"_s, gone);
    const QString edited = write(folder() + u"/edited.json"_s, gone, named(u"Atelier modifié"_s));
    const QString broken = folder() + u"/broken.json"_s;
    writeFile(broken, "{\"_lumetraMac\":");
    const QStringList files{same, edited, broken, folder() + u"/absent.json"_s};
    EXPECT_TRUE(SiteDeletionTrash::filesToTrash(files, std::nullopt).isEmpty());
    EXPECT_EQ(SiteDeletionTrash::filesToTrash(files, base), QStringList{same});
}

} // namespace
