// Random scenarios through the HTML and Word exports with their embedded copy removed, as every
// office program's re-save leaves them, and back through the readers of the visible text.
#include "formats/ImportZip.h"
#include "formats/StoredZip.h"
#include "import/ImportValues.h"
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "model/Pedagogy.h"
#include "support/RoundTrip.h"
#include "support/VisibleFields.h"

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <random>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Texts of plain lines and lists. A text that reads as a fact or a label ("Durée : 5 min",
// "Notes") steers the readers of the visible text, which only the embedded copy gets around.
const QString texts[] = {
    u"Lire le texte."_s,       u"Débat : pour ou contre"_s, u"l’eau & le feu <vif>"_s,
    u"« Citez » un auteur"_s,  u"Étape 2, puis 3"_s,        QString(),
    u"Débattez.\nConcluez."_s, u"- un\n- deux"_s,
};

// Used for the scenario, its moments and its activities. Some, such as "Mode" or "Description",
// could pass for field labels, and others hold a colon or a number; all must come back as titles.
const QString titles[] = {u"Ouverture"_s, u"Synthèse : bilan"_s, u"Mode"_s,
                          u"Lecture 1"_s, u"Niveau"_s,           u"Description"_s};

// System and level are drawn together, so a level never appears with a system other than the one
// listed beside it. The empty pair stands for a scenario with no school set.
const std::pair<QString, QString> schools[] = {
    {QString(), QString()}, {u"fr"_s, u"2de"_s}, {u"be-fwb"_s, u"P1"_s}, {u"ca-qc"_s, u"M4"_s}};

const QString modes[] = {QString(),   u"onsite"_s,         u"online"_s,
                         u"hybrid"_s, u"location_based"_s, u"other"_s};

// Zero, a fraction and a value above the usual range, since days, hours and minutes all draw from
// this one list.
const double learningTimes[] = {0, 1, 2, 1.5, 30};

const QString aiasSelections[] = {
    u"undecided"_s, u"not_applicable"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};

// Codes and labels that no other framework shares.
const QString competencies[] = {u"digcomp-1.1"_s, u"digcomp-2.3"_s, u"digcomp-3.2"_s};

// Builds a random scenario from a seed. Every choice draws from the same engine, so the result
// depends on the order of the draws: adding, removing or moving a `pick` or `below` changes
// everything after it, and an old seed no longer gives the same scenario. The standard fixes the
// engine's numbers but not those of the distributions, so another standard library may produce
// different scenarios from the same seed.
class Generator
{
public:
    explicit Generator(unsigned seed)
        : m_random(seed)
    {
    }

    template <typename T, size_t N> const T &pick(const T (&items)[N])
    {
        // Both bounds are included, hence N - 1. The result is a reference into the array, so for
        // the local arrays in `scenario()` it must be used before they go out of scope.
        return items[std::uniform_int_distribution<size_t>(0, N - 1)(m_random)];
    }
    const Choice &pick(const QList<Choice> &list)
    {
        // The list must not be empty: its upper bound would be -1, below the lower one.
        return list[std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(m_random)];
    }
    // Gives 0 to n - 1; n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    Scenario scenario()
    {
        // Only the ids of these lists end up in the scenario, so the French lists serve for both
        // languages of the test.
        const Pedagogy::Lists &lists = Pedagogy::french();
        Scenario s = Scenario::blank();
        JSONObject meta = s.meta();
        meta.insert(u"name"_s, pick(titles));
        for (const char16_t *key : {u"description", u"command", u"teacherMaterials", u"personas"})
            meta.insert(QString::fromUtf16(key), pick(texts));
        meta.insert(u"modeDelivery"_s, pick(modes));
        const auto &[system, level] = pick(schools);
        meta.insert(u"schoolSystem"_s, system);
        meta.insert(u"schoolLevel"_s, level);
        for (const char16_t *key : {u"sizeClass", u"designers", u"trainers"}) {
            const QString people[] = {QString(), u"28"_s, u"A, B"_s, u"M. Dupont"_s};
            meta.insert(QString::fromUtf16(key), pick(people));
        }
        for (const char16_t *key : {u"learningDays", u"learningHours", u"learningMinutes"})
            meta.insert(QString::fromUtf16(key), pick(learningTimes));
        const double dayHours[] = {7, 6, 7.5, 8};
        meta.insert(u"dayHours"_s, pick(dayHours));
        JSONArray sliders;
        // The count is drawn once, when the loop starts: 0 to 2 outcomes, some of them without a
        // verb.
        for (int i = below(3); i > 0; --i) {
            const QString verbs[] = {QString(), u"Décrire"_s, u"Analyser"_s};
            const QString outcomes[] = {u"le cycle"_s, u"les étapes"_s, u"les données"_s};
            sliders.append(ImportValues::outcome(pick(outcomes), pick(verbs)));
        }
        meta.insert(u"sliders"_s, sliders);
        s.fields.insert(u"meta"_s, meta);

        QList<Moment> moments;
        // At least one moment and at most three, while a moment may have no activity at all.
        for (int m = 1 + below(3); m > 0; --m) {
            Moment moment = Moment::blank(pick(titles));
            for (const char16_t *key : {u"objectives", u"intentions", u"notes"})
                moment.fields.insert(QString::fromUtf16(key), pick(texts));
            QList<Activity> activities;
            for (int a = below(4); a > 0; --a) {
                Activity activity = Activity::blank();
                // About one activity in four has no title, so the readers must also cope with an
                // activity that shows none.
                activity.fields.insert(u"title"_s, below(4) == 0 ? QString() : pick(titles));
                // Includes halves and a value of several hundred, so that fractions and long
                // durations both have to survive being written as text and read again.
                const double durations[] = {5, 7.5, 45, 90, 600, 0.5};
                activity.fields.insert(u"duration"_s, pick(durations));
                activity.fields.insert(u"type"_s, pick(lists.type).id);
                activity.fields.insert(u"groupMode"_s, pick(lists.groupMode).id);
                activity.fields.insert(u"teachingMode"_s, pick(lists.teachingMode).id);
                activity.fields.insert(u"syncMode"_s, pick(lists.syncMode).id);
                activity.fields.insert(u"locationMode"_s, pick(lists.locationMode).id);
                activity.fields.insert(u"evaluationMode"_s, pick(lists.evaluationMode).id);
                activity.setAiasSelection(pick(aiasSelections));
                JSONArray tools;
                // About half of the activities get one tool; the others keep an empty list.
                if (below(2) == 0)
                    tools.append(pick(competencies));
                activity.fields.insert(u"tools"_s, tools);
                for (const char16_t *key : {u"description", u"instructions", u"notes"})
                    activity.fields.insert(QString::fromUtf16(key), pick(texts));
                activities << activity;
            }
            moment.setActivities(activities);
            moments << moment;
        }
        s.setMoments(moments);
        return s;
    }

private:
    std::mt19937 m_random;
};

// The page or package as an office program saves it again: without the embedded copy.
QByteArray stripped(const QByteArray &bytes, ScenarioFormat format)
{
    if (format == ScenarioFormat::html) {
        // The match has to cross line breaks and stop at the first closing tag; a greedy one would
        // swallow the page up to its last script.
        static const QRegularExpression payload(
            u"<script type=\"application/json\" id=\"lumetra-data\">.*?</script>"_s,
            QRegularExpression::DotMatchesEverythingOption);
        QString page = QString::fromUtf8(bytes);
        // Makes sure there was a copy to remove. If the marker changed and nothing matched, the
        // importer could read the embedded data and the test would pass without looking at the
        // visible text. EXPECT is used because ASSERT cannot return from a function with a result.
        EXPECT_EQ(page.count(payload), 1);
        return page.remove(payload).toUtf8();
    }
    const ImportZip::Files files = ImportZip::files(bytes);
    QList<StoredZip::Entry> entries;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // Archive entries are text, so each part is decoded from UTF-8 here and encoded again by
        // `archive`.
        if (!it.key().startsWith(u"lumetra/"_s))
            entries.append({it.key(), QString::fromUtf8(it.value())});
    }
    // Exactly one part may disappear, for the same reason as the count in the HTML branch.
    EXPECT_EQ(entries.size(), files.size() - 1);
    return StoredZip::archive(entries);
}

} // namespace

