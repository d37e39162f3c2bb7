/*
 * Puts formulas through the installed typesetting helper, and through a shell script or an absent
 * program in its place, then checks the pictures, the refusals and the life of the helper process.
 * The picture tests ask FormulaImages for a key again and again until it has an answer, while the
 * process tests hand a key straight to KaTeXTypesetter and wait for its callback. On both paths a
 * failed formula is an answer holding a null image, and an empty optional means that no answer
 * came in time. Process ids and POSIX signals tell whether a helper has really gone.
 */
#include "richtext/FormulaImages.h"

#include "richtext/views/KaTeXTypesetter.h"
#include "richtext/views/NativeMarkdownPreview.h"
#include "richtext/views/WindowFormulas.h"
#include "style/StudioStyle.h"
#include "support/richtext/views/WebPageWaits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QtEndian>

#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace lumetra {
namespace {

using test::waitUntil;

// Asks for the same key until an answer is there or 30 seconds have passed. A refused formula also
// ends the wait, since its optional has a value that holds a null image; callers therefore check
// has_value first and the image second.
std::optional<FormulaImage> typesetNow(FormulaImages &images, const FormulaImageKey &key)
{
    std::optional<FormulaImage> result = images.image(key);
    waitUntil([&] { return (result = images.image(key)).has_value(); }, 30000);
    return result;
}

// The bounding box of the pixels that are not transparent.
QRect inked(const QImage &image)
{
    // A default QRect is empty, and uniting it with the first inked pixel gives just that pixel.
    // An image with no pixel above half opacity thus returns an empty box, which the tests read as
    // nothing drawn.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(KaTeXTypesetter, TypesetsFormulasInTheirColourSizeAndRatio)
{
    FormulaImages images(std::make_unique<KaTeXTypesetter>());
    // No two channels of this colour could be swapped for red unnoticed, and it differs from a
    // black default, so a lost or reordered colour shows in the pixel check below.
    const QRgb red = qRgb(200, 0, 0);
    const auto x = typesetNow(images, {u"x"_s, false, 16, red, 1});
    const auto fraction = typesetNow(images, {u"\\frac{a+b}{2}"_s, false, 16, red, 1});
    const auto large = typesetNow(images, {u"\\frac{a+b}{2}"_s, false, 32, red, 1});
    const auto sharp = typesetNow(images, {u"\\frac{a+b}{2}"_s, false, 16, red, 2});
    const auto display = typesetNow(images, {u"\\sum_{i=1}^{n} i"_s, true, 16, red, 1});
    // Pointers avoid copying the optionals. The assertions stop the test here, before the code
    // below dereferences an answer that never came.
    for (const auto *typeset : {&x, &fraction, &large, &sharp, &display}) {
        ASSERT_TRUE(typeset->has_value());
        ASSERT_FALSE((*typeset)->image.isNull());
        ASSERT_FALSE(inked((*typeset)->image).isEmpty()) << "something was drawn";
    }
    const QImage &f = fraction->image;
    EXPECT_GT(f.height(), x->image.height() * 1.5) << "a fraction is stacked";
    EXPECT_GT(fraction->depth, 2) << "its denominator goes below the baseline";
    // Heights are in device pixels, so doubling the font size at ratio 1 and doubling the ratio at
    // size 16 should both give about twice the height. The margin of 4 leaves room for rounding to
    // whole pixels.
    EXPECT_NEAR(large->image.height(), 2 * f.height(), 4);
    EXPECT_NEAR(sharp->image.height(), 2 * f.height(), 4);
    EXPECT_EQ(sharp->image.devicePixelRatio(), 2);
    // Dividing by the ratio brings the sharp picture back to the layout height of the plain one:
    // 60 device pixels at ratio 2 would take 30, the same as a 30 pixel picture at ratio 1.
    EXPECT_NEAR(sharp->image.deviceIndependentSize().height(), f.height(), 2);
    EXPECT_GT(display->image.height(), f.height()) << "display sums carry their limits above";

    const QPoint centre = inked(f).center();
    int inkPixels = 0;
    for (int y = 0; y < f.height(); ++y)
        for (int xx = 0; xx < f.width(); ++xx) {
            const QRgb pixel = f.pixel(xx, y);
            // Soft edges are skipped because a premultiplied colour loses precision as alpha
            // falls. A red of 200 is stored as 8 at alpha 10 and comes back as 204, but at alpha
            // 250 it is stored as 196 and comes back as 200.
            if (qAlpha(pixel) < 250)
                continue;
            ++inkPixels;
            // The mask drops alpha, which may be as low as 250 here while qRgb gives 255.
            EXPECT_EQ(qUnpremultiply(pixel) & 0xffffff, red & 0xffffff) << xx << "," << y;
        }
    // Without this count the colour check would also pass on a picture that has no nearly opaque
    // pixel to compare.
    EXPECT_GT(inkPixels, 20);
    EXPECT_TRUE(f.rect().contains(centre));
    // Five different keys were asked for, each of them several times over by the polling, so a
    // count of 5 shows that a repeated key is not typeset again.
    EXPECT_EQ(images.typesetCount(), 5);
}

TEST(KaTeXTypesetter, AFormulaKaTeXRefusesGivesNoImage)
{
    FormulaImages images(std::make_unique<KaTeXTypesetter>());
    // The unclosed brace makes KaTeX refuse the formula. The answer must still arrive, as a value
    // with a null image, or a caller could not tell a refusal from a formula still being drawn.
    const auto refused = typesetNow(images, {u"\\frac{a"_s, false, 14, qRgb(0, 0, 0), 1});
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->image.isNull());
    const auto next = typesetNow(images, {u"a^2"_s, false, 14, qRgb(0, 0, 0), 1});
    ASSERT_TRUE(next.has_value());
    EXPECT_FALSE(next->image.isNull()) << "the page goes on after a refusal";
}

// One formula straight from the typesetter, or nothing when `done` is not called in time.
std::optional<FormulaImage> typesetOnce(KaTeXTypesetter &typesetter, const FormulaImageKey &key,
                                        const std::function<void()> &meanwhile = {})
{
    // The callback shares ownership of the result, so an answer that comes after the wait has
    // given up still writes to live memory and not to a finished stack frame.
    auto result = std::make_shared<std::optional<FormulaImage>>();
    typesetter.typeset(key, [result](FormulaImage image) { *result = std::move(image); });
    // Runs once the request has been handed over and before the wait for its answer, which lets a
    // test act on the helper while the formula is pending.
    if (meanwhile)
        meanwhile();
    waitUntil([&] { return result->has_value(); }, 30000);
    return *result;
}

// Signal 0 delivers nothing and only asks whether the process can be signalled. Ids of 0 or below
// are ruled out first because kill takes them as process groups. A process that has exited still
// counts as running until its parent reaps it.
bool running(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

const FormulaImageKey kSquare{u"a^2"_s, false, 14, qRgb(0, 0, 0), 1};

TEST(KaTeXTypesetter, AHelperKilledMidFormulaGivesNoImageAndTheNextFormulaANewHelper)
{
    KaTeXTypesetter typesetter;
    qint64 killed = 0;
    const auto lost = typesetOnce(typesetter, kSquare, [&] {
        // The helper may not have an id yet when typeset returns. A failed assertion leaves just
        // this lambda, with killed still 0, and the test goes on to the wait for the answer.
        ASSERT_TRUE(waitUntil([&] { return typesetter.helperId() > 0; }));
        killed = typesetter.helperId();
        ::kill(pid_t(killed), SIGKILL);
    });
    ASSERT_TRUE(lost.has_value());
    EXPECT_TRUE(lost->image.isNull());
    const auto next = typesetOnce(typesetter, kSquare);
    ASSERT_TRUE(next.has_value());
    EXPECT_FALSE(next->image.isNull());
    // A new id shows that the second formula was drawn by another process and not by the one that
    // was killed.
    EXPECT_NE(typesetter.helperId(), killed);
}

TEST(KaTeXTypesetter, TheHelperQuitsWhenIdleAndStartsAgainOnTheNextFormula)
{
    KaTeXTypesetter::Helper helper = KaTeXTypesetter::installedHelper();
    // Shortens the idle time on a copy of the installed settings, so the test need not wait for
    // the usual one.
    helper.idleMs = 50;
    KaTeXTypesetter typesetter(helper);
    const auto first = typesetOnce(typesetter, kSquare);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(first->image.isNull());
    // Kept because helperId goes back to 0 when the helper is dropped, and the process itself must
    // then be looked up by its old id.
    const qint64 pid = typesetter.helperId();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(waitUntil([&] { return typesetter.helperId() == 0 && !running(pid); }))
        << "the helper and its process are gone";
    const auto second = typesetOnce(typesetter, {u"b^3"_s, false, 14, qRgb(0, 0, 0), 1});
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->image.isNull());
}

// A stand-in helper that waits for the request, answers with the bytes of a file, then hangs.
KaTeXTypesetter::Helper answering(const QString &file, int timeoutMs = 20000)
{
    // With sh -c the argument after the script becomes $0, here the file to send. Reading four
    // bytes first holds the answer back until a request arrives. The final exec keeps the shell's
    // process id, so ending the helper leaves no child behind, and that cat stays until its input
    // closes.
    return {u"/bin/sh"_s,
            {u"-c"_s, u"head -c 4 >/dev/null; cat \"$0\"; exec cat >/dev/null"_s, file},
            timeoutMs,
            KaTeXTypesetter::kIdleMs};
}

QByteArray framed(const QByteArray &payload)
{
    // A frame is a four-byte big-endian length followed by the payload: "Zzzz" becomes 00 00 00 04
    // and then the four letters.
    QByteArray length(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), length.data());
    return length + payload;
}

