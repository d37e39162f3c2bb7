/*
 * Checks how marker keys at the root of a scenario file become state of a ScenarioDocument and are
 * written back on saving, and how the files linked to one identity are found in a folder. The open
 * helper parses and imports bytes, and savedRoot saves and parses again, so tests can compare the
 * JSON that a save produces. For the folder search, linkedFile makes the bytes of a file tied to
 * an id and an account, and write puts them in a temporary folder.
 */
#include "model/ScenarioDocument.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "model/ScenarioFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Upper case without braces is the form in which an id is saved, whatever the case of the text it
// was read from.
const QString kId = u"6F1C2B1E-8C47-4E55-9A53-1D2C3B4A5F60"_s;

// The scenario is built straight from its fields without Scenario::decode, so a case may hold
// marker keys alone, with no meta or sessions.
ScenarioDocument open(const QByteArray &json)
{
    return ScenarioDocument::fromImported(Scenario(JSONValue::parse(json).toObject()));
}

JSONObject savedRoot(const ScenarioDocument &document)
{
    return JSONValue::parse(document.saveData(true)).toObject();
}

void write(const QString &path, const QByteArray &bytes)
{
    // A failed ASSERT leaves only this helper, not the calling test. The file is closed when the
    // helper returns, so its bytes are written out before a search reads them.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The marker comes from ScenarioDocument::data, so the search is tested against what the code
// writes and not a handwritten imitation.
QByteArray linkedFile(const QString &id, const QString &account)
{
    return ScenarioDocument::data(
        Scenario(JSONObject{{u"meta"_s, JSONObject{{u"name"_s, u"x"_s}}}}),
        SyncDocumentIdentity{QUuid::fromString(id), account}, false);
}

} // namespace

TEST(ScenarioDocument, PlainFileRoundTripsUnchanged)
{
    const QByteArray file = R"({"sessions":[],"meta":{"name":"Lire / Regarder"},"zeta":1})";
    const ScenarioDocument document = open(file);
    EXPECT_TRUE(document.enteredEditor);
    EXPECT_FALSE(document.startWithAI);
    EXPECT_FALSE(document.pendingUpload);
    EXPECT_EQ(document.syncIdentity, std::nullopt);
    const QByteArray saved = document.saveData(true);
    // The slash must be written as it is, not as an escaped \/.
    EXPECT_TRUE(saved.contains("Lire / Regarder"));
    // The input has sessions before meta, while the keys are expected in alphabetical order. The
    // unknown key zeta survives.
    EXPECT_EQ(savedRoot(document).keys(), (QStringList{u"meta"_s, u"sessions"_s, u"zeta"_s}));
    EXPECT_EQ(open(saved), document);
}

