#include "editor/DocumentController.h"
#include "export/views/ExportSheet.h"
#include "model/L10n.h"
#include "shell/EditorWindow.h"
#include "shell/LumetraApp.h"
#include "style/BrandMark.h"
#include "style/FA.h"
#include "style/TypeStrip.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QSet>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

bool interactive(QAccessible::Role role)
{
    static const QSet<QAccessible::Role> roles{
        QAccessible::Button,         QAccessible::PushButton, QAccessible::CheckBox,
        QAccessible::RadioButton,    QAccessible::ComboBox,   QAccessible::EditableText,
        QAccessible::ListItem,       QAccessible::PageTab,    QAccessible::Slider,
        QAccessible::SpinBox,        QAccessible::Link,       QAccessible::ButtonMenu,
        QAccessible::ButtonDropDown, QAccessible::Grip,       QAccessible::TreeItem,
        QAccessible::Cell,           QAccessible::MenuItem};
    return roles.contains(role);
}

QString describe(QAccessibleInterface *iface)
{
    QObject *object = iface->object();
    return u"%1 role %2 (%3)"_s
        .arg(object ? QString::fromLatin1(object->metaObject()->className()) : u"-"_s)
        .arg(int(iface->role()))
        .arg(object ? object->objectName() : QString());
}

// Every element a screen reader can reach and act on, below `root`, that has no name.
void collectUnnamed(QAccessibleInterface *iface, QStringList &unnamed, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 40)
        return;
    if (iface->state().invisible)
        return;
    if (interactive(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty())
        unnamed.append(describe(iface));
    for (int i = 0; i < iface->childCount(); ++i)
        collectUnnamed(iface->child(i), unnamed, depth + 1);
}

std::string unnamedIn(QWidget *window)
{
    QApplication::processEvents();
    QStringList unnamed;
    collectUnnamed(QAccessible::queryAccessibleInterface(window), unnamed);
    return unnamed.join(u"; "_s).toStdString();
}

TEST(AccessibilityTest, EveryInteractiveElementOfEveryWindowHasAName)
{
    LumetraApp app(LaunchOptions::parse({u"lumetra"_s}));
    for (const QString &id :
         {u"welcome"_s, u"settings"_s, u"help"_s, u"license"_s, u"site-account"_s}) {
        QWidget *window = app.windows().open(id);
        ASSERT_TRUE(window);
        EXPECT_EQ(unnamedIn(window), "") << id.toStdString();
        app.windows().close(id);
    }
    Scenario scenario = Scenario::blank();
    QList<Moment> moments{Moment::blank(u"M1"_s), Moment::blank(u"M2"_s)};
    scenario.setMoments(moments);
    OpenDocument *document = app.controller().openUntitled(ScenarioDocument(scenario, true, false));
    EditorWindow *editor = app.editorFor(document);
    ASSERT_TRUE(editor);
    EXPECT_EQ(unnamedIn(editor), "") << "editor";
    {
        ExportSheet sheet(scenario, {}, editor);
        sheet.show();
        EXPECT_EQ(unnamedIn(&sheet), "") << "export sheet";
    }
    app.controller().close(document);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

namespace {

// Regression: the brand mark, the figure icons and the type strip were hidden from assistive
// technologies, and the start and settings windows showed as fillers.
TEST(AccessibilityTest, DrawingsAndWindowsSayWhatTheyAre)
{
    LumetraApp app(LaunchOptions::parse({u"lumetra"_s}));
    for (const QString &id : {u"welcome"_s, u"settings"_s}) {
        QWidget *window = app.windows().open(id);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(window);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), QAccessible::Window) << id.toStdString();
        EXPECT_EQ(iface->text(QAccessible::Name), window->windowTitle());
    }
    QAccessibleInterface *mark = QAccessible::queryAccessibleInterface(
        app.windows().window(u"welcome"_s)->findChild<BrandMark *>());
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->role(), QAccessible::Graphic);
    EXPECT_EQ(mark->text(QAccessible::Name), u"Lumetra"_s);
    EXPECT_FALSE(mark->state().invisible);
    // The start window's help items are reachable without opening its menu, and act.
    auto *help = app.windows().window(u"welcome"_s)->findChild<QToolButton *>(u"startHelp"_s);
    ASSERT_TRUE(help);
    QAccessibleInterface *helpButton = QAccessible::queryAccessibleInterface(help);
    EXPECT_EQ(helpButton->role(), QAccessible::ButtonMenu);
    QStringList items;
    QAccessibleInterface *guide = nullptr;
    for (int i = 0; i < helpButton->childCount(); ++i) {
        QAccessibleInterface *item = helpButton->child(i);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->role(), QAccessible::MenuItem);
        EXPECT_EQ(helpButton->indexOfChild(item), i);
        items.append(item->text(QAccessible::Name));
        if (item->text(QAccessible::Name) == u"Aide de Lumetra"_s)
            guide = item;
    }
    ASSERT_TRUE(guide) << items.join(u", "_s).toStdString();
    guide->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(app.windows().window(u"help"_s));
    app.windows().close(u"help"_s);
    app.windows().close(u"welcome"_s);
    app.windows().close(u"settings"_s);

    Scenario scenario = Scenario::blank();
    Moment moment = Moment::blank(u"M1"_s);
    Activity read = Activity::blank();
    read.fields.insert(u"type"_s, u"read"_s);
    read.fields.insert(u"duration"_s, 20);
    Activity practice = Activity::blank();
    practice.fields.insert(u"type"_s, u"practice"_s);
    practice.fields.insert(u"duration"_s, 25);
    Activity more = read;
    more.fields.insert(u"duration"_s, 15);
    moment.setActivities({read, practice, more});
    scenario.setMoments({moment});
    OpenDocument *document = app.controller().openUntitled(ScenarioDocument(scenario, true, false));
    EditorWindow *editor = app.editorFor(document);
    ASSERT_TRUE(editor);
    QApplication::processEvents();

    QStringList figures;
    for (FA *icon : editor->findChildren<FA *>(u"figureIcon"_s)) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(icon);
        EXPECT_EQ(iface->role(), QAccessible::Graphic);
        EXPECT_FALSE(iface->state().invisible);
        figures.append(iface->text(QAccessible::Name));
    }
    EXPECT_EQ(figures, (QStringList{u"Durée"_s, u"Moments"_s, u"Activités"_s}));

    auto *strip = editor->findChild<TypeStrip *>();
    ASSERT_TRUE(strip);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(strip);
    EXPECT_EQ(iface->role(), QAccessible::Graphic);
    EXPECT_FALSE(iface->state().invisible);
    EXPECT_EQ(iface->text(QAccessible::Name), u"Types d’apprentissage"_s);
    // Types in their first order, each with its minutes summed.
    EXPECT_EQ(iface->text(QAccessible::Description),
              u"Lire / Regarder / Écouter : 35 min, Pratiquer : 25 min"_s);
    EXPECT_EQ(TypeStrip::accessibleSummary({}), u"Aucune activité"_s);

    app.controller().close(document);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

namespace {

TEST(AccessibilityTest, TheNewNamesHaveTheirEnglish)
{
    L10n::Scope en(u"en"_s);
    EXPECT_EQ(L10n::tr(u"Titre du scénario"_s), u"Scenario title"_s);
    EXPECT_EQ(L10n::tr(u"Séparation de la barre latérale"_s), u"Sidebar divider"_s);
    EXPECT_EQ(TypeStrip::accessibleSummary({{u"practice"_s, 25}, {u"read"_s, 7.5}}),
              u"Practise: 25 min, Read / Watch / Listen: 7.5 min"_s);
}

} // namespace
