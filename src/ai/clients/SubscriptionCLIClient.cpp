#include "ai/clients/SubscriptionCLIClient.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace lumetra::SubscriptionCLIClient {

namespace {

std::optional<QStringList> g_systemDirectories;

const QStringList &allowedNames()
{
    static const QStringList names{
        u"HOME"_s,        u"USER"_s,       u"LOGNAME"_s,  u"PATH"_s,          u"TMPDIR"_s,
        u"LANG"_s,        u"LC_ALL"_s,     u"SHELL"_s,    u"SSL_CERT_FILE"_s, u"SSL_CERT_DIR"_s,
        u"HTTPS_PROXY"_s, u"HTTP_PROXY"_s, u"NO_PROXY"_s,
    };
    return names;
}

QString programName(AIProvider provider)
{
    return provider == AIProvider::antigravity ? u"agy"_s : u"grok"_s;
}

} // namespace

QStringList executableDirectories()
{
    const QString home = QDir::homePath();
    QStringList directories{home + u"/.local/bin"_s};
    directories << (g_systemDirectories ? *g_systemDirectories
                                        : QStringList{u"/usr/local/bin"_s, u"/usr/bin"_s});
    directories << home + u"/.antigravity/bin"_s << home + u"/.grok/bin"_s;
    directories << qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
    QStringList absolute;
    for (const QString &directory : directories) {
        if (directory.startsWith(u'/'))
            absolute << directory;
    }
    return absolute;
}

QString executable(AIProvider provider)
{
    const QString name = programName(provider);
    for (const QString &directory : executableDirectories()) {
        const QString candidate = directory + u'/' + name;
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return candidate;
    }
    throw ScenarioError::invalid(
        L10n::fmt(u"Installez %@, puis réessayez."_s, serviceName(provider)));
}

ProcessEnvironment environment(const ProcessEnvironment &base)
{
    ProcessEnvironment child;
    for (const QString &name : allowedNames()) {
        if (base.contains(name))
            child.insert(name, base.value(name));
    }
    // An empty entry would mean the current folder.
    QStringList path{u"/usr/local/bin"_s, u"/usr/bin"_s, u"/bin"_s};
    path << base.value(u"PATH"_s).split(u':', Qt::SkipEmptyParts);
    child.insert(u"PATH"_s, path.join(u':'));
    child.insert(u"GROK_DISABLE_AUTOUPDATER"_s, u"1"_s);
    child.insert(u"AGY_CLI_DISABLE_AUTO_UPDATE"_s, u"true"_s);
    for (const QString &prefix : {u"CURSOR"_s, u"CLAUDE"_s}) {
        for (const QString &feature : {u"SKILLS"_s, u"RULES"_s, u"AGENTS"_s, u"MCPS"_s, u"HOOKS"_s})
            child.insert(u"GROK_"_s + prefix + u'_' + feature + u"_ENABLED"_s, u"0"_s);
    }
    return child;
}

QString serviceName(AIProvider provider)
{
    return provider == AIProvider::antigravity ? u"Antigravity CLI"_s : u"Grok Build"_s;
}

void setSystemDirectoriesForTesting(std::optional<QStringList> directories)
{
    g_systemDirectories = std::move(directories);
}

} // namespace lumetra::SubscriptionCLIClient
