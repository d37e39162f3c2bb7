#pragma once

#include <QLocale>

namespace lumetra::test {

// Sets the default locale, which stands for the system's in number formatting, until the scope
// ends; the one set before comes back even when an assertion ends the test early.
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

private:
    QLocale m_previous;
};

} // namespace lumetra::test
