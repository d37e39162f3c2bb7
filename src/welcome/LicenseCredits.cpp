/*
 * Supplies the licence window's data: the project's own licence, the list of bundled works, and
 * the full text for one of them. A credit either names a resource to read or carries its text as a
 * notice, and text() chooses between the two.
 */
#include "welcome/LicenseCredits.h"

#include "model/L10n.h"

#include <QFile>
#include <QtGlobal>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// A resource that cannot be opened gives an empty string, which text() takes as the sign to use
// the notice.
QString readResource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

QString LicenseCredits::projectLicence() { return readResource(u":/LICENSE"_s); }

// Built anew on each call so that the translated roles and notice follow the current language.
// Qt's version is that of the library loaded at run time, zlib's that of the header compiled
// against. Values are given by position, so they must keep the field order of Credit.
QList<Credit> LicenseCredits::all()
{
    return {
        {u"Qt"_s, QString::fromLatin1(qVersion()), u"LGPL-3.0-only"_s,
         QUrl(u"https://www.qt.io/licensing/open-source-lgpl-obligations"_s),
         L10n::tr(u"Fenêtres, réseau et pages web (Qt WebEngine, qui contient Chromium)"_s),
         QString(),
         L10n::tr(u"Lumetra utilise Qt sous la licence GNU LGPL version 3, par des bibliothèques "
                  u"partagées que vous pouvez remplacer. Les sources de Qt sont disponibles sur "
                  u"https://download.qt.io/ et auprès de votre distribution."_s)},
        {u"KaTeX"_s, u"0.16.22"_s, u"MIT"_s, QUrl(u"https://katex.org"_s),
         L10n::tr(u"Rendu des formules mathématiques, avec ses polices"_s),
         u":/Web/katex/LICENSE"_s, QString()},
        {u"Lucide"_s, u"0.469.0"_s, u"ISC"_s, QUrl(u"https://lucide.dev"_s),
         L10n::tr(u"Icônes de l’interface"_s), u":/CREDITS-icons.txt"_s, QString()},
        {u"zlib"_s, QString::fromLatin1(ZLIB_VERSION), u"Zlib"_s, QUrl(u"https://zlib.net"_s),
         L10n::tr(u"Décompression des documents Office"_s), QString(),
         u"Copyright (C) 1995-2022 Jean-loup Gailly and Mark Adler. This software is provided "
         u"'as-is', without any express or implied warranty. Permission is granted to anyone "
         u"to use this software for any purpose, including commercial applications, and to "
         u"alter it and redistribute it freely, subject to the restrictions of the zlib "
         u"licence."_s},
    };
}

// The notice is also the fallback for an unreadable resource; where it is empty, as for KaTeX, the
// result is then empty.
QString LicenseCredits::text(const Credit &credit)
{
    if (!credit.textResource.isEmpty()) {
        const QString text = readResource(credit.textResource);
        if (!text.isEmpty())
            return text;
    }
    return credit.notice;
}

} // namespace lumetra
