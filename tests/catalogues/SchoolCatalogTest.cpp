/*
 * Checks how school systems and their levels are decoded from JSON, labelled in the interface
 * language and refused when malformed. Decoding is strict about the type and presence of members
 * but does not compare the two parts of the file: a system may have no levels, and levels may
 * belong to a system that is not listed. The valid cases read one small fixture through small(),
 * the refused ones are written inline.
 */
#include "catalogues/SchoolCatalog.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Loads the fixture anew on each call and returns it by value; get() throws if the load failed,
// which fails the calling test.
SchoolCatalog small()
{
    return SchoolCatalog::load(QString::fromUtf8(LUMETRA_FIXTURES) +
                               u"/panels/schools-small.json"_s)
        .get();
}

} // namespace

TEST(SchoolCatalog, DecodesSystemsAndLevels)
{
    const SchoolCatalog catalog = small();
    ASSERT_EQ(catalog.systems.size(), 4);
    EXPECT_EQ(catalog.systems[0].value, u"both"_s);
    EXPECT_EQ(catalog.systems[0].labels.value(u"en"_s), u"English system"_s);
    // An empty set of labels is allowed, while leaving the member out is refused, as the strict
    // loading test shows.
    EXPECT_TRUE(catalog.systems[2].labels.isEmpty());
    const auto levels = catalog.levelsOf(u"both"_s);
    ASSERT_EQ(levels.size(), 2);
    EXPECT_EQ(levels[1].value, u"L2"_s);
    EXPECT_TRUE(catalog.levelsOf(u"frOnly"_s).isEmpty()); // no entry, no levels
    EXPECT_EQ(catalog.levelsOf(u"orphan"_s).size(), 1);   // nothing is checked at load
}

TEST(SchoolCatalog, LabelRule)
{
    const SchoolCatalog catalog = small();
    // The label is taken in the interface language, then in French, then from the stored value. In
    // English, system 1 therefore shows its French label and system 2, which has no labels, shows
    // "bare".
    const struct
    {
        const char *language;
        qsizetype system;
        QString label;
    } cases[] = {
        {"en", 0, u"English system"_s},
        {"fr", 0, u"Système français"_s},
        {"en", 1, u"Seulement en français"_s},
        {"en", 2, u"bare"_s},
        {"fr", 2, u"bare"_s},
        {"en", 3, u""_s}, // an empty entry is no reason to fall back
        {"fr", 3, u"Avec anglais vide"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.system));
        L10n::Scope scope(QString::fromLatin1(c.language));
        EXPECT_EQ(catalog.systems[c.system].label(), c.label);
        // The choice pairs the stored value with the translated label, so only the second half
        // changes with the language.
        EXPECT_EQ(catalog.systems[c.system].choice(),
                  (Choice{catalog.systems[c.system].value, c.label}));
    }
}

TEST(SchoolCatalog, StrictLoadingRefusesTheWholeFile)
{
    // Levels are keyed by system, so the system's value forms part of the path: levels.a[0].value
    // is the first level of system "a".
    const struct
    {
        const char *name;
        QByteArray json;
        const char *path;
    } cases[] = {
        {"no levels", R"({"systems": []})", "levels"},
        {"no systems", R"({"levels": {}})", "systems"},
        {"label is a number", R"({"systems": [{"value": "a", "labels": {"fr": 1}}], "levels": {}})",
         "systems[0].labels.fr"},
        {"labels missing", R"({"systems": [{"value": "a"}], "levels": {}})", "systems[0].labels"},
        {"value null", R"({"systems": [{"value": null, "labels": {}}], "levels": {}})",
         "systems[0].value"},
        {"levels not arrays", R"({"systems": [], "levels": {"a": {}}})", "levels.a"},
        {"level without value", R"({"systems": [], "levels": {"a": [{"labels": {}}]}})",
         "levels.a[0].value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            SchoolCatalog::decode(c.json);
            ADD_FAILURE() << "decoded";
        } catch (const ScenarioError &error) {
            // Checks for the path alone, leaving the rest of the message free.
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.path)))
                << error.message().toStdString();
        }
    }
}

TEST(SchoolCatalog, MissingResourceMessage)
{
    L10n::Scope fr(u"fr"_s);
    const auto result = SchoolCatalog::load(u"/nonexistent/schools.json"_s);
    EXPECT_FALSE(result.hasValue());
    EXPECT_EQ(result.errorMessage(),
              u"Le catalogue des niveaux scolaires est absent de l’application."_s);
}
