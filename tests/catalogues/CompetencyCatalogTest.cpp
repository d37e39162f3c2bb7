/*
 * Exercises how a competency catalogue is decoded, indexed, searched, split into sections and
 * labelled. Several tests share small(), a fixture catalogue loaded once, and use byId() and ids()
 * to pick records and to reduce lists to ids that can be compared. The decoding tests use JSON
 * written inline, some of it built by competencyJSON() as a valid record with one change. The
 * fixture also holds competencies whose framework or group is not listed: matching() returns them,
 * sections() leaves them out, and context() labels them with what is known.
 */
#include "catalogues/CompetencyCatalog.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Only builds the path; the file need not exist, and the missing-file test relies on that.
QString fixture(const QString &name)
{
    return QString::fromUtf8(LUMETRA_FIXTURES) + u"/panels/"_s + name;
}

// Loads the fixture on the first call and hands the same object to later callers. If the load
// fails, get() throws, the static stays uninitialised and the next call tries again.
const CompetencyCatalog &small()
{
    static const CompetencyCatalog catalog =
        CompetencyCatalog::load(fixture(u"competencies-small.json"_s)).get();
    return catalog;
}

// Keeps the order of the list, so comparing the result checks order as well as membership.
QStringList ids(const QList<CompetencyCatalog::Competency> &list)
{
    QStringList result;
    for (const auto &c : list)
        result.append(c.id);
    return result;
}

// The id must exist in the fixture: an unknown one gives the end iterator, which must not be
// dereferenced. The reference points into the shared catalogue and so stays valid between calls.
const CompetencyCatalog::Competency &byId(const QString &id)
{
    return *small().competenciesByID.constFind(id);
}

// Builds a whole catalogue around one competency that has the seven required members. The member
// named by the second argument is left out, and the first argument is added as raw JSON text, so
// passing "labelEn": 3 with its quotes puts a number where text is expected. The framework list
// stays empty, which decoding accepts although the competency refers to "f".
QByteArray competencyJSON(const QByteArray &extra, const QByteArray &without = {})
{
    // The values are JSON tokens with their own quotes, since they are pasted into the text as
    // they stand.
    const QList<std::pair<QByteArray, QByteArray>> required = {
        {"id", R"("c")"},
        {"frameworkId", R"("f")"},
        {"groupId", R"("g")"},
        {"code", R"("1")"},
        {"labelFr", R"("L")"},
        {"descriptionFr", R"("D")"},
        {"sourceUrl", R"("https://example.org")"},
    };
    QByteArrayList members;
    for (const auto &[key, value] : required) {
        // The default for the name to leave out is empty and equals no key, so all seven members
        // are kept.
        if (key != without)
            members.append('"' + key + "\": " + value);
    }
    // An empty item would still be joined with a comma and leave the object with a trailing one,
    // which is not valid JSON.
    if (!extra.isEmpty())
        members.append(extra);
    return R"({"frameworks": [], "competencies": [{)" + members.join(", ") + "}]}";
}

} // namespace

TEST(CompetencyCatalog, DecodesRecordsAndOptionalValues)
{
    const CompetencyCatalog &catalog = small();
    // The sizes are asserted because the lines below index into these lists.
    ASSERT_EQ(catalog.frameworks.size(), 3);
    ASSERT_EQ(catalog.competencies.size(), 8);
    const auto &alpha = catalog.frameworks[0];
    EXPECT_EQ(alpha.id, u"alpha"_s);
    EXPECT_EQ(alpha.labelEn, u"Alpha Framework"_s);
    ASSERT_EQ(alpha.groups.size(), 2);
    EXPECT_EQ(alpha.groups[1].labelEn, std::nullopt); // null reads as no value
    EXPECT_EQ(alpha.groups[1].sourceUrl, u"https://example.org/alpha/g2"_s);
    // An empty string is kept as a value, unlike the null above, which reads as none.
    EXPECT_EQ(catalog.frameworks[1].labelEn, u""_s);

    const auto &a1 = byId(u"a-1"_s);
    EXPECT_EQ(a1.aliases, (QStringList{u"veille"_s, u"IA générative"_s}));
    EXPECT_EQ(a1.descriptionEn, u"Use a search engine."_s);
    const auto &a2 = byId(u"a-2"_s);
    EXPECT_EQ(a2.labelEn, std::nullopt);
    // Stricter than a test for emptiness: an optional holding an empty list would fail here.
    EXPECT_EQ(a2.aliases, std::nullopt);
    EXPECT_EQ(byId(u"b-1"_s).aliases, std::nullopt);
    EXPECT_EQ(byId(u"b-1"_s).descriptionEn, std::nullopt);
}

