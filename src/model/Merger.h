#pragma once

#include "model/JSONValue.h"
#include "model/Scenario.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace lumetra {

// One run of the three-way merge of JSON trees. Where both sides changed a value and no finer
// merge applies, the local value wins. Absent inputs are null pointers; an absent result
// leaves the key or element out.
class Merger
{
public:
    using Keys = QSet<QString>;

    // Where in the tree a merge works: "" for the root, the parent's path + "/" + key or id.
    // Built from views on the stack, so walking the tree allocates no path strings; a path
    // and its text must outlive the paths made from it.
    class Path
    {
    public:
        Path() = default;
        explicit Path(QStringView whole)
            : m_text(whole)
        {
        }
        Path child(QStringView segment) const;
        bool equals(QStringView text) const;
        bool isRoot() const { return !m_parent && m_text.isEmpty(); }
        QString toString() const;

    private:
        const Path *m_parent = nullptr;
        QStringView m_text;
    };

    explicit Merger(bool keepLocalViewState = false)
        : m_keepLocalViewState(keepLocalViewState)
    {
    }
    bool keepLocalViewState() const { return m_keepLocalViewState; }

    // Without a view-state set the path decides: the root set at the root, the meta set at
    // "/meta", none elsewhere.
    JSONObject object(const JSONObject &base, const JSONObject &local, const JSONObject &remote,
                      const Path &path, const Keys *viewState = nullptr,
                      const Keys &excluding = {}) const;
    std::optional<JSONValue> value(const JSONValue *base, const JSONValue *local,
                                   const JSONValue *remote, const Path &path) const;
    // One element of a list matched by id.
    std::optional<JSONValue> item(const JSONValue *base, const JSONValue *local,
                                  const JSONValue *remote, const Path &path,
                                  const Keys &viewState) const;
    JSONArray identifiedArray(const JSONArray &base, const JSONArray &local,
                              const JSONArray &remote, const Path &path) const;
    // The merged moments, each with its "activities" list: moments and activities matched by
    // id across the whole scenario, so an activity moved between moments is neither lost nor
    // doubled.
    JSONArray sessions(const Scenario &base, const Scenario &local, const Scenario &remote) const;
    // Keeps local's order; remote additions follow; a deletion on either side applies.
    static JSONArray stringSet(const JSONArray &base, const JSONArray &local,
                               const JSONArray &remote);

    // Every element an object with a non-empty string "id", no id twice.
    static bool identified(const JSONArray &list);
    // Every element a string, none twice.
    static bool strings(const JSONArray &list);
    // The "id" string of an object element, else "".
    static QString idOf(const JSONValue &element);
    // Keyed by the canonical id; the first of a repeated id wins.
    static QHash<QString, JSONValue> index(const JSONArray &list);
    static QStringList ids(const JSONArray &list);
    // Equality once the ignored keys are out of both objects (top level only).
    static bool same(const JSONValue &a, const JSONValue &b, const Keys &ignoring);

private:
    // value() once local differs from remote and remote from base.
    std::optional<JSONValue> changed(const JSONValue *base, const JSONValue *local,
                                     const JSONValue *remote, const Path &path) const;
    JSONObject members(const JSONObject &base, const JSONObject &local, const JSONObject &remote,
                       const Path &path, const Keys &viewState, const Keys &excluding) const;

    bool m_keepLocalViewState = false;
};

} // namespace lumetra
