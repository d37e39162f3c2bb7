// Texts that come from elsewhere reach a message box's two labels as plain text, whatever the
// order in which they were given, and stay plain when the informative text is replaced.
#include "style/PlainMessageBox.h"

#include "support/RenderedText.h"

#include <QMessageBox>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::test;
using namespace Qt::StringLiterals;

namespace {

const QString link = u"<a href=\"https://example.test/\">Béa</a>"_s;
const QString image = u"<img src=\"file:///etc/hostname\"> Atelier"_s;

TEST(PlainMessageBoxTest, MarkupFromElsewhereShowsAsTyped)
{
    // Qt's own order leaves the informative label rendering markup: the check below sees it.
    QMessageBox unsafe;
    unsafe.setTextFormat(Qt::PlainText);
    unsafe.setInformativeText(link);
    EXPECT_FALSE(showsPlainTexts(&unsafe));
    EXPECT_EQ(renderedText(informativeLabel(&unsafe)), u"Béa"_s);

    struct Case
    {
        const char *name;
        QString text;
        QString informative;
    };
    const Case cases[] = {
        {"both texts", link, image},
        {"markup only below", u"Retirer ?"_s, link},
        {"markup only above", image, QString()},
        {"a whole page", u"<html><body><h1>Titre</h1></body></html>"_s, u"<b>gras</b>"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMessageBox box(QMessageBox::Warning, c.text, c.text);
        PlainMessageBox::setTexts(box, c.text, c.informative);
        EXPECT_TRUE(showsPlainTexts(&box));
        EXPECT_EQ(renderedText(messageLabel(&box)), c.text);
        const QLabel *below = informativeLabel(&box);
        if (c.informative.isEmpty()) {
            EXPECT_TRUE(!below || below->text().isEmpty());
        } else {
            ASSERT_TRUE(below);
            EXPECT_EQ(renderedText(below), c.informative);
        }
    }
}

TEST(PlainMessageBoxTest, AReplacedOrReturningInformativeTextStaysPlain)
{
    QMessageBox box;
    PlainMessageBox::setTexts(box, u"Mon compte"_s, u"Premier"_s);
    PlainMessageBox::setInformativeText(box, link);
    EXPECT_TRUE(showsPlainTexts(&box));
    EXPECT_EQ(renderedText(informativeLabel(&box)), link);

    // Emptied, Qt drops the label; the next text makes a new one, which must be plain too.
    PlainMessageBox::setInformativeText(box, QString());
    PlainMessageBox::setInformativeText(box, image);
    EXPECT_TRUE(showsPlainTexts(&box));
    EXPECT_EQ(renderedText(informativeLabel(&box)), image);
}

} // namespace
