#pragma once

#include "model/JSONValue.h"
#include "model/Scenario.h"

#include <QByteArrayView>

namespace lumetra::test {

// The plan the edit, change and binding tests start from: M1 « Accueil » holds A1 « Lire »
// (20 min) and A2 « Écrire », M2 « Bilan » holds A3 « Dire ». Its view-state keys are present, so
// that setting them is a change.
inline Scenario planScenario()
{
    return Scenario(JSONValue::parse(QByteArrayView(R"({"meta":{"name":"Plan"},"sessions":[
        {"id":"M1","title":"Accueil","notesExpanded":false,"activities":[
            {"id":"A1","title":"Lire","duration":20},{"id":"A2","title":"Écrire"}]},
        {"id":"M2","title":"Bilan","activities":[{"id":"A3","title":"Dire"}]}],
        "intentionsCollapsed":false})"))
                        .toObject());
}

} // namespace lumetra::test
