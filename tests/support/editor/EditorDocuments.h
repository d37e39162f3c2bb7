#pragma once

#include "editor/DocumentController.h"
#include "editor/EditorState.h"
#include "editor/OpenDocument.h"
#include "editor/ScenarioBinding.h"
#include "editor/ScenarioRules.h"
#include "model/Scenario.h"
#include "support/EventLoop.h"

#include <QFile>
#include <QString>

#include <functional>

namespace lumetra::test {

// Root keys merged one by one, the local side winning a collision: a stand-in for the scenario
// merge that is enough to tell which changes an undo keeps.
inline Scenario keyMerge(const Scenario &base, const Scenario &local, const Scenario &remote)
{
    JSONObject out = local.fields;
    QStringList keys = base.fields.keys() + local.fields.keys() + remote.fields.keys();
    keys.removeDuplicates();
    for (const QString &key : keys) {
        const bool localChanged = !(local.fields.value(key) == base.fields.value(key)) ||
                                  local.fields.contains(key) != base.fields.contains(key);
        if (localChanged)
            continue;
        if (remote.fields.contains(key))
            out.insert(key, remote.fields.value(key));
        else
            out.remove(key);
    }
    return Scenario(out);
}

// Equal apart from the view-state keys the tests touch.
inline bool sameContent(Scenario a, Scenario b)
{
    for (Scenario *s : {&a, &b}) {
        for (const char16_t *key :
             {u"allNotesExpanded", u"intentionsCollapsed", u"topPanelCollapsed"})
            s->fields.remove(QString::fromUtf16(key));
        JSONObject meta = s->meta();
        meta.remove(QStringLiteral("boardLayout"));
        if (s->fields.contains(QStringLiteral("meta")))
            s->fields.insert(QStringLiteral("meta"), meta);
    }
    return a == b;
}

inline Scenario named(const QString &name, int moments = 0)
{
    Scenario scenario = Scenario::blank();
    JSONObject meta = scenario.meta();
    meta.insert(QStringLiteral("name"), name);
    scenario.fields.insert(QStringLiteral("meta"), meta);
    QList<Moment> list;
    for (int i = 0; i < moments; ++i)
        list.append(Moment::blank(QStringLiteral("M%1").arg(i + 1)));
    scenario.setMoments(list);
    return scenario;
}

// The context the application gives an editor window, without its panels and questions.
inline EditorContext applicationContext(DocumentController &controller)
{
    EditorContext context;
    context.controller = &controller;
    context.launch = LaunchOptions::parse({QStringLiteral("lumetra")});
    context.merge = &ScenarioRules::undoMerge;
    context.sameContent = &ScenarioRules::sameContent;
    return context;
}

// An edit of the document as a window makes it: through a binding and its undo stack.
inline void edit(OpenDocument *document, const Scenario &scenario)
{
    ScenarioBinding binding(document, keyMerge, {});
    binding.replace(scenario);
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace lumetra::test
