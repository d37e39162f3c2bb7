/*
 * Gives view tests a scenario to show and a way to picture the result. JSON, such as that of
 * sampleScenario, becomes a Scenario through scenarioOf, and BoundScenario opens it as a document
 * with a binding on top. shoot works apart from these: it takes a function that makes a widget and
 * saves one picture per appearance, but only when a folder is named in the environment.
 */
#pragma once

#include "editor/OpenDocument.h"
#include "editor/ScenarioBinding.h"
#include "editor/ScenarioRules.h"
#include "model/JSONValue.h"
#include "model/ScenarioDocument.h"
#include "style/StudioStyle.h"
#include "support/LocaleScope.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QWidget>

#include <functional>
#include <memory>

namespace lumetra::test {

using namespace Qt::StringLiterals;

inline Scenario scenarioOf(const QByteArray &json)
{
    return Scenario(JSONValue::parse(json).toObject());
}

// An open document and the binding a pane receives.
struct BoundScenario
{
    explicit BoundScenario(const Scenario &scenario)
        : document(ScenarioDocument(scenario, true, false), QString())
    {
    }
    // Must stay declared before `binding`: members are built in this order and destroyed in
    // reverse, so the document exists for the binding's whole life.
    OpenDocument document;
    // Takes the address of the document in this same object, so the object has to stay in place
    // while the binding is in use.
    ScenarioBinding binding{&document, &ScenarioRules::undoMerge, &ScenarioRules::sameContent};
};

// A class of a teacher's scenario: three moments of varied activities.
inline QByteArray sampleScenario()
{
    // The durations add up to 35, 145 and 40 minutes per moment, 220 in all: 110 onsite, 50 online
    // and 60 location-based. Only A2, A3 and A4 have an `aias` entry, and A2's has no level.
    // Changing a value here shifts such totals.
    return R"({"meta":{"name":"Les volcans","dayHours":7,"learningHours":3,
      "modeDelivery":"onsite","sizeClass":"24 élèves",
      "sliders":[{"id":"O1","category":"comprendre","categoryLabel":"Comprendre",
                  "verb":"expliquer","text":"le cycle d’une éruption"}]},
      "sessions":[
       {"id":"M1","title":"Découverte","activities":[
         {"id":"A1","title":"Vidéo","type":"read","duration":15,"locationMode":"onsite",
          "teachingMode":"directed","syncMode":"sync","evaluationMode":"none","groupMode":"whole"},
         {"id":"A2","title":"Questions","type":"discuss","duration":20,"locationMode":"onsite",
          "teachingMode":"guided","syncMode":"sync","evaluationMode":"diagnostic",
          "groupMode":"subgroups","aias":{"status":"not_applicable"}}]},
       {"id":"M2","title":"Enquête","activities":[
         {"id":"A3","title":"Recherche en ligne","type":"investigate","duration":40,
          "locationMode":"online","teachingMode":"supported","syncMode":"async",
          "evaluationMode":"formative","groupMode":"subgroups","aias":{"status":"specified","level":2}},
         {"id":"A4","title":"Maquette","type":"produce","duration":45,"locationMode":"onsite",
          "teachingMode":"independent","syncMode":"sync","evaluationMode":"formative",
          "groupMode":"subgroups","aias":{"status":"specified","level":3}},
         {"id":"A5","title":"Sortie","type":"practice","duration":60,
          "locationMode":"location_based","teachingMode":"undefined","syncMode":"sync",
          "evaluationMode":"none","groupMode":"whole"}]},
       {"id":"M3","title":"Bilan","activities":[
         {"id":"A6","title":"Présentation","type":"collaborate","duration":30,
          "locationMode":"onsite","teachingMode":"guided","syncMode":"sync",
          "evaluationMode":"summative","groupMode":"subgroups"},
         {"id":"A7","title":"Quiz","type":"practice","duration":10,"locationMode":"online",
          "teachingMode":"independent","syncMode":"async","evaluationMode":"summative",
          "groupMode":"individual"}]}]})";
}

// Pictures are kept only when LUMETRA_SHOTS names a folder (they are looked at by hand).
inline bool shotsWanted() { return !qEnvironmentVariableIsEmpty("LUMETRA_SHOTS"); }

// Saves pictures of a view made by `make`, in the light and the dark appearance, when
// shotsWanted().
inline void shoot(const QString &name, const std::function<std::unique_ptr<QWidget>()> &make)
{
    // When the variable is unset or empty, the function returns before `make` is called, so no
    // widget is built.
    const QByteArray folder = qgetenv("LUMETRA_SHOTS");
    if (folder.isEmpty())
        return;
    const QDir dir(QString::fromLocal8Bit(folder));
    // The palette belongs to the whole application, so it is kept here and put back after the loop
    // for the tests that follow.
    const QPalette previous = QApplication::palette();
    for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
        // Set before `make` runs, so that the widget is already constructed under this appearance.
        // Each widget is destroyed at the end of its pass, before the next palette is set.
        QApplication::setPalette(StudioStyle::palette(appearance));
        const std::unique_ptr<QWidget> widget = make();
        widget->show();
        // Lets the events queued by show, such as layout, run before the picture is taken.
        QCoreApplication::processEvents();
        // A name of "pane" gives pane.png and pane-dark.png.
        const QString suffix = appearance == Appearance::Dark ? u"-dark"_s : QString();
        widget->grab().save(dir.filePath(name + suffix + u".png"_s));
    }
    QApplication::setPalette(previous);
}

} // namespace lumetra::test
