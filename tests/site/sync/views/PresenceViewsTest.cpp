// The co-editors' colours, names and sentences, and the views that show them: the toolbar
// button, the outline over a card, the line beside a field and the editor's banner.
#include "site/sync/views/PresenceViews.h"

#include "model/L10n.h"
#include "site/sync/CollaborationSession.h"
#include "site/sync/views/CollaborationStyle.h"
#include "support/site/sync/LiveAccount.h"

#include <QLabel>
#include <QTest>

#include <limits>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Checks how the other people on a scenario are coloured, named and described, first through plain
// style functions and then through the widgets that show them. The style tests feed made-up
// participants straight in. The widget tests put presences on the site's double, start a session
// that polls it, and wait until the session lists them. Widgets are created before the presences
// arrive, so what they show has to come from the session's updates.
SiteParticipant someone(qint64 user, const QString &name, std::optional<QString> focus = {})
{
    return {user, name, QUuid::createUuid().toString(QUuid::WithoutBraces), std::move(focus)};
}

TEST(CollaborationStyle, ColoursFollowTheUserIdAndNeverOverflow)
{
    const QList<QColor> &palette = CollaborationStyle::palette();
    ASSERT_EQ(palette.size(), 8);
    // The index is the id's magnitude modulo the 8 colours: -3 and 11 both give 3. The smallest
    // qint64 has the magnitude 2^63, a multiple of 8, so it gives 0; that value does not fit a
    // qint64, so a plain negation would overflow. One above it gives 2^63 - 1, hence 7.
    const struct
    {
        qint64 id;
        qsizetype index;
    } cases[] = {
        {0, 0},
        {8, 0},
        {-3, 3},
        {11, 3},
        {std::numeric_limits<qint64>::min(), 0},
        {std::numeric_limits<qint64>::min() + 1, 7},
        {std::numeric_limits<qint64>::max(), 7},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CollaborationStyle::color(c.id), palette.at(c.index)) << c.id;
    // A list takes the colour of the person who stands first, here user 5 and not user 1.
    EXPECT_EQ(CollaborationStyle::color({someone(5, u"a"_s), someone(1, u"b"_s)}), palette.at(5));
}

TEST(CollaborationStyle, NamesCountEachTeacherOnce)
{
    const SiteParticipant ana = someone(1, u"Ana"_s);
    // The same user with another client id, as when one teacher has the scenario open in two
    // windows.
    const SiteParticipant anaAgain = someone(1, u"Ana"_s);
    const SiteParticipant bea = someone(2, u"Béa"_s);
    const SiteParticipant chloe = someone(3, u"Chloé"_s);
    EXPECT_EQ(CollaborationStyle::names({}), QString());
    EXPECT_EQ(CollaborationStyle::names({ana, anaAgain}), u"Ana"_s);
    EXPECT_EQ(CollaborationStyle::names({ana, bea}), u"Ana et Béa"_s);
    EXPECT_EQ(CollaborationStyle::names({ana, anaAgain, bea, chloe}), u"Ana, Béa et Chloé"_s);
    // Without a name there is still something to draw in the avatar; otherwise the first letter is
    // put in upper case, accents included.
    EXPECT_EQ(CollaborationStyle::initial(QString()), u"?"_s);
    EXPECT_EQ(CollaborationStyle::initial(u"éva"_s), u"É"_s);
}

