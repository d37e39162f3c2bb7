#pragma once

#include "ai/clients/AIAccountStatus.h"
#include "ai/clients/AIConfiguration.h"
#include "ai/clients/AIModel.h"

#include <QList>
#include <QString>

namespace lumetra {

namespace AssistantReadiness {

// A request can be sent with this configuration and these accounts. No key is looked at: a
// missing key shows as the request's error.
bool ready(const AIConfiguration &configuration, const AIAccountFacts &facts);

// True only for a base URL whose host is a loopback address literal (127.0.0.0/8, ::1): a host
// name, "localhost" included, may resolve elsewhere and counts as transmitted.
bool processedOnThisComputer(const AIConfiguration &configuration);

// The panel's privacy line: what is sent, and whether it stays on this computer or goes to the
// provider.
QString panelPrivacyLine(const AIConfiguration &configuration, const QString &teacherProfile);
// The field assistant's.
QString fieldPrivacyLine(const AIConfiguration &configuration);

// The display name of the configured model among the listed ones, else its id.
QString modelName(const AIConfiguration &configuration, const QList<AIModel> &models);

} // namespace AssistantReadiness

} // namespace lumetra
