#pragma once

// Realistic content for the benchmarks: the scenarios a teacher's year holds (Markdown
// descriptions with formulas, notes, competencies), written by the shared teacher-year tool, so
// that what is timed lays out what a teacher's file makes the application lay out.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace lumetra::bench {

// LUMETRA_TEACHER_YEAR names the tool; otherwise it stands in the shared folder beside the
// checkout, as on the developers' machines and in CI.
inline QString teacherYearTool()
{
    const QString given = qEnvironmentVariable("LUMETRA_TEACHER_YEAR");
    if (!given.isEmpty())
        return given;
    return QDir(QStringLiteral(LUMETRA_SOURCE_DIR))
        .absoluteFilePath(QStringLiteral("../shared/tools/teacher-year"));
}

// The path of a scenario of `activities` activities stored with `layout`, written once per
// process into a folder removed at exit. Exits the process when the tool is missing or fails:
// a benchmark of other content would time an easier path.
inline QString teacherYearScenario(int activities, const QString &layout,
                                   const QString &language = QStringLiteral("fr"))
{
    static std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
    const QString path =
        folder->filePath(QStringLiteral("%1-%2-%3.json").arg(layout, language).arg(activities));
    if (QFileInfo::exists(path))
        return path;
    const QString tool = teacherYearTool();
    QProcess process;
    // From the project root, so the competencies are the bundled catalogue's.
    process.setWorkingDirectory(QStringLiteral(LUMETRA_SOURCE_DIR));
    process.start(QStringLiteral("python3"),
                  {tool, QStringLiteral("scenario"), QString::number(activities), path,
                   QStringLiteral("--layout"), layout, QStringLiteral("--lang"), language});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0 || !QFileInfo::exists(path)) {
        std::fprintf(stderr, "cannot write the realistic scenario with %s: %s\n", qPrintable(tool),
                     process.readAllStandardError().constData());
        std::exit(2);
    }
    return path;
}

} // namespace lumetra::bench
