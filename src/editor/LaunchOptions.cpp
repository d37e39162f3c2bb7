/*
 * Turns the argument list into option flags by exact, case-sensitive matches, plus one pane chosen
 * by prefix; unknown arguments are ignored.
 */
#include "editor/LaunchOptions.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

std::optional<StudioPane> paneNamed(QStringView name)
{
    // The assistant is reached through its own flag, never through "--pane=".
    if (name == u"board")
        return StudioPane::Board;
    if (name == u"settings")
        return StudioPane::Settings;
    if (name == u"analysis")
        return StudioPane::Analysis;
    if (name == u"chronology")
        return StudioPane::Chronology;
    return std::nullopt;
}

} // namespace

LaunchOptions LaunchOptions::parse(const QStringList &arguments)
{
    LaunchOptions options;
    options.forcedDark = arguments.contains(u"--dark"_s);
    options.assistant = arguments.contains(u"--assistant"_s);
    options.models = arguments.contains(u"--models"_s);
    options.exportSheet = arguments.contains(u"--export"_s);
    options.collaborationDemo = arguments.contains(u"--collaboration-demo"_s);
    static constexpr QStringView panePrefix = u"--pane=";
    for (const QString &argument : arguments) {
        if (argument.startsWith(panePrefix)) {
            // "--pane=board" leaves "board" after the prefix and selects that pane. The first
            // match ends the search even when its name is unknown, so "--pane=x --pane=board"
            // selects none.
            options.pane = paneNamed(QStringView(argument).mid(panePrefix.size()));
            break;
        }
    }
    return options;
}

const LaunchOptions &LaunchOptions::current()
{
    // Parsed on the first call and kept for the process, so the application object must exist
    // before then.
    static const LaunchOptions options = parse(QCoreApplication::arguments());
    return options;
}

} // namespace lumetra
