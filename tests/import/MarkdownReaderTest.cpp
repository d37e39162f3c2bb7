/*
 * Checks how Markdown text is read into a Scenario, from the exported layout to what pandoc or a
 * person makes of it. Headings open the scenario, its sections, moments and activities, and the
 * lines beneath them are expected in the field that the current heading or label selects. Most
 * tests hand text straight to ScenarioTextReader, while a few go through ScenarioImporter::decode
 * to cover file bytes, the file name and the import report. Messages follow the active language
 * scope, while labels of either language are recognised.
 */
#include "import/ScenarioImporter.h"
#include "import/ScenarioTextReader.h"
#include "model/L10n.h"
#include "support/import/ImportChecks.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

// Skips decode, so neither the file name nor the byte decoding plays a part in these tests.
Scenario md(const QString &text) { return ScenarioTextReader::markdown(text); }

// Needs a first moment that has an activity; at(0) on an empty list is out of range.
Activity firstActivity(const Scenario &s) { return s.moments().at(0).activities().at(0); }

} // namespace

// The expected values mirror the fixture file, so the two must be changed together. The activity's
// facts line supplies type, group, teaching, location, evaluation and AIAS level at once.
TEST(MarkdownReader, ReadsTheExportLayoutBack)
{
    L10n::Scope fr(u"fr"_s);
    // LUMETRA_FIXTURES has to expand to a string literal, because it is joined to the path at
    // compile time.
    QFile file(QStringLiteral(LUMETRA_FIXTURES "/import/export-teacher.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Scenario s = ScenarioImporter::decode(file.readAll(), u"export-teacher.md"_s);

    EXPECT_EQ(s.name(), u"Volcans"_s);
    EXPECT_EQ(metaText(s, u"description"_s), u"Un scénario sur les volcans."_s);
    EXPECT_EQ(metaText(s, u"command"_s), u"Programme de 5e."_s);
    EXPECT_EQ(metaText(s, u"teacherMaterials"_s), u"Vidéoprojecteur"_s);
    EXPECT_EQ(metaText(s, u"personas"_s), u"Comprendre les éruptions."_s);
    const JSONArray sliders = metaValue(s, u"sliders"_s).toArray();
    ASSERT_EQ(sliders.size(), 1);
    EXPECT_EQ(sliders[0].toObject().value(u"text"_s), JSONValue(u"Décrire une éruption"_s));

    // ASSERT is used before indexing, so a wrong count ends the test instead of reading past the
    // list.
    ASSERT_EQ(titles(s), QStringList({u"Découvrir"_s, u"Expliquer"_s}));
    const Moment m = s.moments()[0];
    EXPECT_EQ(m[u"objectives"_s], u"Observer un volcan."_s);
    EXPECT_EQ(m[u"intentions"_s], u"Partir des représentations."_s);
    EXPECT_EQ(m[u"notes"_s], u"Bilan rapide."_s);

    const QList<Activity> a = m.activities();
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].fields.value(u"duration"_s), JSONValue(30));
    EXPECT_EQ(a[0][u"title"_s], u"Observer"_s);
    EXPECT_EQ(a[0][u"type"_s], u"read"_s);
    EXPECT_EQ(a[0][u"groupMode"_s], u"whole"_s);
    EXPECT_EQ(a[0][u"teachingMode"_s], u"guided"_s);
    EXPECT_EQ(a[0][u"locationMode"_s], u"onsite"_s);
    EXPECT_EQ(a[0][u"evaluationMode"_s], u"formative"_s);
    EXPECT_EQ(a[0].aiasSelection(), u"2"_s);
    // The blank line between paragraphs and the bold marks inside a sentence are part of the text
    // and must be kept.
    EXPECT_EQ(a[0][u"description"_s], u"Regarder la vidéo.\n\nPuis **comparer**."_s);
    EXPECT_EQ(a[0][u"instructions"_s], u"Notez trois mots."_s);
    EXPECT_EQ(a[0][u"notes"_s], u"Prévoir les sous-titres."_s);

    EXPECT_EQ(a[1].fields.value(u"duration"_s), JSONValue(10));
    EXPECT_EQ(a[1][u"type"_s], u"discuss"_s);
    EXPECT_EQ(a[1][u"groupMode"_s], u"subgroups"_s);
    EXPECT_EQ(a[1][u"locationMode"_s], u"online"_s);
    EXPECT_EQ(a[1].aiasSelection(), u"not_applicable"_s);
    EXPECT_EQ(a[1][u"description"_s], u""_s);
    EXPECT_EQ(a[1][u"instructions"_s], u"Échangez."_s);

    const QList<Activity> b = s.moments()[1].activities();
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(b[0][u"instructions"_s], u""_s);
}