TEST(CompetencyCatalog, IndexesKeepFirstIdButLastGroupKey)
{
    // Repeats an id at all three levels: the group "g" inside one framework, the framework "f" and
    // the competency "c".
    const QByteArray json = R"({
      "frameworks": [
        {"id": "f", "labelFr": "Premier", "sourceUrl": "u", "groups": [
          {"id": "g", "labelFr": "Ancien", "sourceUrl": "u"},
          {"id": "g", "labelFr": "Nouveau", "sourceUrl": "u"}]},
        {"id": "f", "labelFr": "Second", "sourceUrl": "u", "groups": []}],
      "competencies": [
        {"id": "c", "frameworkId": "f", "groupId": "g", "code": "1", "labelFr": "Premier",
         "descriptionFr": "", "sourceUrl": "u"},
        {"id": "c", "frameworkId": "f", "groupId": "g", "code": "2", "labelFr": "Second",
         "descriptionFr": "", "sourceUrl": "u"}]})";
    const CompetencyCatalog catalog = CompetencyCatalog::decode(json);
    // The list keeps both records; only the index is reduced to one entry per id.
    EXPECT_EQ(catalog.competencies.size(), 2);
    EXPECT_EQ(catalog.competenciesByID.size(), 1);
    EXPECT_EQ(catalog.competenciesByID.value(u"c"_s).code, u"1"_s);
    EXPECT_EQ(catalog.frameworksByID.value(u"f"_s).labelFr, u"Premier"_s);
    // Group keys go the other way from the ids: the later entry replaces the earlier one.
    EXPECT_EQ(catalog.groupsByKey.value(u"f:g"_s).labelFr, u"Nouveau"_s);
    // The label is put together through the indexes, so both rules show in it: the first framework
    // and the last group.
    EXPECT_EQ(catalog.context(catalog.competencies[0]), u"Premier · Nouveau"_s);
}

TEST(CompetencyCatalog, StrictLoadingRefusesTheWholeFile)
{
    // Each row has one fault and the path that the error has to name. Members are joined by dots
    // and list positions count from 0 in brackets, so a bad second alias is reported as
    // competencies[0].aliases[1].
    const struct
    {
        const char *name;
        QByteArray json;
        const char *path; // named in the message
    } cases[] = {
        {"root not an object", "[]", "/"},
        {"no frameworks", R"({"competencies": []})", "frameworks"},
        {"null competencies", R"({"frameworks": [], "competencies": null})", "competencies"},
        {"missing sourceUrl", competencyJSON({}, "sourceUrl"), "competencies[0].sourceUrl"},
        {"missing code", competencyJSON({}, "code"), "competencies[0].code"},
        {"number label", competencyJSON(R"("labelEn": 3)"), "competencies[0].labelEn"},
        {"alias not text", competencyJSON(R"("aliases": ["a", 1])"), "competencies[0].aliases[1]"},
        {"aliases not a list", competencyJSON(R"("aliases": "a")"), "competencies[0].aliases"},
        {"framework without groups",
         R"({"frameworks": [{"id": "f", "labelFr": "F", "sourceUrl": "u"}], "competencies": []})",
         "frameworks[0].groups"},
        {"group without label",
         R"({"frameworks": [{"id": "f", "labelFr": "F", "sourceUrl": "u",
             "groups": [{"id": "g", "sourceUrl": "u"}]}], "competencies": []})",
         "frameworks[0].groups[0].labelFr"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            CompetencyCatalog::decode(c.json);
            // Reached only when decoding went through. An exception of an unrelated type is not
            // caught below and fails the test too.
            ADD_FAILURE() << "decoded";
        } catch (const ScenarioError &error) {
            // Looks for the path inside the message, so the wording around it is free to change.
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.path)))
                << error.message().toStdString();
        }
    }
    // The text ends inside an object, so parsing itself fails and there is no member path to look
    // for.
    EXPECT_THROW(CompetencyCatalog::decode("{"), JSONSyntaxError);
    // Null is accepted for an optional member, and an unknown member is ignored whatever it holds.
    EXPECT_NO_THROW(CompetencyCatalog::decode(competencyJSON(R"("labelEn": null, "extra": [1])")));
}

