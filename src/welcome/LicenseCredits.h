#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace lumetra {

// One third-party work that ships inside Lumetra.
struct Credit
{
    QString name;
    QString version;
    QString licence;
    QUrl homepage;
    // What it is used for, in the current interface language.
    QString role;
    // A resource holding the licence text as shipped; empty when the notice is the text.
    QString textResource;
    QString notice;
    bool operator==(const Credit &other) const = default;
};

namespace LicenseCredits {

// Lumetra's own licence text (:/LICENSE).
QString projectLicence();
// Every bundled third-party asset, in display order.
QList<Credit> all();
// The full licence text of a credit.
QString text(const Credit &credit);

} // namespace LicenseCredits

} // namespace lumetra
