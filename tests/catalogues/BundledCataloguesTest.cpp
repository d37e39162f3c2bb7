/*
 * Checks the catalogue data built into the application: competencies, school systems and Bloom
 * categories, each reached through the result that its type's shared() returns. The loading tests
 * make sure that this result holds a value, then walk the records to prove that ids are unique,
 * references resolve and labels are filled in. Expected counts and id lists are written out here,
 * so a change to the shipped data has to be matched by a change in these tables. The last test
 * compares the addresses that several threads receive from shared().
 */
#include "catalogues/BloomCategory.h"
#include "catalogues/CompetencyCatalog.h"
#include "catalogues/SchoolCatalog.h"
#include "model/L10n.h"
#include "support/QtPrinting.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace lumetra;
using namespace Qt::StringLiterals;

// The files shipped in the resources go through the same strict loaders as any other.

TEST(BundledCatalogues, CompetenciesLoadAndReferencesResolve)
{
    const auto &result = CompetencyCatalog::shared();
    // Stops the test here on a failed load, because get() would then throw the load error instead
    // of giving a catalogue.
    ASSERT_TRUE(result.hasValue()) << result.errorMessage().toStdString();
    const CompetencyCatalog &catalog = result.get();

    // Competencies per framework, 79 in all. The table also fixes which frameworks exist: its size
    // is compared with the framework list, and the whole of it with the counts taken below.
    const QHash<QString, int> expected = {{u"digcomp"_s, 21},
                                          {u"crcn"_s, 16},
                                          {u"socle"_s, 8},
                                          {u"greencomp"_s, 12},
                                          {u"digcompedu"_s, 22}};
    const QHash<QString, int> groups = {{u"digcomp"_s, 5},
                                        {u"crcn"_s, 5},
                                        {u"socle"_s, 5},
                                        {u"greencomp"_s, 4},
                                        {u"digcompedu"_s, 6}};
    EXPECT_EQ(catalog.frameworks.size(), expected.size());
    // The index keeps one entry per id, so a repeated id would leave it smaller than the list.
    EXPECT_EQ(catalog.frameworksByID.size(), catalog.frameworks.size()); // ids unique
    for (const auto &f : catalog.frameworks) {
        SCOPED_TRACE(f.id.toStdString());
        // An id absent from the table reads as 0 here, so an unexpected framework that has groups
        // fails.
        EXPECT_EQ(f.groups.size(), groups.value(f.id));
        // Made anew for each framework: a group id has to be unique inside its framework, not
        // across the catalogue.
        QSet<QString> groupIds;
        for (const auto &g : f.groups) {
            EXPECT_FALSE(groupIds.contains(g.id)) << g.id.toStdString();
            groupIds.insert(g.id);
            // A missing English label and an empty one both fail, since value_or() turns the first
            // into the second.
            EXPECT_FALSE(g.labelEn.value_or(QString()).isEmpty());
            EXPECT_TRUE(g.sourceUrl.startsWith(u"https://"_s));
            // With no search text and no selection, matching() filters by framework and group
            // alone, so an empty answer means that no competency refers to this group.
            EXPECT_FALSE(catalog.matching(f.id, g.id, {}).isEmpty()) << "empty domain";
        }
        EXPECT_FALSE(f.labelEn.value_or(QString()).isEmpty());
        EXPECT_TRUE(f.sourceUrl.startsWith(u"https://"_s));
    }

    EXPECT_EQ(catalog.competenciesByID.size(), catalog.competencies.size()); // ids unique
    // Filled from the competencies themselves, so a framework without any has no entry at all and
    // the comparison with the table fails.
    QHash<QString, int> counts;
    QSet<QString> codes;
    for (const auto &c : catalog.competencies) {
        SCOPED_TRACE(c.id.toStdString());
        ++counts[c.frameworkId];
        EXPECT_TRUE(catalog.frameworksByID.contains(c.frameworkId));
        // Groups are looked up under the framework and group ids together, because a group id
        // alone may occur in several frameworks.
        EXPECT_TRUE(
            catalog.groupsByKey.contains(CompetencyCatalog::groupKey(c.frameworkId, c.groupId)));
        // A code has to be unique only inside its framework, hence the joined key: 3.4 in one
        // framework does not clash with 3.4 in another.
        const QString code = c.frameworkId + u' ' + c.code;
        EXPECT_FALSE(codes.contains(code)) << "code repeated";
        codes.insert(code);
        // The loader insists that these members are present but accepts empty text, so blank
        // values have to be caught here.
        for (const QString *text : {&c.code, &c.labelFr, &c.descriptionFr})
            EXPECT_FALSE(text->trimmed().isEmpty());
        EXPECT_FALSE(c.labelEn.value_or(QString()).isEmpty());
        EXPECT_FALSE(c.descriptionEn.value_or(QString()).isEmpty());
        EXPECT_TRUE(c.sourceUrl.startsWith(u"https://"_s));
    }
    EXPECT_EQ(counts, expected);
    // Every competency belongs to a section, so the picker shows them all.
    qsizetype inSections = 0;
    // sections() drops a competency whose framework or group is unknown, which would make this sum
    // fall short of the full list.
    for (const auto &s : catalog.sections(catalog.competencies))
        inSections += s.competencies.size();
    EXPECT_EQ(inSections, catalog.competencies.size());
}