TEST(ScenarioDocument, MarkersBecomeFlags)
{
    // An identity needs a UUID without braces, in either case, and an accountKey: a missing key
    // drops the identity, while one that is not a string counts as empty. When both markers are
    // present the identity wins and no upload is pending. The start marker must be exactly
    // "assistant".
    const struct
    {
        const char *json;
        bool identity;
        QString accountKey;
        bool pending;
        bool startWithAI;
    } cases[] = {
        {R"({"_lumetraUpload":true,"_lumetraMac":{"id":"6f1c2b1e-8c47-4e55-9a53-1d2c3b4a5f60","accountKey":"k"}})",
         true, u"k"_s, false, false},
        {R"({"_lumetraUpload":true})", false, {}, true, false},
        {R"({"_lumetraMac":{"id":"not-a-uuid","accountKey":"k"}})", false, {}, false, false},
        {R"({"_lumetraMac":{"id":"6F1C2B1E-8C47-4E55-9A53-1D2C3B4A5F60"}})",
         false,
         {},
         false,
         false},
        {R"({"_lumetraMac":{"id":"6F1C2B1E-8C47-4E55-9A53-1D2C3B4A5F60","accountKey":5}})", true,
         u""_s, false, false},
        {R"({"_lumetraMac":{"id":"{6F1C2B1E-8C47-4E55-9A53-1D2C3B4A5F60}","accountKey":"k"}})",
         false,
         {},
         false,
         false},
        {R"({"_lumetraMac":[],"_lumetraStart":"assistant"})", false, {}, false, true},
        {R"({"_lumetraStart":"Assistant"})", false, {}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const ScenarioDocument document = open(QByteArray(c.json));
        EXPECT_EQ(document.syncIdentity.has_value(), c.identity);
        if (c.identity) {
            EXPECT_EQ(document.syncIdentity->id, QUuid::fromString(kId));
            EXPECT_EQ(document.syncIdentity->accountKey, c.accountKey);
        }
        EXPECT_EQ(document.pendingUpload, c.pending);
        EXPECT_EQ(document.startWithAI, c.startWithAI);
        EXPECT_TRUE(document.scenario.fields.isEmpty()) << "markers never stay in the scenario";
        // The markers are rebuilt from the document's state on saving. The start marker only
        // matters on opening and is not written back.
        const JSONObject saved = savedRoot(document);
        EXPECT_EQ(saved.contains(u"_lumetraMac"_s), c.identity);
        EXPECT_EQ(saved.contains(u"_lumetraUpload"_s), c.pending);
        EXPECT_FALSE(saved.contains(u"_lumetraStart"_s));
        if (c.identity) {
            EXPECT_EQ(saved.value(u"_lumetraMac"_s).toObject().value(u"id"_s).toString(), kId);
        }
    }
}

TEST(ScenarioDocument, RefusesToSaveOtherTypesInPlace)
{
    L10n::Scope fr(u"fr"_s);
    // The constructor takes the marker out of the fields just as an import does.
    const ScenarioDocument document(Scenario(JSONObject{{u"_lumetraUpload"_s, true}}), true, true);
    EXPECT_TRUE(document.scenario.fields.isEmpty());
    try {
        (void)document.saveData(false);
        FAIL();
    } catch (const ScenarioError &error) {
        EXPECT_EQ(
            error.message(),
            u"Enregistrez le scénario importé au format JSON avec Fichier → Enregistrer sous."_s);
    }
}

TEST(ScenarioDocument, NonFiniteNumberFailsTheSave)
{
    // JSON cannot represent NaN. The document can hold it, and the error appears only when the
    // bytes are made.
    const ScenarioDocument document(Scenario(JSONObject{{u"x"_s, std::nan("")}}), true, false);
    EXPECT_THROW((void)document.saveData(true), JSONWriteError);
}

TEST(LinkedFiles, FindsFilesOfThisIdentityOnly)
{
    QTemporaryDir dir;
    const SyncDocumentIdentity identity{QUuid::fromString(kId), u"acct"_s};
    write(dir.filePath(u"a.json"_s), linkedFile(kId, u"acct"_s));
    // The extension is matched without regard to case, so this file must be found.
    write(dir.filePath(u"b.JSON"_s), linkedFile(kId, u"acct"_s));
    write(dir.filePath(u"other-account.json"_s), linkedFile(kId, u"other"_s));
    // The hidden file and the .md file below carry the right marker, so only their names keep them
    // out.
    write(dir.filePath(u".hidden.json"_s), linkedFile(kId, u"acct"_s));
    write(dir.filePath(u"notes.md"_s), linkedFile(kId, u"acct"_s));
    write(dir.filePath(u"null.json"_s), R"({"_lumetraMac":null})");
    // The marker counts only at the root of the document, not inside meta.
    write(
        dir.filePath(u"nested.json"_s),
        R"({"meta":{"_lumetraMac":{"id":"6F1C2B1E-8C47-4E55-9A53-1D2C3B4A5F60","accountKey":"acct"}}})");
    // These two files contain the marker's text without being linked: here it sits inside a
    // string, and the next one is not valid JSON. A plain text search would take both, and the
    // broken one must be skipped without an error.
    write(dir.filePath(u"text.json"_s), R"({"notes":"\"_lumetraMac\""})");
    write(dir.filePath(u"broken.json"_s), "\"_lumetraMac\" {");
    QDir(dir.path()).mkpath(u"sub"_s);
    // This file matches the identity but lies in a subfolder, which the search does not enter.
    write(dir.filePath(u"sub/c.json"_s), linkedFile(kId, u"acct"_s));

    QStringList found = ScenarioFolder::files(identity, dir.path());
    // Sorting keeps the comparison independent of the order in which the folder is read.
    found.sort();
    EXPECT_EQ(found, (QStringList{dir.filePath(u"a.json"_s), dir.filePath(u"b.JSON"_s)}));
    EXPECT_TRUE(ScenarioFolder::isLinked(dir.filePath(u"sub/c.json"_s), identity));
    EXPECT_TRUE(ScenarioFolder::files(identity, dir.filePath(u"missing"_s)).isEmpty());
}
