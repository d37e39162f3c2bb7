#pragma once

#include "board/views/ActivityPlaceholder.h"
#include "board/views/ScenarioBoard.h"
#include "editor/EditorNavigation.h"
#include "editor/OpenDocument.h"
#include "editor/ScenarioBinding.h"
#include "editor/ScenarioRules.h"
#include "model/Scenario.h"
#include "richtext/FormulaImages.h"
#include "richtext/views/WindowFormulas.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <gtest/gtest.h>

namespace lumetra::test {

inline Scenario parse(const char *json)
{
    return Scenario(JSONValue::parse(QByteArrayView(json)).toObject());
}

// A science class of three moments: M1 « Accueil » with objectives, A1 (read, 15 min, whole class)
// and A2 (discuss, 10 min); M2 « Expérience » with A3 (investigate, 30 min, a tool no catalogue
// knows); M3 « Bilan », empty.
inline constexpr const char *threeMoments = R"({"meta":{"name":"Photosynthèse"},"sessions":[
    {"id":"M1","title":"Accueil","objectives":"Entrer dans le sujet","activities":[
        {"id":"A1","title":"Lire le texte","type":"read","duration":15,"groupMode":"whole"},
        {"id":"A2","title":"Questions","type":"discuss","duration":10}]},
    {"id":"M2","title":"Expérience","activities":[
        {"id":"A3","title":"Observer une feuille","type":"investigate","duration":30,
         "tools":["unknown-id"]}]},
    {"id":"M3","title":"Bilan","activities":[]}]})";

// One moment "M" of activities lasting 5, 1500, 100000 and 99999.5 minutes, the largest accepted;
// their ids end in `suffix`, so that a view meets them as new records.
inline Scenario longDurations(const QString &suffix)
{
    using namespace Qt::StringLiterals;
    return parse(QString(uR"({"sessions":[{"id":"M","activities":[
        {"id":"a%1","duration":5},{"id":"b%1","duration":1500},
        {"id":"c%1","duration":100000},{"id":"d%1","duration":99999.5}]}]})"_s)
                     .arg(suffix)
                     .toUtf8()
                     .constData());
}

// Eight moments (titled M0…M7) of twenty blank activities each: more than a board or a grid builds
// at once.
inline Scenario largeScenario()
{
    Scenario large = Scenario::blank();
    QList<Moment> moments;
    for (int m = 0; m < 8; ++m) {
        Moment moment = Moment::blank(QStringLiteral("M%1").arg(m));
        QList<Activity> activities;
        for (int a = 0; a < 20; ++a)
            activities.append(Activity::blank());
        moment.setActivities(activities);
        moments.append(moment);
    }
    large.setMoments(moments);
    return large;
}

// A board over an editable scenario, shown in a scroll area as the editor window holds it.
class BoardFixture : public ::testing::Test
{
protected:
    BoardFixture(const char *json, int settleRounds)
        : document(ScenarioDocument(parse(json), true, false), QString())
        , m_settleRounds(settleRounds)
    {
        WindowFormulas::install(&scroll, &formulas);
    }

    void showBoard(int width, bool flush)
    {
        scroll.setWidgetResizable(true);
        auto *content = new QWidget();
        auto *layout = new QVBoxLayout(content);
        if (flush)
            layout->setContentsMargins(0, 0, 0, 0);
        board = new ScenarioBoard(binding, navigation, content);
        layout->addWidget(board);
        scroll.setWidget(content);
        scroll.resize(width, 900);
        scroll.show();
        settle();
    }

    void settle()
    {
        for (int i = 0; i < m_settleRounds; ++i)
            QApplication::processEvents();
    }

    // Turns of the event loop until `done`, for at most five seconds; whether it came.
    static bool waitUntil(const std::function<bool()> &done)
    {
        QDeadlineTimer deadline(5000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(10);
        }
        return true;
    }

    // The shown placeholder of the activity at `index` under `parent`, if it is one.
    static ActivityPlaceholder *placeholderIn(QWidget *parent, int index)
    {
        for (auto *place : parent->findChildren<ActivityPlaceholder *>()) {
            if (!place->isHidden() && place->key() && place->key()->index == index)
                return place;
        }
        return nullptr;
    }

    Scenario scenario() const { return binding.scenario(); }
    int steps() { return binding.undoStack()->count(); }

    // A pointer event sent to `widget`, at `at` in board coordinates.
    void mouse(QWidget *widget, QEvent::Type type, QPointF at)
    {
        const QPointF global = board->canvas()->mapToGlobal(at);
        const QPointF local = widget->mapFromGlobal(global);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, global, button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    QPointF centreOf(QWidget *widget)
    {
        return QRectF(widget->mapTo(board->canvas(), QPoint(0, 0)), widget->size()).center();
    }

    // Press on `source`, pass the 5-point threshold, move to `to`, and release there.
    void drag(QWidget *source, QPointF to, bool release = true)
    {
        const QPointF start = centreOf(source);
        mouse(source, QEvent::MouseButtonPress, start);
        mouse(source, QEvent::MouseMove, start + QPointF(0, 6));
        mouse(source, QEvent::MouseMove, to);
        if (release)
            mouse(source, QEvent::MouseButtonRelease, to);
        settle();
    }

    OpenDocument document;
    ScenarioBinding binding{&document, &ScenarioRules::undoMerge, &ScenarioRules::sameContent};
    EditorNavigation navigation{StudioPane::Board};
    // Handed down as a window does; without a typesetter until a test sets one.
    FormulaImages formulas;
    QScrollArea scroll;
    ScenarioBoard *board = nullptr;

private:
    int m_settleRounds;
};

} // namespace lumetra::test