// The title is checked first: an indented heading, or a hash with no space after it, is no title
// even when a moment follows. With a title present, a known section such as Description is not
// structure, and neither is an activity heading with no moment above it.
TEST(MarkdownReader, RefusesTextWithoutTitleOrStructure)
{
    L10n::Scope fr(u"fr"_s);
    const QString noTitle = u"Le fichier ne contient pas de titre de scénario reconnu."_s;
    const QString noStructure =
        u"Aucune structure de scénario reconnue. Importez un fichier Markdown exporté par Lumetra."_s;
    const std::pair<QString, QString> cases[] = {
        {u""_s, noTitle},
        {u" # Indenté\n## Séance"_s, noTitle},
        {u"#Collé\n## Séance"_s, noTitle},
        {u"# T\n\n## Description\n\nTexte"_s, noStructure},
        {u"# T\n### Activité 1 — 30 min"_s, noStructure},
    };
    for (const auto &[text, message] : cases) {
        SCOPED_TRACE(text.toStdString());
        expectRefusal([&] { md(text); }, message);
    }
    // An empty file decodes to the empty text and reaches the reader.
    expectRefusal([] { ScenarioImporter::decode(QByteArray(), u"vide.md"_s); }, noTitle);

    // A bare sessions heading counts as structure, so this document is accepted with no moments at
    // all.
    const Scenario sessionsOnly = md(u"# T\n\n## Description\n\nTexte\n\n## Séances"_s);
    EXPECT_TRUE(sessionsOnly.moments().isEmpty());
    EXPECT_EQ(metaText(sessionsOnly, u"description"_s), u"Texte"_s);
}

// The heading reader takes hours and minutes, a decimal comma and any letter case: 1,5 heures
// becomes 1.5 × 60 = 90.
TEST(MarkdownReader, ActivityHeadingsWithDurationsInHoursAreConverted)
{
    L10n::Scope fr(u"fr"_s);
    const std::pair<QString, double> accepted[] = {
        {u"2 h"_s, 120}, {u"1,5 heures"_s, 90}, {u"1 hour"_s, 60},
        {u"30 m"_s, 30}, {u"45 minutes"_s, 45}, {u"25 MIN"_s, 25},
    };
    for (const auto &[text, minutes] : accepted) {
        SCOPED_TRACE(text.toStdString());
        const Activity a = firstActivity(md(u"# T\n## M\n### Activité 1 — "_s + text + u"\n"_s));
        EXPECT_EQ(a.fields.value(u"duration"_s), JSONValue(minutes));
        // The duration after the dash must be consumed, not left behind as the activity's title.
        EXPECT_EQ(a[u"title"_s], u""_s);
    }
    // There is an upper limit as well as a lower one: 2000 h is 120000 minutes and is refused just
    // as 100001 min is. The message quotes the text as written, not the converted value.
    for (const QString &text : {u"0 min"_s, u"2000 h"_s, u"100001 min"_s}) {
        SCOPED_TRACE(text.toStdString());
        expectRefusal([&] { md(u"# T\n## M\n### Activité 1 — "_s + text); },
                      u"Durée d’activité invalide : « "_s + text +
                          u" ». Indiquez un nombre positif de minutes."_s);
    }
    // A duration list item keeps the minutes-only reader.
    expectRefusal([] { md(u"# T\n## M\n### Activité 1\n- Durée: 2 h"_s); },
                  u"Durée d’activité invalide : « 2 h ». Indiquez un nombre positif de minutes."_s);
}

