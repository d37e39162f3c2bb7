#include "site/library/SiteLibraryDate.h"

#include "model/L10n.h"
#include "site/library/LibraryUnifiedEntry.h"

#include <QRegularExpression>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace lumetra::SiteLibraryDate {

namespace {

// Qt's ISO reader also takes dates without a zone or with a comma; the service's forms are
// checked first so that a zoneless text is read as local time by the plain form only.
const QRegularExpression &isoForm()
{
    static const QRegularExpression form(
        uR"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"_s);
    return form;
}

} // namespace

std::optional<QDateTime> parse(const QString &text)
{
    if (isoForm().match(text).hasMatch()) {
        const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (date.isValid())
            return date;
        return std::nullopt;
    }
    static const QRegularExpression plain(uR"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$)"_s);
    if (!plain.match(text).hasMatch())
        return std::nullopt;
    QDateTime date = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
    if (!date.isValid())
        return std::nullopt;
    date.setTimeZone(QTimeZone::systemTimeZone());
    return date;
}

QString sharing(const SiteDesignSummary &summary)
{
    if (!isShareRole(summary.role))
        return L10n::tr(u"Partagé"_s);
    QString text = summary.owner && !summary.owner->isEmpty()
                       ? L10n::fmt(u"Partagé par %@"_s, *summary.owner)
                       : L10n::tr(u"Partagé avec vous"_s);
    if (summary.role == u"viewer"_s)
        text += L10n::tr(u" · consultation"_s);
    return text;
}

} // namespace lumetra::SiteLibraryDate
