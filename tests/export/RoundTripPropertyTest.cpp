// Random scenarios through the Markdown and CSV exports and back through their readers.
#include "import/ImportValues.h"
#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "model/Scenario.h"
#include "support/LocaleScope.h"
#include "support/RoundTrip.h"
#include "support/export/ExportSamples.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <random>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// Lines the readers could take for structure, and plain ones.
const QString textLines[] = {
    u"Lire le texte."_s,
    u"## Séances"_s,
    u"## Nouvelle partie"_s,
    u"### Activité 2 — 5 min"_s,
    u"### Objectifs"_s,
    u"### 1.2 Lire"_s,
    u"# Titre"_s,
    u"#hashtag"_s,
    u"```"_s,
    u"~~~"_s,
    u"  ```js"_s,
    u"> Objectifs : viser"_s,
    u"> une citation"_s,
    u"**Notes**"_s,
    u"**Consignes pour les élèves**"_s,
    u"- Titre: autre"_s,
    u"- Durée: 0"_s,
    u"- Niveau: 3"_s,
    u"- Mode: hybride"_s,
    u"- 1 jour = 6 h"_s,
    u"- un point"_s,
    u"a · b · c · d · e"_s,
    u"Durée : 5 min"_s,
    u"\\## déjà échappé"_s,
    u"\\"_s,
    u"$x^2$ et **gras**"_s,
    u"=HYPERLINK(\"http://x\")"_s,
    u"+33 1 23"_s,
    u"@cellule"_s,
    u"'=déjà protégé"_s,
    u"\tretrait"_s,
    u"a : b"_s,
    QString(),
};

// Headings that the reader gives a meaning to, in both languages, next to numbering, markup and a
// formula. As titles they have to come back as plain text.
const QString titles[] = {
    QString(),
    u"Objectifs"_s,
    u"Description"_s,
    u"Séances"_s,
    u"Paramètres"_s,
    u"Acquis d’apprentissage"_s,
    u"Sessions"_s,
    u"Settings"_s,
    u"Consignes pour les élèves"_s,
    u"3. Synthèse"_s,
    u"## Deux"_s,
    u"```"_s,
    u"> cité"_s,
    u"- Titre: x"_s,
    u"=1+1"_s,
    u"Ouverture"_s,
    u"Débat : pour ou contre"_s,
};

// Values that are hard to write and read back exactly: tiny ones, the smallest double above zero,
// a third that has no finite decimal form, and one with many digits.
const double durations[] = {0.0004, 0.0005, 1e-7,     5e-324, 1.0 / 3,
                            7.5,    45,     99999.99, 100000, 12345.678901234567};

// Draws a whole scenario from one random engine. Each draw moves the engine on, so the same seed
// gives the same scenario only while the order of the calls stays the same; a draw added early
// changes what comes after it.
class Generator
{
public:
    explicit Generator(unsigned seed)
        : m_random(seed)
    {
    }

    // The size comes from the array type, and the upper bound N - 1 is included. The result refers
    // into the array, so a caller with a local array has to copy it before the array goes away.
    template <typename T, size_t N> const T &pick(const T (&items)[N])
    {
        return items[std::uniform_int_distribution<size_t>(0, N - 1)(m_random)];
    }
    // Gives 0 to n - 1, both included, so n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    // Texts come back trimmed, so they are made trimmed.
    QString text()
    {
        // Zero to four lines are drawn; zero gives an empty text.
        QStringList lines;
        for (int i = below(5); i > 0; --i)
            lines << pick(textLines);
        const QString joined = lines.join(u'\n').trimmed();
        return joined == u"-" ? QString() : joined;
    }

    // About one title in three comes from the reserved list. The others come from the text lines,
    // which need trimming because some start with spaces or a tab.
    QString title() { return below(3) == 0 ? pick(titles) : pick(textLines).trimmed(); }

    double duration()
    {
        // Half of the draws take a listed edge value, the other half any value between 0.001 and
        // 600, which usually has many digits.
        if (below(2) == 0)
            return pick(durations);
        return std::uniform_real_distribution<double>(0.001, 600)(m_random);
    }

