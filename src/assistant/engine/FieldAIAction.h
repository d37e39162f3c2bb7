#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lumetra {

// What the teacher asks of the field's text.
class FieldAIAction
{
public:
    enum Case : quint8 { write, rephrase, shorten, clarify };

    constexpr FieldAIAction(Case value)
        : m_case(value)
    {
    }

    static const QList<FieldAIAction> &allCases();
    static std::optional<FieldAIAction> fromRawValue(const QString &rawValue);

    Case value() const { return m_case; }
    QString rawValue() const;
    QString id() const { return rawValue(); }
    // The instruction for the model, in the interface language.
    QString instruction() const;

    friend bool operator==(FieldAIAction a, FieldAIAction b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

} // namespace lumetra
