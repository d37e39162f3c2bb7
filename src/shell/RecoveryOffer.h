#pragma once

#include "shell/Dialogs.h"

#include <QStringList>

#include <functional>

namespace lumetra {

class DocumentController;

// At launch, the untitled work that ended processes left in recovery files (a crash, a kill,
// a power cut): reopened as untitled documents that go on keeping it, deleted, or left for the
// next launch, as the user answers.
namespace RecoveryOffer {

// Asked with the titles of the scenarios found.
using Ask = std::function<Dialogs::RecoveryChoice(const QStringList &titles)>;

void offer(DocumentController &controller, const Ask &ask);
// The start-up's question.
Dialogs::RecoveryChoice ask(const QStringList &titles);

} // namespace RecoveryOffer

} // namespace lumetra