    // Fills the meta first, then the moments and their activities. Objects are changed as local
    // copies and stored once they are complete.
    Scenario scenario()
    {
        Scenario s = Scenario::blank();
        JSONObject meta = s.meta();
        QString name = title();
        meta.insert(u"name"_s, name == u"-" ? QString() : name);
        for (const char16_t *key : {u"description", u"command", u"teacherMaterials", u"personas"})
            meta.insert(QString::fromUtf16(key), text());
        JSONArray sliders;
        for (int i = below(4); i > 0; --i) {
            // A verb holds no colon and no list separator; a text may hold a colon.
            const QString verbs[] = {QString(), u"Décrire"_s, u"Analyser"_s, u"Niveau"_s, u"-v"_s};
            const QString texts[] = {u"le cycle"_s, u"a : b"_s,   u"Titre: x"_s, u"## x"_s,
                                     u"• point"_s,  u"- tiret"_s, QString()};
            // The verb is drawn before the text, as the declarators run in order, so a seed keeps
            // its meaning.
            const QString verb = pick(verbs), outcome = pick(texts);
            // An outcome with neither verb nor text is left out, so the list can be shorter than
            // the number drawn.
            if (!verb.isEmpty() || !outcome.isEmpty())
                sliders.append(ImportValues::outcome(outcome, verb));
        }
        meta.insert(u"sliders"_s, sliders);
        s.fields.insert(u"meta"_s, meta);

        QList<Moment> moments;
        // Neither file form holds a scenario without moments.
        for (int m = 1 + below(3); m > 0; --m) {
            Moment moment = Moment::blank(title());
            for (const char16_t *key : {u"objectives", u"intentions", u"notes"})
                moment.fields.insert(QString::fromUtf16(key), text());
            QList<Activity> activities;
            for (int a = below(4); a > 0; --a) {
                Activity activity = Activity::blank();
                activity.fields.insert(u"title"_s, title());
                activity.fields.insert(u"duration"_s, duration());
                for (const char16_t *key : {u"description", u"instructions", u"notes"})
                    activity.fields.insert(QString::fromUtf16(key), text());
                activities << activity;
            }
            moment.setActivities(activities);
            moments << moment;
        }
        s.setMoments(moments);
        return s;
    }

private:
    // The engine's sequence is fixed by the C++ standard, but the distributions are not: a seed
    // from a failure message repeats the scenario with the same standard library.
    std::mt19937 m_random;
};

} // namespace

// Writes a random scenario as Markdown and as CSV under each locale and language, reads it back
// under the same settings and compares the content of both sides.
TEST(RoundTripProperty, MarkdownAndCsvGiveBackTheScenarioUnderEveryLocale)
{
    // The whole translation set is linked in, as in the application: a text that one table
    // translates apart from the writer's own would show here.
    {
        // The inner block ends the English scope before the loop sets its own languages.
        L10n::Scope en(u"en"_s);
        ASSERT_EQ(L10n::tr(u"Mon compte et mes scénarios…"_s), u"My Account and Scenarios…"_s);
    }
    // Takes hold of the default locale as it is now, because the loop below overwrites it for the
    // whole process.
    const test::LocaleScope restore{QLocale()};
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // A short list would let the test pass after trying very little.
    ASSERT_GT(locales.size(), 100);
    unsigned seed = 20261226;
    for (const QLocale &locale : locales) {
        ++seed;
        QLocale::setDefault(locale);
        for (const QString &language : {u"fr"_s, u"en"_s}) {
            L10n::Scope scope(language);
            // A new generator with the same seed makes both languages start from the same draws,
            // so a failure in just one of them points to its labels.
            Generator generator(seed);
            const Scenario scenario = generator.scenario();
            SCOPED_TRACE(locale.name().toStdString() + " " + language.toStdString() + " seed " +
                         std::to_string(seed));

            const QByteArray markdown = test::exported(scenario, ScenarioFormat::markdown);
            // A reader refuses a file by throwing. The exception is caught here so that the
            // failure can show the file that was refused.
            try {
                EXPECT_EQ(
                    test::roundTripContent(ScenarioImporter::decode(markdown, u"e.md"_s), false),
                    test::roundTripContent(scenario, false))
                    << markdown.toStdString();
            } catch (const std::exception &error) {
                ADD_FAILURE() << "Markdown refused: " << error.what() << "\n"
                              << markdown.toStdString();
            }

            const QByteArray csv = test::exported(scenario, ScenarioFormat::csv);
            try {
                // The flag has to be the same on both sides of a comparison: true for CSV, false
                // for Markdown.
                EXPECT_EQ(test::roundTripContent(ScenarioImporter::decode(csv, u"e.csv"_s), true),
                          test::roundTripContent(scenario, true))
                    << csv.toStdString();
            } catch (const std::exception &error) {
                ADD_FAILURE() << "CSV refused: " << error.what() << "\n" << csv.toStdString();
            }
            // Stops after the first locale and language that fail, once both formats have been
            // tried. Going on would bury the useful message under many similar ones.
            if (HasFailure())
                return;
        }
    }
}
