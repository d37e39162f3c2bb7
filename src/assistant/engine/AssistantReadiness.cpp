/*
 * Answers questions about an assistant configuration without sending anything: whether it can be
 * used, whether its traffic stays on this machine, and how to word that for the user. Both privacy
 * lines rest on processedOnThisComputer, so they cannot disagree about where data goes.
 */
#include "assistant/engine/AssistantReadiness.h"

#include "model/L10n.h"
#include "model/UserError.h"

#include <QHostAddress>

using namespace Qt::StringLiterals;

namespace lumetra {

bool AssistantReadiness::ready(const AIConfiguration &configuration, const AIAccountFacts &facts)
{
    if (!configuration.isReady())
        return false;
    const AIProvider provider = configuration.resolvedProvider();
    // An unknown plan state counts as not usable, and a sign-in in progress blocks requests even
    // when the plan is known to be usable.
    if (provider == AIProvider::chatgpt)
        return !facts.chatGPTSigningIn && facts.chatGPTCanUsePlan.value_or(false);
    if (provider == AIProvider::claude)
        return facts.claudeEnabled && facts.claudeAccountPresent;
    if (!provider.usesACP())
        return true;
    // The provider must be both listed as a subscription service and connected; either one alone
    // is not enough.
    return facts.subscriptionServices.contains(provider) &&
           facts.connectedSubscriptions.contains(provider);
}

bool AssistantReadiness::processedOnThisComputer(const AIConfiguration &configuration)
{
    QString host;
    try {
        host = configuration.baseURL().host();
    } catch (const UserError &) {
        // A base URL that cannot be obtained counts as remote, so the privacy lines then name the
        // provider.
        return false;
    }
    // setAddress expects an IPv6 literal without brackets: [::1] becomes ::1.
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    QHostAddress address;
    // setAddress only parses and does no name lookup, so a host name or an empty host gives false.
    return address.setAddress(host) && address.isLoopback();
}

QString AssistantReadiness::panelPrivacyLine(const AIConfiguration &configuration,
                                             const QString &teacherProfile)
{
    // A profile made only of whitespace counts as empty, and the context is then not mentioned.
    const QString data = teacherProfile.trimmed().isEmpty()
                             ? L10n::tr(u"Scénario, échanges et documents joints"_s)
                             : L10n::tr(u"Contexte, scénario, échanges et documents joints"_s);
    if (processedOnThisComputer(configuration))
        return L10n::fmt(u"%@ · traités sur cet ordinateur."_s, data);
    return L10n::fmt(u"%@ · transmis à %@."_s, data, configuration.resolvedProvider().label());
}

QString AssistantReadiness::fieldPrivacyLine(const AIConfiguration &configuration)
{
    if (processedOnThisComputer(configuration))
        return L10n::tr(u"Texte et contexte pédagogique · traités sur cet ordinateur."_s);
    return L10n::fmt(u"Texte et contexte pédagogique · transmis à %@."_s,
                     configuration.resolvedProvider().label());
}

QString AssistantReadiness::modelName(const AIConfiguration &configuration,
                                      const QList<AIModel> &models)
{
    for (const AIModel &model : models) {
        if (model.id == configuration.model)
            return model.name && !model.name->isEmpty() ? *model.name : configuration.model;
    }
    return configuration.model;
}

} // namespace lumetra