TEST(CompetencyCatalog, LoadKeepsTheErrorItMet)
{
    L10n::Scope fr(u"fr"_s);
    // load() does not throw; it returns a result that carries either a catalogue or the error. On
    // failure value() is null, errorMessage() gives the text and get() throws.
    const auto missing = CompetencyCatalog::load(fixture(u"no-such-file.json"_s));
    ASSERT_FALSE(missing.hasValue());
    EXPECT_EQ(missing.value(), nullptr);
    EXPECT_EQ(missing.errorMessage(),
              u"Le catalogue de compétences est absent de l’application."_s);
    EXPECT_THROW(missing.get(), ScenarioError);
    EXPECT_THROW(missing.get(), ScenarioError); // the same error, every time

    // Takes over from the French scope above, so a fresh load of the same missing file reports in
    // English.
    L10n::Scope en(u"en"_s);
    EXPECT_EQ(CompetencyCatalog::load(fixture(u"no-such-file.json"_s)).errorMessage(),
              u"The competency catalogue is missing from the application."_s);
}

TEST(CompetencyCatalog, FoldingDropsCaseAccentsAndCurlyApostrophes)
{
    // Composed and decomposed accents fold to the same letters, and a curly apostrophe becomes a
    // straight one. The ligature is only lowered in case, not split into two letters, and digits
    // and dots stay as they are.
    const struct
    {
        QString text;
        QString expected;
    } cases[] = {
        {u"Éléments"_s, u"elements"_s}, {u"e\u0301le\u0300ve"_s, u"eleve"_s}, // decomposed input
        {u"L’ÉCOLE"_s, u"l'ecole"_s},   {u"Ça Garçon"_s, u"ca garcon"_s},
        {u"Œuvre"_s, u"œuvre"_s},       {u"1.2 AB"_s, u"1.2 ab"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CompetencyCatalog::folded(c.text), c.expected);
    }
}