// Each row describes the same activity, so one set of expectations serves them all. The English
// row runs under the French scope, which shows that labels are matched whatever the interface
// language.
TEST(MarkdownReader, WhatPandocMakesOfTheActivityHeadingAndFacts)
{
    L10n::Scope fr(u"fr"_s);
    // pandoc writes the dash as "---" (an en dash as "--") and wraps the facts line anywhere.
    const struct
    {
        const char *name;
        QString dash;
        QString facts;
    } cases[] = {
        {"as exported", u"—"_s,
         u"Pratiquer · Sous-groupes · Guidé · En ligne · Formative · AIAS\u00A0: 4"_s},
        {"before the level", u"---"_s,
         u"Pratiquer · Sous-groupes · Guidé · En ligne · Formative\n· AIAS\u00A0: 4"_s},
        {"after a dot", u"--"_s,
         u"Pratiquer · Sous-groupes · Guidé ·\nEn ligne · Formative · AIAS\u00A0: 4"_s},
        {"inside the level", u"---"_s,
         u"Practise · Subgroups · Guided · Online · Formative · AIAS:\n4"_s},
        {"three lines", u"-"_s,
         u"Pratiquer ·\nSous-groupes · Guidé · En ligne\n· Formative · AIAS\u00A0: 4"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The sentence after the facts follows on the very next line, with no blank line between.
        // The reader therefore has to count the facts to know where the description starts, since
        // the paragraph break does not tell it.
        const Scenario s = md(u"# T\n\n## M\n\n### Activité 1 "_s + c.dash + u" 25 min\n\n"_s +
                              c.facts + u"\nLire la suite.\n\nLire la fiche.\n\n**Notes**\n\nn"_s);
        const Activity a = firstActivity(s);
        EXPECT_EQ(a.fields.value(u"duration"_s), JSONValue(25));
        EXPECT_EQ(a[u"title"_s], u""_s);
        EXPECT_EQ(a[u"type"_s], u"practice"_s);
        EXPECT_EQ(a[u"groupMode"_s], u"subgroups"_s);
        EXPECT_EQ(a[u"teachingMode"_s], u"guided"_s);
        EXPECT_EQ(a[u"locationMode"_s], u"online"_s);
        EXPECT_EQ(a[u"evaluationMode"_s], u"formative"_s);
        EXPECT_EQ(a.aiasSelection(), u"4"_s);
        // Joining stops at the six facts: what follows in the paragraph is the description.
        EXPECT_EQ(a[u"description"_s], u"Lire la suite.\n\nLire la fiche."_s);
        EXPECT_EQ(a[u"notes"_s], u"n"_s);
    }
}

// An indented line after a list item belongs to that item and is joined to it with a single space.
// Without this, the outcome would end at schéma and the title at classe.
TEST(MarkdownReader, ListItemsThatPandocWrappedAreReadWhole)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario s =
        md(u"# T\n\n## Acquis d'apprentissage\n\n"
           u"-   Analyser : la structure d'un récit et les étapes du schéma\n"
           u"    narratif en classe entière\n-   Décrire : le cycle\n\n## M\n\n"
           u"### Activité 1 --- 5 min\n\n"
           u"-   Titre: Lecture partagée d'un extrait de roman choisi par la classe\n"
           u"    pour lancer le projet\n\n"
           u"Lire / Regarder / Écouter · Groupe entier · Dirigé · En classe · Aucune\n"
           u"· AIAS : 1\n\nUne description\n    en retrait\n- un\n  suite"_s);
    const JSONArray sliders = s.meta().value(u"sliders"_s).toArray();
    ASSERT_EQ(sliders.size(), 2);
    // The first colon of the item separates the verb from the text, and the spaces around it are
    // dropped.
    EXPECT_EQ(sliders[0].toObject().value(u"verb"_s), JSONValue(u"Analyser"_s));
    EXPECT_EQ(sliders[0].toObject().value(u"text"_s),
              JSONValue(u"la structure d'un récit et les étapes du schéma narratif en classe "
                        u"entière"_s));
    EXPECT_EQ(sliders[1].toObject().value(u"text"_s), JSONValue(u"le cycle"_s));
    const Activity a = firstActivity(s);
    EXPECT_EQ(
        a[u"title"_s],
        u"Lecture partagée d'un extrait de roman choisi par la classe pour lancer le projet"_s);
    EXPECT_EQ(a.aiasSelection(), u"1"_s);
    // Indented lines of a text stay as they are.
    EXPECT_EQ(a[u"description"_s], u"Une description\n    en retrait\n- un\n  suite"_s);
}

