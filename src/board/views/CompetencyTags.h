#pragma once

#include "model/JSONValue.h"

#include <QWidget>

namespace lumetra {

class FlowLayout;

// The competencies of an activity as a wrapping row of tags, each with its remove button.
// Labels come from the built-in catalogue when it loaded; unknown ids show as they are.
class CompetencyTags : public QWidget
{
    Q_OBJECT
public:
    explicit CompetencyTags(QWidget *parent = nullptr);

    // Rebuilds the tags only when the array differs.
    void setTools(const JSONArray &tools);
    const JSONArray &tools() const { return m_tools; }

    struct Tag
    {
        QString label;
        QString name;
        QString tooltip;
    };
    static Tag describe(const JSONValue &element);

signals:
    // Every element equal to this one is to go.
    void removeRequested(const lumetra::JSONValue &element);

private:
    FlowLayout *m_flow = nullptr;
    JSONArray m_tools;
    bool m_built = false;
};

} // namespace lumetra
