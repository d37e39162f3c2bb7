/*
 * Passes temporary files to attach() and checks which come back as documents and which as French
 * messages. The two numbers after the paths are what the conversation already holds, pending
 * documents and then characters, and both limits are tried at their edge.
 */
#include "assistant/engine/AssistantAttachments.h"

#include "support/RunTask.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

struct Files
{
    QTemporaryDir dir;
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
};

} // namespace

TEST(AssistantAttachments, TenDocumentsPerMessage)
{
    Files files;
    QStringList paths;
    // The blank file comes first to show that a refused document takes no place: doc0 to doc9
    // still make ten, and doc10 and doc11 share one message.
    paths.append(files.write(u"vide.txt"_s, " "));
    for (int i = 0; i < 12; ++i)
        paths.append(files.write(u"doc%1.txt"_s.arg(i), "texte"));
    const AssistantAttachments::Result result =
        test::runTask(AssistantAttachments::attach(paths, 0, 0));
    ASSERT_EQ(result.attached.size(), 10);
    EXPECT_EQ(result.attached.first().name, u"doc0.txt"_s);
    EXPECT_EQ(result.attached.last().name, u"doc9.txt"_s);
    EXPECT_EQ(result.errors,
              QStringList({u"« vide.txt » ne contient pas de texte lisible. Un PDF numérisé doit "
                           "d’abord être converti en texte."_s,
                           u"10 documents au plus par message."_s}));

    // With ten pending, nothing is read: not even a missing file is reported.
    const AssistantAttachments::Result full =
        test::runTask(AssistantAttachments::attach({files.dir.filePath(u"absent.txt"_s)}, 10, 0));
    EXPECT_TRUE(full.attached.isEmpty());
    EXPECT_EQ(full.errors, QStringList({u"10 documents au plus par message."_s}));
}

// Counted in user-perceived characters; a later, smaller document still fits.
TEST(AssistantAttachments, ThreeHundredThousandCharactersPerConversation)
{
    Files files;
    // A letter followed by a combining accent: two code points, three bytes, one perceived
    // character. Forty thousand of them bring 260,000 to exactly 300,000.
    const QByteArray accented = QString(u"e\u0301"_s).toUtf8();
    const QString exact = files.write(u"exact.txt"_s, accented.repeated(40'000));
    const QString small = files.write(u"petit.txt"_s, "a");
    const AssistantAttachments::Result atLimit =
        test::runTask(AssistantAttachments::attach({exact}, 0, 260'000));
    EXPECT_EQ(atLimit.attached.size(), 1);
    EXPECT_TRUE(atLimit.errors.isEmpty());

    // Starting one higher, the first file would reach 300,001 and is refused without being
    // counted, so the small one ends at 260,002.
    const AssistantAttachments::Result over =
        test::runTask(AssistantAttachments::attach({exact, small}, 3, 260'001));
    ASSERT_EQ(over.attached.size(), 1);
    EXPECT_EQ(over.attached.first().name, u"petit.txt"_s);
    EXPECT_EQ(over.errors, QStringList({u"« exact.txt » dépasse la quantité de texte que "
                                        "l’assistant peut lire dans une conversation."_s}));
}
