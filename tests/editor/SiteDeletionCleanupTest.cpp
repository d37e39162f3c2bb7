#include "editor/SiteDeletionCleanup.h"

#include "AppTestSupport.h"
#include "editor/DocumentController.h"
#include "model/ScenarioDocument.h"
#include "model/ScenarioFolder.h"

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
    QString write(const QString &path, const std::optional<SyncDocumentIdentity> &identity)
    {
        QDir().mkpath(QFileInfo(path).path());
        writeFile(path, ScenarioDocument::data(named(QFileInfo(path).baseName()), identity, false));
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
};

TEST_F(SiteDeletionCleanupTest, LinkedFilesGoToTheTrashAndTheirWindowsClose)
{
    const QString linked = write(folder() + u"/Lié.json"_s, gone);
    const QString otherAccount =
        write(folder() + u"/Autre.json"_s, SyncDocumentIdentity{gone.id, u"other"_s});
    const QString outside = write(m_dir.filePath(u"ailleurs/Dehors.json"_s), gone);
    const QString nested = write(folder() + u"/sous/Caché.json"_s, gone);
    const QString working = write(m_dir.filePath(u"store/working.json"_s), gone);
    OpenDocument *linkedDocument = controller.open(linked);
    edit(linkedDocument, named(u"Dernière saisie"_s));
    controller.open(outside);
    controller.open(working);
    OpenDocument *unrelated = controller.open(otherAccount);

    SiteDeletionCleanup::apply(controller, gone, working);

    EXPECT_EQ(controller.documents(), QList<OpenDocument *>{unrelated});
    EXPECT_FALSE(QFile::exists(linked));
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(otherAccount));
    // Not in the folder listing and not open: left alone.
    EXPECT_TRUE(QFile::exists(nested));
    // The store deletes its own working file; it is never trashed (nor written again).
    EXPECT_TRUE(QFile::exists(working));
    ASSERT_TRUE(QFile::exists(trashed(u"Lié.json"_s)));
    EXPECT_EQ(Scenario::decode(readFile(trashed(u"Lié.json"_s))).name(), u"Dernière saisie"_s);
}

TEST_F(SiteDeletionCleanupTest, WithoutASaveFolderOnlyOpenDocumentsCount)
{
    const QString linked = write(folder() + u"/Lié.json"_s, gone);
    QSettings().remove(u"scenarioFolderPath"_s);
    SiteDeletionCleanup::apply(controller, gone, std::nullopt);
    EXPECT_TRUE(QFile::exists(linked));
}

} // namespace