TEST(KaTeXTypesetter, AFrameTheHelperShouldNotSendIsRefusedAndTheHelperEnded)
{
    QImage ink(3, 2, QImage::Format_ARGB32_Premultiplied);
    ink.fill(qRgba(0, 0, 0, 255));
    // The reply carries request number 1, which is what a new typesetter is expected to give its
    // first formula; the case that answers number 2 relies on the same numbering.
    const QByteArray good = TypesetterFrames::encode(TypesetterFrames::Reply{1, {ink, 0}});
    // As a length these bytes read 4294967295. No payload follows, so the refusal has to come from
    // the length alone and not from waiting for the rest.
    QByteArray tooLong(4, '\xff');
    // Whether the formula gets its image, and whether the helper is ended.
    const struct
    {
        // Also the name of the file that holds the answer, and the trace shown on a failure.
        const char *name;
        QByteArray bytes;
        bool image;
        bool ended;
    } cases[] = {
        {"a well-formed image", good, true, false},
        {"the answer to another request", TypesetterFrames::encode(TypesetterFrames::Reply{2, {}}),
         false, true},
        {"a payload of another kind", framed("Zzzz"), false, true},
        {"a length past the limit", tooLong, false, true},
        {"an image short of pixels", framed(good.mid(4).chopped(4)), false, true},
        {"an answer nobody asked for", good + good, true, true},
    };
    // For the image short of pixels, mid(4) takes off the old length, chopped(4) drops the last
    // four bytes, and framed writes a length that fits again. The frame is then complete and the
    // fault lies inside the payload.
    QTemporaryDir folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(folder.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        // Each case gets its own typesetter, so request numbers start over and a helper ended by
        // one case cannot affect the next.
        KaTeXTypesetter typesetter(answering(file.fileName()));
        QElapsedTimer clock;
        clock.start();
        const auto result = typesetOnce(typesetter, kSquare);
        ASSERT_TRUE(result.has_value());
        EXPECT_LT(clock.elapsed(), 10000) << "answered at once, not at the time-out";
        EXPECT_EQ(!result->image.isNull(), c.image);
        if (c.image) {
            EXPECT_EQ(result->image.size(), QSize(3, 2));
        }
        const qint64 pid = typesetter.helperId();
        if (c.ended) {
            EXPECT_TRUE(waitUntil([&] { return typesetter.helperId() == 0; }, 5000));
        } else {
            // An id of 0 counts as not running, so this also fails if the typesetter has already
            // let go of its helper.
            EXPECT_TRUE(running(pid)) << "a helper that keeps to the protocol stays";
        }
    }
}

