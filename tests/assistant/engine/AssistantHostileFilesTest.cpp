#include "assistant/engine/AssistantDocumentReader.h"
#include "import/OfficeTestSupport.h"
#include "model/ScenarioError.h"

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

QString failure(const QByteArray &bytes, const QString &name)
{
    try {
        AssistantDocumentReader::document(bytes, name);
    } catch (const ScenarioError &error) {
        return error.message();
    }
    return {};
}

} // namespace

// A ZIP bomb, hostile nesting and endless groups are refused with their messages.
TEST(AssistantHostileFiles, RefusedWithTheirMessages)
{
    QList<test::ZipEntry> bomb;
    for (int i = 1; i <= 5; ++i)
        bomb.append(
            {"ppt/slides/slide" + QByteArray::number(i) + ".xml", QByteArray(20'000'000, ' ')});
    const QByteArray bombBytes = test::zipArchive(bomb);
    ASSERT_LT(bombBytes.size(), 1'000'000);

    const QByteArray deepXml =
        "<w:document xmlns:w=\"w\">" + QByteArray("<w:p>").repeated(1000) + "</w:document>";
    const QByteArray deepHtml = "<body>" + QByteArray("<div>").repeated(100'000) + "x</body>";

    const struct
    {
        const char16_t *name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {u"bombe.pptx", bombBytes,
         u"« bombe.pptx » : Le contenu décompressé du fichier Office dépasse 80 Mo."_s},
        {u"profond.docx", test::zipArchive({{"word/document.xml", deepXml}}),
         u"« profond.docx » : Le document contient un fichier XML invalide."_s},
        {u"profond.html", deepHtml,
         u"« profond.html » : Ce document HTML est illisible ou trop profondément imbriqué."_s},
        {u"groupes.rtf", "{\\rtf1" + QByteArray(24'000'000, '{'),
         u"« groupes.rtf » : Document RTF illisible."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        EXPECT_TEXT(failure(c.bytes, QString::fromUtf16(c.name)), c.message);
    }
}
