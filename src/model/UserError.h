#pragma once

#include <QString>

#include <exception>

namespace lumetra {

// Base of every error a user may see: message() is the finished, translated text.
class UserError : public std::exception
{
public:
    explicit UserError(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// An operation the user stopped; never shown.
class CancellationError : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelled"; }
};

} // namespace lumetra
