#pragma once

#include <QString>

namespace lumetra {

// The kind of text field that asks the model for its content.
class FieldAIPurpose
{
public:
    enum Case : quint8 { outcome, activityDescription, instructions, objectives };

    constexpr FieldAIPurpose(Case value)
        : m_case(value)
    {
    }
    // One learning outcome at a Bloom level, with the verb the teacher chose (may be empty).
    static FieldAIPurpose makeOutcome(QString category, QString verb);

    Case value() const { return m_case; }
    const QString &category() const { return m_category; }
    const QString &verb() const { return m_verb; }

    // What the model is told about the field, in the interface language.
    QString guidance() const;

    bool operator==(const FieldAIPurpose &) const = default;

private:
    Case m_case;
    QString m_category;
    QString m_verb;
};

} // namespace lumetra