// Covers headings that were numbered, shortened or written by hand instead of exported.
TEST(MarkdownReader, HeadingForms)
{
    L10n::Scope fr(u"fr"_s);
    {
        // The leading number is removed from a moment title, and a lone dash gives an empty title
        // but still opens a moment. An activity heading gives a title after its dash; a numbered
        // one such as 1.2 Produire names the type instead, leaving the title empty.
        const Scenario s = md(u"# T\n## 3. Synthèse\n### Activité 2 – Débat\n## -\n### Activity 2\n"
                              u"## Suite\n### 1.2 Produire\n"_s);
        EXPECT_EQ(titles(s), QStringList({u"Synthèse"_s, u""_s, u"Suite"_s}));
        EXPECT_EQ(firstActivity(s)[u"title"_s], u"Débat"_s);
        const Activity bare = s.moments()[1].activities().at(0);
        EXPECT_EQ(bare[u"title"_s], u""_s);
        EXPECT_EQ(bare.fields.value(u"duration"_s), JSONValue(10));
        const Activity step = s.moments()[2].activities().at(0);
        EXPECT_EQ(step[u"type"_s], u"produce"_s);
        EXPECT_EQ(step[u"title"_s], u""_s);
    }
    {
        // A second level-one line is text; text right under a moment heading has no destination.
        const Scenario s =
            md(u"# T\n## M\nperdu\n### Choix pédagogiques\n> Choix pédagogiques : Oral\n"
               u"> suite\n### Activité 1\n# Autre\n"_s);
        const Moment m = s.moments()[0];
        // The quote marks go, and so does the label repeated inside the quote, so the field holds
        // just the two lines of text.
        EXPECT_EQ(m[u"intentions"_s], u"Oral\nsuite"_s);
        EXPECT_EQ(m[u"objectives"_s], u""_s);
        // The hash stays in the description, because a second level-one line opens nothing.
        EXPECT_EQ(m.activities().at(0)[u"description"_s], u"# Autre"_s);
    }
}

