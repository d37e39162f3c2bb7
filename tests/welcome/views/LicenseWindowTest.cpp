/*
 * Checks that the credits match what is really bundled and that the licence window presents them.
 * Package names and versions come from package.json and the installed node_modules, so those
 * packages must be installed for the test to pass. The window tests compare the cards with
 * LicenseCredits::all() and follow a button click through the callback and the shared HelpCenter.
 */
#include "welcome/views/LicenseWindow.h"

#include "welcome/HelpCenter.h"
#include "welcome/LicenseCredits.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// An unreadable file gives an empty object, so the checks on its values fail rather than this
// helper.
QJsonObject packageJson(const QString &relative)
{
    QFile file(QStringLiteral(LUMETRA_SOURCE_DIR) + u'/' + relative);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

const Credit *credit(const QString &name)
{
    // Static because the function returns a pointer into this list; with a local list it would
    // dangle as soon as the function returned.
    static const QList<Credit> credits = LicenseCredits::all();
    for (const Credit &entry : credits) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

} // namespace

TEST(LicenseCredits, EveryBundledAssetIsCreditedWithItsShippedLicence)
{
    // Every npm package that ships in the resources, at the version installed.
    const std::pair<QString, QString> shipped[] = {{u"katex"_s, u"KaTeX"_s},
                                                   {u"lucide-static"_s, u"Lucide"_s}};
    const QJsonObject dependencies = packageJson(u"package.json"_s)[u"dependencies"_s].toObject();
    // Equal sizes, together with the contains() check in the loop, make both lists name the same
    // packages. A new dependency fails here until it has an entry in shipped and a credit.
    EXPECT_EQ(dependencies.size(), qsizetype(std::size(shipped)))
        << "a new bundled npm asset needs its credit";
    for (const auto &[package, name] : shipped) {
        SCOPED_TRACE(name.toStdString());
        const Credit *entry = credit(name);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(dependencies.contains(package));
        // Compared with the installed package, because package.json may state a range such as
        // ^1.0.0 rather than one version.
        EXPECT_EQ(entry->version,
                  packageJson(u"node_modules/"_s + package + u"/package.json"_s)[u"version"_s]
                      .toString());
    }
    // The loop above has already asserted that these two credits exist, so they can be
    // dereferenced; Qt gets its own assertion first.
    EXPECT_TRUE(LicenseCredits::text(*credit(u"KaTeX"_s)).contains(u"MIT License"_s));
    EXPECT_TRUE(LicenseCredits::text(*credit(u"Lucide"_s)).contains(u"ISC License"_s));
    ASSERT_NE(credit(u"Qt"_s), nullptr);
    EXPECT_TRUE(LicenseCredits::text(*credit(u"Qt"_s)).contains(u"LGPL"_s));
    ASSERT_NE(credit(u"zlib"_s), nullptr);
    // The math fonts ship under KaTeX's licence.
    EXPECT_TRUE(QDirIterator(u":/Web/katex/fonts"_s).hasNext());
    for (const Credit &entry : LicenseCredits::all())
        EXPECT_FALSE(LicenseCredits::text(entry).isEmpty()) << entry.name.toStdString();
    EXPECT_TRUE(LicenseCredits::projectLicence().startsWith(u"MIT License"_s));
}

TEST(LicenseWindow, ListsEveryCreditAndShowsTheFullTextOnRequest)
{
    QStringList opened;
    HelpCenter help;
    LicenseWindow window(help, [&](const QString &id) { opened.append(id); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList names;
    for (QWidget *card : window.findChildren<QWidget *>(u"creditCard"_s))
        names.append(card->property("creditName").toString());
    QStringList expected;
    for (const Credit &entry : LicenseCredits::all())
        expected.append(entry.name);
    // The order of the cards counts as well as their number and names.
    EXPECT_EQ(names, expected);

    EXPECT_FALSE(window.showsFullText());
    auto *toggle = window.findChild<QPushButton *>(u"fullTextToggle"_s);
    toggle->click();
    EXPECT_TRUE(window.showsFullText());
    bool licenceShown = false;
    // Several text fields may share this object name, so one has to be visible and hold exactly
    // the project's licence.
    for (QPlainTextEdit *text : window.findChildren<QPlainTextEdit *>(u"licenceText"_s))
        licenceShown = licenceShown || (text->isVisible() &&
                                        text->toPlainText() == LicenseCredits::projectLicence());
    EXPECT_TRUE(licenceShown);

    // No language scope is set in this test, so the button is looked up by its French or English
    // text.
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->text() == u"Mentions légales"_s || button->text() == u"Legal notices"_s)
            button->click();
    }
    // The click does two things: it sets the topic in the HelpCenter and asks for the window with
    // the id "help". A single entry also shows that the toggle opened nothing.
    EXPECT_EQ(opened, QStringList{u"help"_s});
    EXPECT_EQ(help.topic(), HelpTopic::legal);
}