TEST(StrippedPayloadProperty, TheVisibleTextGivesBackEveryFieldItShows)
{
    // A fixed start makes each run repeat the same scenarios. With two languages and two formats,
    // 100 rounds make 400 round trips.
    unsigned seed = 20261228;
    for (int round = 0; round < 100; ++round) {
        ++seed;
        for (const QString &language : {u"fr"_s, u"en"_s}) {
            L10n::Scope scope(language);
            // A new generator with the same seed for each language, so both go through the same
            // draws.
            const Scenario scenario = Generator(seed).scenario();
            // Compares only what the documents show; fields that exist solely in the embedded copy
            // cannot come back once it is gone.
            const std::string expected = test::visibleFields(scenario);
            for (const auto &[format, file] : {std::pair{ScenarioFormat::html, u"e.html"_s},
                                               {ScenarioFormat::word, u"e.docx"_s}}) {
                SCOPED_TRACE(language.toStdString() + " " + file.toStdString() + " seed " +
                             std::to_string(seed));
                const QByteArray bytes = stripped(test::exported(scenario, format), format);
                try {
                    EXPECT_EQ(test::visibleFields(ScenarioImporter::decode(bytes, file)), expected);
                } catch (const std::exception &error) {
                    // Turns an exception into an ordinary failure, so the message carries the
                    // language, file and seed from the trace.
                    ADD_FAILURE() << "refused: " << error.what();
                }
                // Stops at the first failure, including one raised inside `stripped`, so the
                // output names a single seed to reproduce.
                if (HasFailure())
                    return;
            }
        }
    }
}
