#include "import/ScenarioOfficeReader.h"

#include "import/ScenarioImporter.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioOfficeReader {

QList<XMLNode> descendants(const QList<XMLNode> &nodes, QStringView localName)
{
    QList<XMLNode> out;
    for (const XMLNode &node : nodes) {
        if (!node.isNull())
            node.appendDescendants(localName, out);
    }
    return out;
}

QList<XMLNode> children(const XMLNode &node, QStringView localName)
{
    QList<XMLNode> out;
    if (!node.isNull())
        node.appendChildren(localName, out);
    return out;
}

QString attribute(const XMLNode &node, QStringView localName)
{
    return node.isNull() ? QString() : node.attribute(localName);
}

QString textRuns(const XMLNode &node)
{
    QString out;
    if (node.isNull())
        return out;
    for (const XMLNode &t : descendants(node.children(), u"t"))
        out += t.stringValue();
    return out;
}

bool isActivityHeading(const QString &text)
{
    thread_local const QRegularExpression pattern(
        u"^(?:\\d+\\.\\d+|(?:Activit[eé]|Activity)\\s+\\d+)"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

XMLTree part(QByteArrayView bytes)
{
    const QString text = ScenarioImporter::text(bytes).toUpper();
    if (text.contains(u"<!DOCTYPE") || text.contains(u"<!ENTITY"))
        throw ScenarioError::invalid(
            L10n::tr(u"Les déclarations d’entités XML ne sont pas acceptées."_s));
    try {
        return XMLTree::fromXml(bytes);
    } catch (const XMLTree::ParseError &error) {
        // The text test misses UTF-16 without a byte-order mark and UTF-32; the parser does not.
        if (error.fault == XMLTree::Fault::Declaration)
            throw ScenarioError::invalid(
                L10n::tr(u"Les déclarations d’entités XML ne sont pas acceptées."_s));
        throw ScenarioError::invalid(L10n::tr(u"Le document contient un fichier XML invalide."_s));
    }
}

} // namespace lumetra::ScenarioOfficeReader
