#pragma once

#include "model/Scenario.h"
#include "support/QtPrinting.h"
#include "support/RoundTrip.h"

#include <QLocale>

namespace lumetra::test {

// tests/fixtures/export/sample-scenario.json, taken as it stands (not decoded).
Scenario sampleScenario();

// Fixes the default locale, which stands for the system's in number formatting.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    QLocale m_previous;
};

} // namespace lumetra::test