// The same label means different things depending on where it stands. Mode above the first moment
// sets the scenario's delivery mode, and the Mode under M must not overwrite it.
TEST(MarkdownReader, ListLabelsAndScenarioFields)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario s = md(u"# T\n- Mode: hybride\n- 1 jour = 6 h\n- Durée prévue : 2 jours\n"
                          u"- Taille du groupe : 24\n- Concepteur(s): Ana\n"
                          u"## M\n- Mode: en ligne\n### Activité 1\n- Titre:\nLe titre\n"
                          u"- Groupe : Individuel\n- Rythme: asynchrone\n- AIAS: 5\n"
                          u"- Compétences : tableau | carte\n- Description : début\nsuite\n"_s);
    EXPECT_EQ(metaText(s, u"modeDelivery"_s), u"hybrid"_s);
    EXPECT_EQ(metaValue(s, u"dayHours"_s), JSONValue(6));
    EXPECT_EQ(metaValue(s, u"learningDays"_s), JSONValue(2));
    EXPECT_EQ(metaText(s, u"sizeClass"_s), u"24"_s);
    EXPECT_EQ(metaText(s, u"designers"_s), u"Ana"_s);
    const Activity a = firstActivity(s);
    // A label with nothing after its colon takes its value from the next line.
    EXPECT_EQ(a[u"title"_s], u"Le titre"_s);
    EXPECT_EQ(a[u"groupMode"_s], u"individual"_s);
    EXPECT_EQ(a[u"syncMode"_s], u"async"_s);
    EXPECT_EQ(a.aiasSelection(), u"5"_s);
    // The vertical bar separates the tools, and the spaces around each entry are trimmed.
    EXPECT_EQ(a.fields.value(u"tools"_s), JSONValue(JSONArray{u"tableau"_s, u"carte"_s}));
    EXPECT_EQ(a[u"description"_s], u"début\nsuite"_s);

    // A day of 30 hours is not taken: the field reads 7, and the import goes on without a refusal.
    EXPECT_EQ(metaValue(md(u"# T\n- 1 jour = 30 h\n## M"_s), u"dayHours"_s), JSONValue(7));
}

// The student heading is not a moment. It changes where activity text goes: lines land in the
// instructions instead of the description, and a line shaped like the facts stays plain text, so
// type and AIAS level keep their unset values.
TEST(MarkdownReader, StudentDocumentsAndFences)
{
    L10n::Scope fr(u"fr"_s);
    const Scenario s = md(
        u"# T\n## Consignes pour les élèves\n## M\n### Activité 1 — 20 min\n"
        u"A · B · C · D · E · AIAS : 3\nLisez.\n### Activité 2\n```\n## Pas un moment\n~~~\n- Titre: non\n```\nfin\n"_s);
    ASSERT_EQ(titles(s), QStringList({u"M"_s}));
    const QList<Activity> a = s.moments()[0].activities();
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0][u"instructions"_s], u"A · B · C · D · E · AIAS : 3\nLisez."_s);
    EXPECT_EQ(a[0][u"type"_s], u"undefined"_s);
    EXPECT_EQ(a[0].aiasSelection(), u"undecided"_s);
    // Inside a fence, headings and labels are plain text. The tildes do not close a fence opened
    // with backticks, so the label after them is still literal, and the line after the closing
    // fence continues the same field.
    EXPECT_EQ(a[1][u"instructions"_s], u"```\n## Pas un moment\n~~~\n- Titre: non\n```\nfin"_s);
    EXPECT_EQ(a[1][u"title"_s], u""_s);
}

// The facts line directly follows a list item here and must still be read as facts, not as more of
// the title. The level-three Teacher notes heading leaves the activity and returns to the moment.
TEST(MarkdownReader, EnglishExportLabels)
{
    L10n::Scope en(u"en"_s);
    const Scenario s =
        md(u"# T\n## Learning outcomes\n- Explain: causes\n## Week 1\nDuration: 20 min\n"
           u"### Objectives\nGoals\n### Activity 1 — 20 min\n- Title: Talk\n"
           u"Discuss · Subgroups · Guided · Online · Formative · AIAS : 4\n\nBody\n"
           u"**Instructions for students**\nDo it\n### Teacher notes\nN\n"_s);
    EXPECT_EQ(metaValue(s, u"sliders"_s).toArray().at(0).toObject().value(u"verb"_s),
              JSONValue(u"Explain"_s));
    const Moment m = s.moments().at(0);
    EXPECT_EQ(m[u"objectives"_s], u"Goals"_s);
    EXPECT_EQ(m[u"notes"_s], u"N"_s);
    const Activity a = m.activities().at(0);
    EXPECT_EQ(a[u"type"_s], u"discuss"_s);
    EXPECT_EQ(a[u"teachingMode"_s], u"guided"_s);
    EXPECT_EQ(a.aiasSelection(), u"4"_s);
    EXPECT_EQ(a[u"description"_s], u"Body"_s);
    EXPECT_EQ(a[u"instructions"_s], u"Do it"_s);
}

