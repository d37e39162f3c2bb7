/*
 * Writes a Word document from a small scenario and lets two outside programs read it. LibreOffice
 * converts it to a PDF whose text is searched for the titles, and Pandoc turns it into Markdown
 * that is searched for headings and a link. Both tests share one folder under the test home and
 * write the document there anew before starting their program. A program that is missing, runs too
 * long, crashes or returns a nonzero code fails the test.
 */
#include "export/ExportWord.h"
#include "model/L10n.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPdfDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

using namespace lumetra;
using namespace Qt::StringLiterals;

namespace {

// The texts hold what a document writer has to translate or escape: an ampersand in the name and
// in a link, bold text, a numbered list and a formula. Each moment also has a blank activity after
// the filled one.
Scenario richScenario()
{
    Scenario s = Scenario::blank();
    JSONObject meta = s.meta();
    meta.insert(u"name"_s, u"Ondes & signaux"_s);
    meta.insert(u"description"_s, u"Une séquence sur les **ondes**.\n\n1. observer\n2. mesurer"_s);
    s.fields.insert(u"meta"_s, meta);
    QList<Moment> moments;
    for (const QString &title : {u"Découvrir le son"_s, u"Mesurer la période"_s}) {
        Moment moment = Moment::blank(title);
        Activity a = Activity::blank();
        a.fields.insert(u"title"_s, u"Écoute"_s);
        a.fields.insert(u"type"_s, u"read"_s);
        a.fields.insert(u"duration"_s, 25);
        a.fields.insert(
            u"instructions"_s,
            u"Calculer $f = 1/T$ puis lire [la fiche](https://example.org/?a=1&b=2)."_s);
        moment.setActivities({a, Activity::blank()});
        moments.append(moment);
    }
    s.setMoments(moments);
    return s;
}

// A missing reader fails the test: these readers are what shows the files open elsewhere.
QString tool(const QString &name)
{
    const QString path = QStandardPaths::findExecutable(name);
    // An EXPECT does not leave the function, so callers get an empty path and must stop on it
    // themselves.
    EXPECT_FALSE(path.isEmpty()) << name.toStdString() << " is missing: run scripts/bootstrap";
    return path;
}

QString writeDocx(const QString &folder)
{
    const QString path = folder + u"/scenario.docx"_s;
    // The file is closed and flushed when it goes out of scope at the return, before another
    // program opens the path.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ExportWord::document(richScenario(), false, QDateTime::currentDateTime()));
    return path;
}

// Runs a program to its end and returns what it printed. The checks here do not stop the caller,
// which still receives the output after a failure.
QByteArray run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    // Error messages join the normal output, so the exit code check can show them.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // The wait also fails when the program could not be started, so the start needs no check of
    // its own.
    EXPECT_TRUE(process.waitForFinished(timeoutMs)) << program.toStdString();
    const QByteArray output = process.readAll();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    return output;
}

} // namespace

class IndependentReaders : public ::testing::Test
{
protected:
    L10n::Scope m_french{u"fr"_s};
    QString m_folder = test::homeFolder() + u"/readers"_s;
    // The member above only composes the path; the folder has to exist before the document is
    // opened for writing.
    void SetUp() override { QDir().mkpath(m_folder); }
};

TEST_F(IndependentReaders, LibreOfficeConvertsTheDocumentToPdf)
{
    const QString soffice = tool(u"soffice"_s);
    ASSERT_FALSE(soffice.isEmpty());
    const QString docx = writeDocx(m_folder);
    // A profile of its own keeps the run apart from the user's settings and from a LibreOffice
    // that is already open. The option takes a URL, not a plain path.
    run(soffice,
        {u"-env:UserInstallation="_s + QUrl::fromLocalFile(m_folder + u"/profile"_s).toString(),
         u"--headless"_s, u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, m_folder, docx},
        180000);
    // The converter names its result after the input, so scenario.docx becomes scenario.pdf in the
    // output folder.
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(m_folder + u"/scenario.pdf"_s), QPdfDocument::Error::None);
    QString text;
    for (int page = 0; page < pdf.pageCount(); ++page)
        text += pdf.getAllText(page).text() + u'\n';
    for (const QString &title :
         {u"Ondes & signaux"_s, u"Découvrir le son"_s, u"Mesurer la période"_s, u"Écoute"_s})
        EXPECT_TRUE(text.contains(title)) << title.toStdString();
}

TEST_F(IndependentReaders, PandocReadsTheSameHeadings)
{
    const QString pandoc = tool(u"pandoc"_s);
    ASSERT_FALSE(pandoc.isEmpty());
    const QString markdown = QString::fromUtf8(
        run(pandoc, {u"-f"_s, u"docx"_s, u"-t"_s, u"markdown"_s, writeDocx(m_folder)}, 60000));
    // The stored titles have no number, so "1." and "2." show the numbering added by the export.
    // The search accepts deeper headings too, since "## Description" contains "# Description".
    for (const QString &heading :
         {u"# 1. Découvrir le son"_s, u"# 2. Mesurer la période"_s, u"# Description"_s})
        EXPECT_TRUE(markdown.contains(heading)) << markdown.toStdString();
    EXPECT_TRUE(markdown.contains(u"https://example.org/?a=1&b=2"_s));
}
