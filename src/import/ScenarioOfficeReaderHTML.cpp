#include "formats/ScenarioTextLines.h"
#include "import/ImportValues.h"
#include "import/ScenarioOfficeReader.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioOfficeReader {

namespace {

// The headings the Markdown reader takes as sections or scenario fields rather than moments.
bool isStructureHeading(const QString &name)
{
    return ScenarioTextLines::isSectionHeading(name) || ScenarioTextLines::scenarioHeading(name) ||
           ScenarioTextLines::isOutcomesHeading(name);
}

const QSet<QString> &momentTextLabels()
{
    static const QSet<QString> labels = {u"objectifs"_s,
                                         u"objectives"_s,
                                         u"choix pedagogiques"_s,
                                         u"pedagogical choices"_s,
                                         u"pedagogical intentions"_s,
                                         u"notes"_s};
    return labels;
}

const QSet<QString> &activityTextLabels()
{
    static const QSet<QString> labels = {
        u"consignes pour les eleves"_s, u"instructions for students"_s,
        u"instructions for learners"_s, u"student instructions"_s, u"notes"_s};
    return labels;
}

// The HTML5 declaration and the public HTML 4 and XHTML 1 ones without an internal subset carry
// nothing to resolve; any other declaration is refused after these are removed.
QString withoutStandardDoctypes(const QString &text)
{
    thread_local const QRegularExpression html5(u"<!doctype\\s+html\\s*>"_s,
                                                QRegularExpression::CaseInsensitiveOption);
    thread_local const QRegularExpression publicDoctype(
        u"<!doctype\\s+html\\s+public\\s+(\"[^\"<>\\[\\]]*\"|'[^'<>\\[\\]]*')"
        u"(?:\\s+(?:\"[^\"<>\\[\\]]*\"|'[^'<>\\[\\]]*'))?\\s*>"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QSet<QString> standard = {
        u"-//w3c//dtd html 4.01//en"_s,
        u"-//w3c//dtd html 4.01 transitional//en"_s,
        u"-//w3c//dtd html 4.01 frameset//en"_s,
        u"-//w3c//dtd html 4.0//en"_s,
        u"-//w3c//dtd html 4.0 transitional//en"_s,
        u"-//w3c//dtd html 4.0 frameset//en"_s,
        u"-//w3c//dtd xhtml 1.0 strict//en"_s,
        u"-//w3c//dtd xhtml 1.0 transitional//en"_s,
        u"-//w3c//dtd xhtml 1.0 frameset//en"_s,
        u"-//w3c//dtd xhtml 1.1//en"_s,
    };
    QString out = text;
    out.remove(html5);
    qsizetype from = 0;
    for (;;) {
        const QRegularExpressionMatch match = publicDoctype.match(out, from);
        if (!match.hasMatch())
            break;
        const QString identifier = match.captured(1).mid(1).chopped(1).toLower();
        if (standard.contains(identifier)) {
            out.remove(match.capturedStart(), match.capturedLength());
            from = match.capturedStart();
        } else {
            from = match.capturedEnd();
        }
    }
    return out;
}

QString lowerName(const XMLNode &node)
{
    return node.isElement() ? node.name().toLower() : QString();
}

void content(const XMLNode &node, QString &out)
{
    if (node.kind() == XMLNode::Kind::Text) {
        out += node.stringValue();
        return;
    }
    const QString name = lowerName(node);
    if (name == u"br") {
        out += u'\n';
        return;
    }
    if (name == u"a") {
        const QString href = node.attribute(u"href");
        if (!href.isEmpty()) {
            out += u'[' + node.stringValue() + u"]("_s + href + u')';
            return;
        }
    } else if (name == u"annotation") {
        if (node.attribute(u"encoding") == u"application/x-tex") {
            out += u'$' + node.stringValue() + u'$';
            return;
        }
    } else if (name == u"math") {
        const QList<XMLNode> annotations = descendants(node.children(), u"annotation");
        if (!annotations.isEmpty()) {
            out += u'$' + annotations.first().stringValue() + u'$';
            return;
        }
    }
    for (const XMLNode &child : node.children())
        content(child, out);
}

QString content(const XMLNode &node)
{
    QString out;
    content(node, out);
    return out;
}

class HTMLWalker
{
public:
    QStringList lines;

    void walk(const XMLNode &node)
    {
        const QString name = lowerName(node);
        if (name == u"head" || name == u"style" || name == u"script" || name == u"noscript")
            return;
        if (name == u"h1") {
            lines << u"# "_s + text(node) << QString();
        } else if (name == u"h2") {
            const QString heading = text(node);
            lines << u"## "_s + heading << QString();
            m_inMoment = !isStructureHeading(ImportValues::token(heading));
            m_inActivity = false;
        } else if (name == u"h3" || name == u"h4") {
            const QString heading = text(node);
            lines << u"### "_s + heading << QString();
            m_inActivity = isActivityHeading(heading);
        } else if (name == u"h5" || name == u"h6") {
            lines << u"#### "_s + text(node);
        } else if (name == u"p" || name == u"li" ||
                   (name == u"div" && node.attribute(u"class") == u"instructions")) {
            block(node, name == u"li");
        } else {
            for (const XMLNode &child : node.children())
                walk(child);
        }
    }

private:
    bool m_inMoment = false;
    bool m_inActivity = false;

    static QString text(const XMLNode &node) { return ImportValues::cleaned(content(node)); }

    static bool isContainer(const XMLNode &node)
    {
        const QList<XMLNode> below = node.children();
        for (const QStringView name : {u"h2", u"h3", u"h4", u"p", u"div"}) {
            if (!descendants(below, name).isEmpty())
                return true;
        }
        return false;
    }

    void block(const XMLNode &node, bool item)
    {
        if (isContainer(node)) {
            for (const XMLNode &child : node.children())
                walk(child);
            return;
        }
        const QString all = text(node);
        const QString plain = item ? u"- "_s + all : all;
        XMLNode strong;
        for (const XMLNode &child : node.children()) {
            if (child.isElement() && child.name() == u"strong") {
                strong = child;
                break;
            }
        }
        if (strong.isNull()) {
            lines << plain;
            return;
        }
        const QString label = strong.stringValue();
        const QString rest = ImportValues::cleaned(all.mid(label.size()));
        const QString cleanLabel = ImportValues::cleaned(label);
        if (cleanLabel == u"1 jour =" || cleanLabel == u"1 day =") {
            lines << u"- 1 jour = "_s + rest;
            return;
        }
        QStringView spaced(label);
        while (!spaced.isEmpty() && (spaced.front() == u' ' || spaced.front() == u'\t'))
            spaced = spaced.sliced(1);
        while (!spaced.isEmpty() && (spaced.back() == u' ' || spaced.back() == u'\t'))
            spaced.chop(1);
        if (spaced.endsWith(u':')) {
            const QString name = cleanLabel.chopped(cleanLabel.isEmpty() ? 0 : 1);
            if (m_inMoment && !m_inActivity &&
                momentTextLabels().contains(ImportValues::token(name))) {
                lines << u"> "_s + name + u':';
                for (const QString &line : rest.split(u'\n'))
                    lines << u"> "_s + line;
            } else {
                lines << u"- "_s + name + u": "_s + rest;
            }
            return;
        }
        if (m_inActivity && activityTextLabels().contains(ImportValues::token(label))) {
            lines << u"**"_s + label + u"**"_s;
            if (!rest.isEmpty())
                lines << rest;
            return;
        }
        lines << plain;
    }
};

} // namespace

XMLTree htmlTree(const QString &source)
{
    const QString upper = source.toUpper();
    if (upper.contains(u"<!DOCTYPE") || upper.contains(u"<!ENTITY"))
        throw ScenarioError::invalid(
            L10n::tr(u"Ce document HTML contient des déclarations non prises en charge."_s));
    try {
        return XMLTree::fromHtml(source);
    } catch (const XMLTree::ParseError &) {
        throw ScenarioError::invalid(
            L10n::tr(u"Ce document HTML est illisible ou trop profondément imbriqué."_s));
    }
}

XMLNode htmlStart(const XMLTree &tree)
{
    const QList<XMLNode> bodies = descendants(tree.document().children(), u"body");
    if (!bodies.isEmpty())
        return bodies.first();
    for (const XMLNode &child : tree.document().children()) {
        if (child.isElement())
            return child;
    }
    return {};
}

QString html(const QString &text)
{
    const XMLTree tree = htmlTree(withoutStandardDoctypes(text));
    const XMLNode start = htmlStart(tree);
    HTMLWalker walker;
    if (!start.isNull())
        walker.walk(start);
    return walker.lines.join(u'\n');
}

} // namespace lumetra::ScenarioOfficeReader