TEST(CompetencyCatalog, Matching)
{
    // The search text is split at white space and every word has to match: "alpha  source" finds
    // a-3 alone. A word of two letters must equal a whole word, so "re" finds nothing, while "rec"
    // matches inside words and finds three records. Two characters that include a digit also match
    // inside a word, as "b1" does in the code AB12.4. An empty framework, group or search sets no
    // filter.
    const struct
    {
        const char *name;
        QString framework;
        QString group;
        QString search;
        // No value and an empty set differ: the first applies no selection, the second lets
        // nothing through.
        std::optional<QSet<QString>> selected;
        // Listed in catalogue order, which the result keeps whatever order the selection was
        // written in.
        QStringList expected;
    } cases[] = {
        {"everything",
         {},
         {},
         {},
         {},
         {u"a-1"_s, u"a-2"_s, u"b-1"_s, u"a-3"_s, u"x-1"_s, u"a-4"_s, u"o-1"_s, u"o-2"_s}},
        {"capitals and accents", {}, {}, u"DONNÉES"_s, {}, {u"a-1"_s, u"a-2"_s, u"a-3"_s}},
        {"plain form", {}, {}, u"donnees"_s, {}, {u"a-1"_s, u"a-2"_s, u"a-3"_s}},
        {"group label", {}, {}, u"Sécurité"_s, {}, {u"a-2"_s}},
        {"alias", {}, {}, u"veille"_s, {}, {u"a-1"_s}},
        {"curly query, curly text", {}, {}, u"l’information"_s, {}, {u"a-1"_s}},
        {"straight query, curly text", {}, {}, u"d'un"_s, {}, {u"b-1"_s, u"a-3"_s}},
        {"curly query, straight text", {}, {}, u"l’histoire"_s, {}, {u"b-1"_s}},
        {"two letters match whole words", {}, {}, u"IA"_s, {}, {u"a-1"_s}},
        {"two letters are no prefix", {}, {}, u"re"_s, {}, {}},
        {"three letters are a substring", {}, {}, u"rec"_s, {}, {u"a-1"_s, u"b-1"_s, u"o-2"_s}},
        {"one letter",
         {},
         {},
         u"a"_s,
         {},
         {u"a-1"_s, u"a-2"_s, u"b-1"_s, u"a-3"_s, u"a-4"_s, u"o-1"_s}},
        {"letter and digit inside a dotted code", {}, {}, u"b1"_s, {}, {u"a-2"_s}},
        {"both words must match", {}, {}, u"alpha  source"_s, {}, {u"a-3"_s}},
        {"spaces only", {}, {}, u" \t "_s, {}, ids(small().competencies)},
        {"framework", u"alpha"_s, {}, {}, {}, {u"a-1"_s, u"a-2"_s, u"a-3"_s, u"a-4"_s}},
        {"framework is case-sensitive", u"Alpha"_s, {}, {}, {}, {}},
        {"group in every framework", {}, u"g1"_s, {}, {}, {u"a-1"_s, u"b-1"_s, u"a-3"_s, u"x-1"_s}},
        {"group of one framework", u"alpha"_s, u"g1"_s, {}, {}, {u"a-1"_s, u"a-3"_s}},
        {"selection keeps catalogue order",
         {},
         {},
         {},
         QSet<QString>{u"o-1"_s, u"a-3"_s},
         {u"a-3"_s, u"o-1"_s}},
        {"empty selection keeps nothing", {}, {}, {}, QSet<QString>{}, {}},
        {"all filters",
         u"alpha"_s,
         u"g1"_s,
         u"source"_s,
         QSet<QString>{u"a-1"_s, u"a-3"_s},
         {u"a-3"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(small().matching(c.framework, c.group, c.search, c.selected)), c.expected);
    }
}

TEST(CompetencyCatalog, SearchIndexIsBuiltOnFirstWordAndShared)
{
    // Loaded apart from small(), whose search index may already have been built by another test.
    const CompetencyCatalog catalog =
        CompetencyCatalog::load(fixture(u"competencies-small.json"_s)).get();
    // Copied before any search, so that the checks below can tell whether both objects share one
    // index.
    const CompetencyCatalog copy = catalog;
    // White space holds no word to look for, so the search has to finish without building the
    // index.
    catalog.matching({}, {}, u"   "_s);
    EXPECT_FALSE(catalog.hasSearchIndex());
    EXPECT_EQ(copy.matching({}, {}, u"veille"_s).size(), 1);
    // The search ran on the copy, yet the original reports the index too: copies share it.
    EXPECT_TRUE(catalog.hasSearchIndex());

    // Concurrent first searches on a fresh catalogue agree.
    const CompetencyCatalog fresh =
        CompetencyCatalog::load(fixture(u"competencies-small.json"_s)).get();
    // One slot per thread, sized beforehand, so no two threads write to the same element.
    std::vector<QStringList> results(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = ids(fresh.matching({}, {}, u"rec"_s)); });
    for (auto &t : threads)
        t.join();
    // The same three ids that the table in the Matching test expects for this word.
    for (const auto &r : results)
        EXPECT_EQ(r, (QStringList{u"a-1"_s, u"b-1"_s, u"o-2"_s}));
}