TEST(CollaborationStyle, ActivitySentencesComeFromTheFocus)
{
    // A focus reads as kind, id and field, separated by colons. An unknown field falls back to the
    // sentence for its kind, and a focus that fits no kind falls back to the scenario's settings.
    // No focus at all is a case of its own: the person is only reading.
    const struct
    {
        std::optional<QString> focus;
        QString sentence;
    } cases[] = {
        {std::nullopt, u"Consulte le scénario"_s},
        {u"activity:a1:instructions"_s, u"Modifie les consignes d’une activité"_s},
        {u"activity:a1:unknown"_s, u"Modifie une activité"_s},
        {u"moment:m1"_s, u"Modifie un moment"_s},
        {u"moment:m1:objectives"_s, u"Modifie les objectifs d’un moment"_s},
        {u"scenario::teacherMaterials"_s, u"Modifie le matériel enseignant"_s},
        {u"scenario::other"_s, u"Modifie les paramètres du scénario"_s},
        {u"activity"_s, u"Modifie les paramètres du scénario"_s},
        {QString(), u"Modifie les paramètres du scénario"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CollaborationStyle::activityDescription(someone(1, u"a"_s, c.focus)), c.sentence)
            << c.focus.value_or(u"-"_s).toStdString();
    // Switches the language for the rest of this test, so the French cases have to come before it.
    L10n::Scope english(u"en"_s);
    EXPECT_EQ(
        CollaborationStyle::activityDescription(someone(1, u"a"_s, u"activity:a1:instructions"_s)),
        u"Editing the instructions of an activity"_s);
}

// A window's session on a design of the double, whose other clients the test places.
class PresenceViewsTest : public SiteFixture
{
protected:
    // The base fixture goes first, since it provides the site and the user that the design needs.
    // The account then holds a record linked to that design, and its id is what the session later
    // runs on.
    void SetUp() override
    {
        SiteFixture::SetUp();
        design = site.createDesign(ana, u"Atelier"_s, workshop().fields);
        account = std::make_unique<LiveAccount>(site, session, ana, u"ana"_s);
        record = account->hold(workshop(), design).id;
    }

    // Others on the scenario, as the next presence reply lists them.
    void present(const QList<std::pair<QString, std::optional<QString>>> &others)
    {
        // The presences are on the site before the session starts, so its first reply can already
        // list them all.
        for (const auto &[name, focus] : others) {
            const qint64 user = site.addUser(name, name + u"@example.test"_s);
            JSONObject entry{{u"design"_s, design},
                             {u"user"_s, user},
                             {u"clientId"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)}};
            // Without a focus the key is left out altogether, which is how someone who only reads
            // appears.
            if (focus)
                entry.insert(u"focus"_s, *focus);
            site.command(u"addPresence"_s, entry);
        }
        CollaborationSession::Timing timing;
        // Both intervals are shortened, so the test need not care whether the session takes itself
        // to be alone or shared.
        timing.shared = timing.alone = 20ms;
        window.setTiming(timing);
        SiteAccountModel *model = account->model.get();
        window.run(account->workspace(), record, [model] { return model->networkAvailable(); });
        // With an empty list this holds at once, before any reply has come. A caller that placed
        // presences by other means has to wait for them itself.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.participants().size() == others.size(); }));
    }

    qint64 design = 0;
    std::unique_ptr<LiveAccount> account;
    QUuid record;
    // Declared last and so destroyed first, before the account whose workspace and model the
    // running session uses.
    CollaborationSession window;
};

TEST_F(PresenceViewsTest, TheToolbarButtonShowsThreeAvatarsThenACount)
{
    CollaborationToolbarButton button(window);
    EXPECT_EQ(button.shownAvatars(), 0);
    EXPECT_EQ(CollaborationStyle::toolbarHelp(window),
              u"Partager ce scénario avec des collègues"_s);
    // The help text changes with nobody else present: being shared and having company are two
    // separate things.
    window.markShared();
    EXPECT_EQ(CollaborationStyle::toolbarHelp(window),
              u"Scénario partagé · gérer les enseignants invités"_s);

    present({{u"<i>Ana2</i>"_s, u"activity:a1:instructions"_s},
             {u"Béa"_s, std::nullopt},
             {u"Chloé"_s, u"moment:m1:objectives"_s},
             {u"Dan"_s, std::nullopt},
             {u"Éva"_s, std::nullopt}});
    // Five people give three avatars and a count of the remaining two, while the accessible name
    // still lists all five.
    EXPECT_EQ(button.shownAvatars(), 3);
    EXPECT_EQ(button.countText(), u"+2"_s);
    EXPECT_EQ(button.accessibleName(),
              u"Partager. Présents : <i>Ana2</i>, Béa, Chloé, Dan et Éva"_s);
    const QStringList lines = CollaborationStyle::toolbarHelp(window).split(u'\n');
    // With people present the help is one line for each of them, and the sentence about sharing
    // gives way.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], u"<i>Ana2</i> · modifie les consignes d’une activité"_s);
    EXPECT_EQ(lines[1], u"Béa · consulte le scénario"_s);
    // The name's markup is shown, not applied.
    EXPECT_TRUE(button.toolTip().contains(u"&lt;i&gt;Ana2&lt;/i&gt;"_s));
}