TEST(BundledCatalogues, CompetencySearchFindsBothLanguages)
{
    // No check for a value first: if the load failed, get() throws and the test fails with that.
    const CompetencyCatalog &catalog = CompetencyCatalog::shared().get();
    // Empty framework and group ids mean no filter, so the search text alone decides which ids
    // come back.
    const auto idsOf = [&](const QString &search) {
        QStringList ids;
        for (const auto &c : catalog.matching({}, {}, search))
            ids.append(c.id);
        return ids;
    };
    // A French and an English word are both found under the same language setting, so the search
    // is not limited to the interface language. The capitals show that case is ignored as well.
    EXPECT_TRUE(idsOf(u"PROGRAMMER"_s).contains(u"crcn-3.4"_s));
    EXPECT_TRUE(idsOf(u"programming"_s).contains(u"digcomp-3.4"_s));
    EXPECT_EQ(idsOf(u"pensée systémique"_s), (QStringList{u"greencomp-2.1"_s}));
    EXPECT_EQ(idsOf(u"nétiquette"_s), (QStringList{u"digcomp-2.5"_s}));
    // Labels, unlike the search, follow the interface language; this scope holds until the end of
    // the test.
    L10n::Scope en(u"en"_s);
    EXPECT_EQ(catalog.shortLabel(catalog.competenciesByID.value(u"digcompedu-4.2"_s)),
              u"DigCompEdu 4.2"_s);
    EXPECT_EQ(catalog.context(catalog.competenciesByID.value(u"socle-d1.3"_s)),
              u"Common core (France) · Languages for thinking and communicating"_s);
}

TEST(BundledCatalogues, SchoolSystemsHaveOrderedLabelledLevels)
{
    const auto &result = SchoolCatalog::shared();
    ASSERT_TRUE(result.hasValue()) << result.errorMessage().toStdString();
    const SchoolCatalog &catalog = result.get();
    QStringList values;
    for (const auto &system : catalog.systems) {
        SCOPED_TRACE(system.value.toStdString());
        values.append(system.value);
        const auto levels = catalog.levelsOf(system.value);
        EXPECT_GE(levels.size(), 5);
        QSet<QString> levelValues;
        // A system and its levels are the same type, so the system is put in front of its levels
        // and one loop checks the labels of both.
        for (const auto &option : QList<SchoolCatalog::Option>{system} + levels) {
            EXPECT_FALSE(option.labels.value(u"fr"_s).isEmpty()) << option.value.toStdString();
            EXPECT_FALSE(option.labels.value(u"en"_s).isEmpty()) << option.value.toStdString();
        }
        // Level values have to be unique within one system; two systems may share a value, as the
        // set starts empty for each.
        for (const auto &level : levels) {
            EXPECT_FALSE(levelValues.contains(level.value)) << level.value.toStdString();
            levelValues.insert(level.value);
        }
    }
    // Compares the order as well as the members.
    EXPECT_EQ(values, (QStringList{u"fr"_s, u"be-fwb"_s, u"be-vl"_s, u"be-dg"_s, u"ch-romande"_s,
                                   u"uk-england"_s, u"uk-wales"_s, u"uk-scotland"_s,
                                   u"uk-northern-ireland"_s, u"eu-schools"_s, u"ca-qc"_s, u"lu"_s,
                                   u"isced"_s}));
    // The opposite direction: levels filed under a system that is not listed are accepted by the
    // loader, so they have to be caught here.
    for (auto it = catalog.levels.cbegin(); it != catalog.levels.cend(); ++it)
        EXPECT_TRUE(values.contains(it.key())) << it.key().toStdString();

    QStringList isced;
    for (const auto &level : catalog.levelsOf(u"isced"_s))
        isced.append(level.value);
    EXPECT_EQ(isced, (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s,
                                  u"8"_s}));
    const auto france = catalog.levelsOf(u"fr"_s);
    // front() must not be called on an empty list, so the test stops here if there are no levels.
    ASSERT_FALSE(france.isEmpty());
    EXPECT_EQ(france.front().value, u"PS"_s);
}

