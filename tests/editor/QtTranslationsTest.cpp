#include "editor/QtTranslations.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

// Regression: under a French interface the file dialogs, the replace prompt and the text-field
// menus spoke English.
TEST(QtTranslationsTest, QtsOwnTextsFollowTheInterfaceLanguage)
{
    ASSERT_TRUE(QtTranslations::install(u"fr"_s));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Annuler"_s);
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Paste"), u"Co&ller"_s);
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Save As"), u"Save As"_s);

    // English drops the French table again; an unknown language keeps Qt's English.
    EXPECT_FALSE(QtTranslations::install(u"en"_s));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel"_s);
    EXPECT_FALSE(QtTranslations::install(u"xx"_s));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel"_s);
}

} // namespace
