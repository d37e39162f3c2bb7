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

} // namespace lumetra