TEST(BundledCatalogues, BloomHasTheSixRevisedLevelsAndDistinctVerbs)
{
    const auto &result = BloomCategory::shared();
    ASSERT_TRUE(result.hasValue()) << result.errorMessage().toStdString();
    QStringList ids, idsEn;
    // Maps each verb to the category that claimed it first, so that a failure can name both
    // places.
    QHash<QString, QString> frenchOwner, englishOwner;
    for (const BloomCategory &c : result.get()) {
        SCOPED_TRACE(c.id.toStdString());
        ids.append(c.id);
        idsEn.append(c.idEn.value_or(QString()));
        EXPECT_FALSE(c.label.isEmpty());
        EXPECT_FALSE(c.labelEn.value_or(QString()).isEmpty());
        // A missing English list becomes an empty one and then fails the lower bound of 8.
        const QStringList verbsEn = c.verbsEn.value_or(QStringList());
        EXPECT_GE(c.verbs.size(), 8);
        EXPECT_LE(c.verbs.size(), 12);
        EXPECT_GE(verbsEn.size(), 8);
        EXPECT_LE(verbsEn.size(), 12);
        for (const QString &verb : c.verbs) {
            // Looked up before the insertion below, or each verb would find itself. The maps
            // outlive the category loop, so a repeat is caught inside one category as well as
            // between two.
            EXPECT_FALSE(frenchOwner.contains(verb))
                << verb.toStdString() << " also in " << frenchOwner.value(verb).toStdString();
            frenchOwner.insert(verb, c.id);
        }
        for (const QString &verb : verbsEn) {
            EXPECT_FALSE(englishOwner.contains(verb))
                << verb.toStdString() << " also in " << englishOwner.value(verb).toStdString();
            englishOwner.insert(verb, c.id);
        }
    }
    EXPECT_EQ(ids, (QStringList{u"memoriser"_s, u"comprendre"_s, u"appliquer"_s, u"analyser"_s,
                                u"evaluer"_s, u"creer"_s}));
    EXPECT_EQ(idsEn, (QStringList{u"remember"_s, u"understand"_s, u"apply"_s, u"analyze"_s,
                                  u"evaluate"_s, u"create"_s}));
}

TEST(BundledCatalogues, SharedIsLoadedOnceAcrossThreads)
{
    // Sized before any thread starts: each thread writes its own element and the vector never
    // moves its storage.
    std::vector<const void *> seen(6, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&, i] {
            // Two threads ask for each catalogue: 0 and 3 for competencies, 1 and 4 for schools, 2
            // and 5 for Bloom categories.
            switch (i % 3) {
            case 0:
                seen[i] = CompetencyCatalog::shared().value();
                break;
            case 1:
                seen[i] = SchoolCatalog::shared().value();
                break;
            default:
                seen[i] = BloomCategory::shared().value();
                break;
            }
        });
    }
    // Joining first makes the threads' writes visible to the comparisons below.
    for (auto &t : threads)
        t.join();
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_NE(seen[i], nullptr);
        // Compares the second thread of each pair with the first, for example element 4 with
        // element 1. For 0 to 2 the element meets itself, and the null check above is what counts.
        EXPECT_EQ(seen[i], seen[i % 3]);
    }
}
