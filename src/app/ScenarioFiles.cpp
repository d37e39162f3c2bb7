/*
 * Reads a scenario file into a Scenario and names the extensions offered in the file dialog.
 * Checks run from cheap to costly: size from the file's metadata, then the bytes, then the suffix,
 * then decoding.
 */
#include "app/ScenarioFiles.h"

#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "platform/SafeFiles.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace lumetra {

Scenario ScenarioFiles::read(const QString &path)
{
    const QFileInfo info(path);
    // A file of exactly maxDocumentBytes still passes. A missing file skips this check, so the
    // failure comes from the read below and not from a misleading size message.
    if (info.exists() && info.size() > Scenario::maxDocumentBytes)
        throw ScenarioError::invalid(L10n::tr(u"Le document dépasse 20 Mo."_s));
    const QByteArray bytes = SafeFiles::read(path);
    // Until the import readers are in, only the native format opens.
    if (info.suffix().toLower() != u"json"_s)
        throw ScenarioError::invalid(L10n::tr(
            u"Format non pris en charge. Choisissez un fichier JSON, LDJ, Markdown, CSV, Excel "
            u"(.xlsx), HTML ou Word (.docx)."_s));
    return Scenario::decode(QByteArrayView(bytes));
}

QStringList ScenarioFiles::extensions()
{
    return {u"json"_s, u"ldj"_s,  u"md"_s,  u"markdown"_s, u"csv"_s,
            u"xlsx"_s, u"html"_s, u"htm"_s, u"docx"_s};
}

} // namespace lumetra