TEST(CompetencyCatalog, SectionsFollowFrameworkAndGroupOrder)
{
    const auto sections = small().sections(small().competencies);
    QStringList keys;
    QList<QStringList> members;
    for (const auto &s : sections) {
        keys.append(s.id());
        members.append(ids(s.competencies));
    }
    // Sections follow the framework and group order, not the order of the competencies: a-3 comes
    // after b-1 in the catalogue but joins a-1 in the first section. Of the eight records five
    // remain, since x-1, a-4 and o-2 have no known framework or group.
    EXPECT_EQ(keys, (QStringList{u"alpha:g1"_s, u"alpha:g2"_s, u"beta:g1"_s, u"orvalenne:lire"_s}));
    EXPECT_EQ(members,
              (QList<QStringList>{{u"a-1"_s, u"a-3"_s}, {u"a-2"_s}, {u"b-1"_s}, {u"o-1"_s}}));

    // The given order is kept inside a section; unknown frameworks and groups are left out.
    const auto reordered =
        small().sections({byId(u"x-1"_s), byId(u"a-3"_s), byId(u"a-4"_s), byId(u"a-1"_s)});
    // x-1 has an unknown framework and a-4 an unknown group, so the four records leave one
    // section, which is indexed below.
    ASSERT_EQ(reordered.size(), 1);
    EXPECT_EQ(ids(reordered[0].competencies), (QStringList{u"a-3"_s, u"a-1"_s}));
    EXPECT_EQ(reordered[0].group.labelFr, u"Données et médias"_s);
    EXPECT_TRUE(small().sections({}).isEmpty());
}

TEST(CompetencyCatalog, ContextAndShortLabels)
{
    // The rows cover the fallbacks. Without usable English text the French label is shown, and for
    // the framework of b-1 this holds although its English label is present but empty. An unknown
    // framework is shown by its id, and an unknown group is left out of the context. In
    // "orvalenne" the short label starts with the group's label instead of the framework's, or
    // with the framework id when the group is unknown.
    const struct
    {
        const char *id;
        const char *language;
        QString context;
        QString shortLabel;
    } cases[] = {
        {"a-1", "fr", u"Cadre Alpha · Données et médias"_s, u"Cadre Alpha 1.1"_s},
        {"a-1", "en", u"Alpha Framework · Data and media"_s, u"Alpha Framework 1.1"_s},
        {"a-2", "en", u"Alpha Framework · Sécurité"_s, u"Alpha Framework AB12.4"_s},
        {"b-1", "en", u"Référentiel Bêta · Writing"_s, u"Référentiel Bêta E1"_s},
        {"a-4", "fr", u"Cadre Alpha"_s, u"Cadre Alpha 9.9"_s},
        {"x-1", "en", u"ghost"_s, u"ghost X1"_s},
        {"o-1", "fr", u"Progression de l’école · Lecture"_s, u"Lecture L1"_s},
        {"o-1", "en", u"School progression · Reading"_s, u"Reading L1"_s},
        {"o-2", "fr", u"Progression de l’école"_s, u"orvalenne E2"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.language);
        // Lives for one pass of the loop, so a row's language does not carry over to the next.
        L10n::Scope scope(QString::fromLatin1(c.language));
        const auto &competency = byId(QString::fromLatin1(c.id));
        EXPECT_EQ(small().context(competency), c.context);
        EXPECT_EQ(small().shortLabel(competency), c.shortLabel);
    }
}
