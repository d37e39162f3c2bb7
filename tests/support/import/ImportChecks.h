#pragma once

#include "model/JSONValue.h"
#include "model/Scenario.h"
#include "model/UserError.h"

#include <QString>

#include <gtest/gtest.h>

namespace lumetra::test {

// Runs the call and checks that it fails with exactly this user message.
template <typename F> void expectRefusal(F &&call, const QString &message)
{
    try {
        call();
        ADD_FAILURE() << "accepted; expected: " << message.toStdString();
    } catch (const UserError &error) {
        EXPECT_EQ(error.message(), message);
    }
}

inline QString metaText(const Scenario &scenario, const QString &key)
{
    return scenario.meta().value(key).toString();
}

inline JSONValue metaValue(const Scenario &scenario, const QString &key)
{
    return scenario.meta().value(key);
}

// Moment titles, in order.
inline QStringList titles(const Scenario &scenario)
{
    QStringList out;
    for (const Moment &m : scenario.moments())
        out << m[QStringLiteral("title")];
    return out;
}

inline QByteArray utf8(const QString &text) { return text.toUtf8(); }

} // namespace lumetra::test