TEST_F(PresenceViewsTest, ExactlyThreePeopleShowNoCount)
{
    CollaborationToolbarButton button(window);
    // Three is the limit itself: nobody is left over, so the count stays empty instead of reading
    // as zero.
    present({{u"Ana2"_s, std::nullopt}, {u"Béa"_s, std::nullopt}, {u"Chloé"_s, std::nullopt}});
    EXPECT_EQ(button.shownAvatars(), 3);
    EXPECT_EQ(button.countText(), QString());
}

TEST_F(PresenceViewsTest, FieldsAndCardsNameOnlyWhoWorksThere)
{
    // A name from the site is shown as it is, markup and ampersand included.
    const QString odd = u"<b>Zoé</b> & co"_s;
    // The two fields belong to the same activity and only one of them is being edited, which tells
    // a match on the field from a match on the activity.
    FieldPresence instructions(&window, u"activity:a1:instructions"_s);
    FieldPresence notes(&window, u"activity:a1:notes"_s);
    CollaborationFieldBanner banner(&window, u"activity:a1:instructions"_s);
    PresenceOutline activity(&window, u"a1"_s, 14);
    PresenceOutline moment(&window, u"m1"_s, 20);
    // A null session is allowed, and the line then stays hidden.
    FieldPresence withoutSession(nullptr, u"activity:a1:instructions"_s);
    present({{odd, u"activity:a1:instructions"_s}, {u"Béa"_s, u"activity:a1:instructions"_s}});

    EXPECT_FALSE(instructions.isHidden());
    EXPECT_EQ(instructions.text(), odd + u" et Béa écrit…"_s);
    // Plain text is set explicitly, because a QLabel left to decide for itself would turn the tags
    // in the name into formatting.
    EXPECT_EQ(instructions.findChild<QLabel *>()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(notes.isHidden());
    EXPECT_TRUE(withoutSession.isHidden());
    EXPECT_TRUE(banner.text().startsWith(odd + u" et Béa modifient aussi"_s));
    // The outline matches on the activity's id whatever the field, so both people count for the
    // card.
    EXPECT_EQ(activity.others().size(), 2);
    EXPECT_EQ(activity.accessibleName(), u"En cours de modification par "_s + odd + u" et Béa"_s);
    EXPECT_TRUE(moment.others().isEmpty());
    // The outline lies over the card, so it has to let clicks through to what is beneath it.
    EXPECT_TRUE(activity.testAttribute(Qt::WA_TransparentForMouseEvents));

    // The end of the loop takes the presence away.
    window.stop();
    EXPECT_TRUE(instructions.isHidden());
    EXPECT_TRUE(banner.isHidden());
    EXPECT_TRUE(activity.others().isEmpty());
}

TEST_F(PresenceViewsTest, TheBannerVerbFollowsTheDistinctTeachers)
{
    CollaborationFieldBanner banner(&window, u"moment:m1:objectives"_s);
    const qint64 bea = site.addUser(u"Béa"_s, u"bea@example.test"_s);
    // One teacher with two client ids gives two participants. The verb must still be singular,
    // because it counts people and not windows.
    for (int i = 0; i < 2; ++i)
        site.command(u"addPresence"_s,
                     {{u"design"_s, design},
                      {u"user"_s, bea},
                      {u"clientId"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                      {u"focus"_s, u"moment:m1:objectives"_s}});
    present({});
    // The call above starts the session but does not wait for these two, which were placed
    // directly on the site.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.participants().size() == 2; }));
    EXPECT_TRUE(banner.text().startsWith(u"Béa modifie aussi ce texte."_s))
        << banner.text().toStdString();
}

} // namespace
