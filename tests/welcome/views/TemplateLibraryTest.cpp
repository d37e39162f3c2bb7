/*
 * Operates the template gallery as a user would: typing in the search, choosing filters, clicking
 * cards and pressing the import buttons. The gallery hands a chosen scenario to the callback given
 * to its constructor and stays open, so the tests count or collect those calls. Filters act at
 * once, and shownIds() and previewedId() tell what the list and the preview hold afterwards.
 * Expected ids come from the built-in catalogue.
 */
#include "welcome/views/TemplateLibrary.h"

#include "model/L10n.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// Skips hidden cards, so a template that is filtered out gives nullptr even if its widget still
// exists.
QWidget *card(TemplateLibrary &library, const QString &id)
{
    for (QWidget *widget : library.findChildren<QWidget *>(u"templateCard"_s)) {
        if (widget->isVisible() && widget->property("templateId").toString() == id)
            return widget;
    }
    return nullptr;
}

} // namespace

TEST(TemplateLibrary, FiltersCardsAndKeepsThePreviewInStep)
{
    const L10n::Scope scope(u"fr"_s);
    int uses = 0;
    TemplateLibrary library([&](const Scenario &) { ++uses; });
    library.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&library));
    EXPECT_EQ(library.shownIds().size(), TemplateCatalog::builtIn().size());
    EXPECT_EQ(library.previewedId(), library.shownIds().first());

    auto *search = library.findChild<QLineEdit *>(u"templateSearch"_s);
    // The sheet opens with no field focused, and typing still filters.
    QApplication::processEvents();
    EXPECT_FALSE(search->hasFocus());
    // QTest delivers the keys straight to the given widget, so the field receives them without
    // having the focus.
    QTest::keyClicks(search, u"pythagore"_s);
    EXPECT_EQ(library.shownIds(), QStringList{u"pythagore-4e"_s});
    // Return after a search neither imports nor closes.
    QTest::keyClick(search, Qt::Key_Return);
    // In a QDialog, Return normally presses the default button, which here could import a template
    // or close the gallery.
    EXPECT_TRUE(library.isVisible());
    EXPECT_EQ(uses, 0);
    EXPECT_EQ(library.previewedId(), u"pythagore-4e"_s);

    // Cleared first because the search and the filters combine; "pythagore" would leave nothing
    // among the English templates.
    search->clear();
    auto *language = library.findChild<QComboBox *>(u"languageFilter"_s);
    // Looks the entry up by its stored value, not by its translated label.
    language->setCurrentIndex(language->findData(u"en"_s));
    EXPECT_EQ(library.shownIds(),
              (QStringList{u"persuasive-writing"_s, u"statistics-real-data"_s}));
    auto *subject = library.findChild<QComboBox *>(u"subjectFilter"_s);
    subject->setCurrentIndex(subject->findData(u"history"_s));
    EXPECT_TRUE(library.shownIds().isEmpty());
    // With no template left the preview must be emptied too, or it would still offer one that the
    // filters exclude.
    EXPECT_TRUE(library.previewedId().isEmpty());
    EXPECT_EQ(library.filter(), (TemplateFilter{{}, u"history"_s, {}, u"en"_s}));
}

TEST(TemplateLibrary, ImportCallsUseWithoutClosingAndFermerCloses)
{
    QList<Scenario> used;
    TemplateLibrary library([&](const Scenario &scenario) { used.append(scenario); });
    library.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&library));
    const TemplateEntry &second = TemplateCatalog::builtIn()[1];

    // A click on the card previews it; its own button imports it.
    QWidget *secondCard = card(library, second.id);
    ASSERT_NE(secondCard, nullptr);
    // Aims near the top left corner, because the default target is the centre, where a child
    // widget could take the click.
    QTest::mouseClick(secondCard, Qt::LeftButton, {}, QPoint(8, 8));
    QApplication::processEvents();
    EXPECT_EQ(library.previewedId(), second.id);
    EXPECT_TRUE(used.isEmpty());

    // More than one button may carry this name, so the visible one is taken.
    QPushButton *preview = nullptr;
    for (QPushButton *button : library.findChildren<QPushButton *>(u"importPreview"_s)) {
        if (button->isVisible())
            preview = button;
    }
    ASSERT_NE(preview, nullptr);
    preview->click();
    ASSERT_EQ(used.size(), 1);
    EXPECT_EQ(used[0], second.scenario);
    EXPECT_TRUE(library.isVisible());

    const TemplateEntry &last = TemplateCatalog::builtIn().last();
    // The card's own button imports its template directly, although the preview still shows the
    // second one.
    card(library, last.id)->findChild<QPushButton *>(u"importCard"_s)->click();
    ASSERT_EQ(used.size(), 2);
    EXPECT_EQ(used[1], last.scenario);
    EXPECT_TRUE(library.isVisible());

    library.findChild<QPushButton *>(u"closeLibrary"_s)->click();
    EXPECT_FALSE(library.isVisible());
    EXPECT_EQ(library.result(), QDialog::Rejected);
}

TEST(TemplateLibrary, TemplatesInTheInterfaceLanguageComeFirst)
{
    for (const QString &language : {u"fr"_s, u"en"_s}) {
        const L10n::Scope scope(language);
        TemplateLibrary library([](const Scenario &) {});
        const QStringList ids = library.shownIds();
        ASSERT_EQ(ids.size(), TemplateCatalog::builtIn().size());
        QStringList expected;
        // Two passes build the expected order: first the templates in the interface language, then
        // the others, each group in catalogue order. In English, persuasive-writing and
        // statistics-real-data therefore lead.
        for (const bool same : {true, false}) {
            for (const TemplateEntry &entry : TemplateCatalog::builtIn()) {
                if ((entry.language() == language) == same)
                    expected.append(entry.id);
            }
        }
        EXPECT_EQ(ids, expected);
    }
}