TEST(MarkdownReader, MomentHeadingsInEitherEnglishSpelling)
{
    // Both spellings have been written by the English export; the notes must not end up in the
    // last activity's instructions.
    const struct
    {
        QString intentions;
        QString notes;
    } cases[] = {{u"Pedagogical intentions"_s, u"Teacher notes"_s},
                 {u"Teaching intentions"_s, u"Teacher’s notes"_s},
                 {u"Intentions pédagogiques"_s, u"Notes de l’enseignant"_s}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.intentions.toStdString());
        const Scenario s = md(u"# T\n## Week 1\n### "_s + c.intentions +
                              u"\nWhy\n### Activity 1 — 5 min\n**Instructions for students**\n"
                              u"Do it\n### "_s +
                              c.notes + u"\nN\n"_s);
        const Moment m = s.moments().at(0);
        EXPECT_EQ(m[u"intentions"_s], u"Why"_s);
        EXPECT_EQ(m[u"notes"_s], u"N"_s);
        EXPECT_EQ(m.activities().at(0)[u"instructions"_s], u"Do it"_s);
    }
}

// The same two refusals as in French; the wording follows the scope in force when the text is
// read.
TEST(MarkdownReader, EnglishMessages)
{
    L10n::Scope en(u"en"_s);
    expectRefusal([] { md(u"no title"_s); }, u"The file contains no recognised scenario title."_s);
    expectRefusal(
        [] { md(u"# T\n## Description"_s); },
        u"No recognised scenario structure. Import a Markdown file exported by Lumetra."_s);
}

// Text with no destination is dropped, and counted so that the import can say so; what stands
// above the first section or moment is the document's front matter.
TEST(MarkdownReader, DroppedParagraphsAreCounted)
{
    // The count is in paragraphs, not lines: Texte perdu and suite make one, and Autre after the
    // blank line makes the second. A plain line right after a duration item is dropped, while one
    // after a title item has a place, as the last row shows.
    const struct
    {
        const char *what;
        QString text;
        qsizetype dropped;
    } cases[] = {
        {"front matter", u"Intro\n# T\nSous-titre\n\nAutre\n## 1. A\n"_s, 0},
        {"under a moment heading", u"# T\n## 1. A\nTexte perdu\nsuite\n\nAutre\n## 2. B\n"_s, 2},
        {"after a fact", u"# T\n## A\n### 1.1 Lire\n- Durée : 20 min\nApportez un livre.\n"_s, 1},
        {"under a section", u"# T\n## Paramètres\n\nUn atelier.\n## A\n"_s, 1},
        {"every line placed",
         u"# T\n## Description\nUn texte.\n## A\n### Objectifs\nLire.\n### 1.1 Lire\n"
         u"- Durée: 20 min\n\n- Titre: Lecture\nDire.\n**Notes**\nn\n"_s,
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        qsizetype dropped = 0;
        ScenarioTextReader::markdown(c.text, &dropped);
        EXPECT_EQ(dropped, c.dropped);
    }
    // The counts above do not depend on the language, but the notice does, so the scope is opened
    // just before it is needed.
    L10n::Scope en(u"en"_s);
    ScenarioImporter::Report report;
    ScenarioImporter::decode("# T\n## 1. A\nLost\n", u"a.md"_s, &report);
    EXPECT_EQ(ScenarioImporter::notice(report),
              u"1 paragraph of the document was not imported: it belongs to no session or "
              u"activity."_s);
    // An empty report gives no notice. QString treats null and empty as equal, so either satisfies
    // this check.
    EXPECT_EQ(ScenarioImporter::notice({}), QString());
}
