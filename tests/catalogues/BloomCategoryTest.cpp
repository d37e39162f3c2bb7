/*
 * Checks how Bloom categories are read from JSON, shown in English or French, looked up by a
 * stored string and refused when malformed. The first three tests work on one four-element
 * fixture, and two of them index it by position, so its order and contents are part of what they
 * expect. The last test uses inline JSON and a path that does not exist instead.
 */
#include "catalogues/BloomCategory.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

QList<BloomCategory> small()
{
    return BloomCategory::load(QString::fromUtf8(LUMETRA_FIXTURES) + u"/panels/bloom-small.json"_s)
        .get();
}

} // namespace

TEST(BloomCategory, DecodesOptionalEnglishValues)
{
    const auto categories = small();
    // Stops the test on a wrong size, because the lines below index up to 3.
    ASSERT_EQ(categories.size(), 4);
    EXPECT_EQ(categories[0].idEn, std::nullopt);
    EXPECT_EQ(categories[0].verbsEn, std::nullopt);
    EXPECT_EQ(categories[1].verbsEn, (QStringList{u"explain"_s, u"summarize"_s}));
    EXPECT_EQ(categories[2].idEn, std::nullopt); // null is absent
    // An absent optional never equals a list, so this passes only if verbsEn is present and empty.
    EXPECT_EQ(categories[2].verbsEn, QStringList());
    EXPECT_TRUE(categories[3].verbs.isEmpty());
}

TEST(BloomCategory, LanguageRule)
{
    const auto categories = small();
    // Each field falls back on its own. Under "en", category 2 takes its French id because idEn is
    // null, yet shows no verbs because verbsEn is present; "utiliser" appears only under "fr".
    const struct
    {
        const char *language;
        qsizetype index;
        QString id;
        QString label;
        QStringList verbs;
    } cases[] = {
        {"en", 0, u"memoriser"_s, u"Mémoriser"_s, {u"citer"_s, u"nommer"_s}}, // French only
        {"en", 1, u"understand"_s, u"Understand"_s, {u"explain"_s, u"summarize"_s}},
        {"fr", 1, u"comprendre"_s, u"Comprendre"_s, {u"expliquer"_s, u"résumer"_s}},
        {"en", 2, u"appliquer"_s, u"Appliquer"_s, {}}, // empty English verbs: none at all
        {"fr", 2, u"appliquer"_s, u"Appliquer"_s, {u"utiliser"_s}},
        {"en", 3, u"analyser"_s, u"Analyser"_s, {}}, // empty idEn falls back
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.index));
        // The localized calls take no language argument, so the scope must be alive before them;
        // it ends with each iteration.
        L10n::Scope scope(QString::fromLatin1(c.language));
        const BloomCategory &category = categories[c.index];
        EXPECT_EQ(category.localizedId(), c.id);
        EXPECT_EQ(category.localizedLabel(), c.label);
        EXPECT_EQ(category.localizedVerbs(), c.verbs);
    }
}

TEST(BloomCategory, StoredCategoryMatchesIdOrEnglishIdExactly)
{
    const auto categories = small();
    // Lookup ignores the display language. "understand" finds the category whose id is
    // "comprendre", while "Comprendre" differs in case and finds nothing.
    const struct
    {
        QString stored;
        const char *expected; // nullptr: no category
    } cases[] = {
        {u"comprendre"_s, "comprendre"},
        {u"understand"_s, "comprendre"},
        {u"appliquer"_s, "appliquer"},
        {u"Comprendre"_s, nullptr},
        {u""_s, "analyser"}, // an empty idEn is still a value that equals ""
        {u"remember"_s, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const BloomCategory *found = BloomCategory::matching(categories, c.stored);
        // Mapping null to "(none)" on both sides avoids dereferencing it and keeps failures
        // readable.
        const QString foundId = found ? found->id : u"(none)"_s;
        EXPECT_EQ(foundId, c.expected ? QString::fromLatin1(c.expected) : u"(none)"_s);
    }
}

TEST(BloomCategory, StrictLoadingRefusesTheWholeFile)
{
    const struct
    {
        const char *name;
        QByteArray json;
        // Text the error message must contain. Where both elements lack a label, the first one is
        // reported.
        const char *path;
    } cases[] = {
        {"not an array", R"({"id": "a"})", "/"},
        {"no verbs", R"([{"id": "a", "label": "A"}])", "[0].verbs"},
        {"verbs a number", R"([{"id": "a", "label": "A", "verbs": 3}])", "[0].verbs"},
        {"verb not text", R"([{"id": "a", "label": "A", "verbs": ["x", true]}])", "[0].verbs[1]"},
        {"no label", R"([{"id": "a", "verbs": []}, {"id": "b", "verbs": []}])", "[0].label"},
        {"idEn a number", R"([{"id": "a", "label": "A", "verbs": [], "idEn": 2}])", "[0].idEn"},
        {"second element broken",
         R"([{"id": "a", "label": "A", "verbs": []}, {"id": 5, "label": "B", "verbs": []}])",
         "[1].id"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            BloomCategory::decode(c.json);
            // Without this, a decode that returns normally would pass unnoticed.
            ADD_FAILURE() << "decoded";
        } catch (const ScenarioError &error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.path)))
                << error.message().toStdString();
        }
    }
    // The expected text is French, so the scope precedes load, whose failure is read from its
    // result rather than caught.
    L10n::Scope fr(u"fr"_s);
    EXPECT_EQ(BloomCategory::load(u"/nonexistent/bloom.json"_s).errorMessage(),
              u"Taxonomie de Bloom absente."_s);
}