TEST(KaTeXTypesetter, AHelperThatHangsOrIsMissingGivesNoImage)
{
    QTemporaryDir folder;
    QFile nothing(folder.filePath(u"nothing"_s));
    ASSERT_TRUE(nothing.open(QIODevice::WriteOnly));
    nothing.close();
    KaTeXTypesetter hangs(answering(nothing.fileName(), 100));
    qint64 pid = 0;
    // The id is taken while the formula is pending, since it can no longer be read once the
    // time-out has ended the helper.
    const auto late = typesetOnce(hangs, kSquare, [&] {
        waitUntil([&] { return hangs.helperId() > 0; });
        pid = hangs.helperId();
    });
    ASSERT_TRUE(late.has_value());
    EXPECT_TRUE(late->image.isNull());
    EXPECT_TRUE(waitUntil([&] { return !running(pid); })) << "a helper past its time is ended";

    // The temporary folder holds no program of this name, so the helper cannot start. The answer
    // must come from that failure, as there is no process to send one.
    KaTeXTypesetter missing({folder.filePath(u"lumetra-typesetter"_s), {}, 20000, 1000});
    const auto none = typesetOnce(missing, kSquare);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->image.isNull());
}

} // namespace
} // namespace lumetra

namespace lumetra {
namespace {

// Formulas in a card's text, in both appearances at two sizes, for a person to look at.
TEST(KaTeXTypesetter, ScreenshotsWhenAsked)
{
    const QString folder = qEnvironmentVariable("LUMETRA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set LUMETRA_SCREENSHOT_DIR to keep pictures";
    FormulaImages formulas(std::make_unique<KaTeXTypesetter>());
    auto *app = qobject_cast<QApplication *>(QApplication::instance());
    // Puts formulas in a heading, a paragraph, both kinds of list and a display block, each of
    // which lays its text out differently.
    const QString text = u"## Énergie $E = mc^2$\nL'aire $A = \\pi r^2$ et la moyenne "
                         "$\\bar{x} = \\frac{1}{n}\\sum_i x_i$ d'une série.\n\n- racine "
                         "$\\sqrt{a^2 + b^2}$\n- moitié $\\frac{1}{2}$\n\n1. quart $\\frac{1}{4}$"
                         "\n\n$$\n\\int_0^1 x\\,dx = \\frac{1}{2}\n$$"_s;
    for (const bool dark : {false, true}) {
        StudioStyle::applyPalette(*app, dark);
        for (const qreal size : {13.5, 18.0}) {
            QWidget window;
            WindowFormulas::install(&window, &formulas);
            window.setAutoFillBackground(true);
            auto *layout = new QVBoxLayout(&window);
            auto *preview = new NativeMarkdownPreview(&window);
            layout->addWidget(preview);
            layout->addStretch();
            window.resize(460, 300);
            window.show();
            preview->showMarkdown(text, size, {});
            // A dollar sign left in the text marks a formula still shown as source. The display
            // formula is also looked for by its \int command, in case its source is shown without
            // the dollars.
            ASSERT_TRUE(waitUntil(
                [&] {
                    const QString shown = preview->document().toPlainText();
                    return !shown.contains(u'$') && !shown.contains(u"\\int"_s);
                },
                30000));
            // The name joins appearance and size, as in formulas-dark-13.5.png or
            // formulas-light-18.png, so the four pictures do not overwrite one another.
            window.grab().save(
                folder + u"/formulas-%1-%2.png"_s.arg(dark ? u"dark"_s : u"light"_s).arg(size));
        }
    }
    // The palette belongs to the whole application, so the light one is put back for the tests
    // that follow.
    StudioStyle::applyPalette(*app, false);
}

} // namespace
} // namespace lumetra
