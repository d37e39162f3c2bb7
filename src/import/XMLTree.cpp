/*
 * Parses XML bytes or HTML text into a flat array of nodes and answers queries by scanning index
 * ranges of that array. Both readers turn their input into the same start, attribute, text and end
 * events for a builder, which appends nodes in document order and records where each subtree
 * stops. Names become integer ids, while text and attribute values share one string buffer that
 * nodes refer to by offset. A range is valid once its element has been closed, so the tree is
 * handed out after the builder's finish step.
 */
#include "import/XMLTree.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace lumetra {

// Needs a handle that has a tree: a default-constructed one would dereference null here, which is
// why isElement() tests isNull() first.
XMLNode::Kind XMLNode::kind() const { return m_tree->m_nodes[size_t(m_index)].kind; }

QString XMLNode::localName() const
{
    const int id = m_tree->m_nodes[size_t(m_index)].localName;
    return id < 0 ? QString() : m_tree->m_localNames[id];
}

QString XMLNode::name() const
{
    const int id = m_tree->m_nodes[size_t(m_index)].name;
    return id < 0 ? QString() : m_tree->m_names[id];
}

QString XMLNode::stringValue() const
{
    const auto &nodes = m_tree->m_nodes;
    const auto &self = nodes[size_t(m_index)];
    if (self.kind == Kind::Text)
        return m_tree->textOf(self.textStart, self.textLength).toString();
    QString out;
    // The range up to end covers descendants at every depth, so a flat loop gathers nested text in
    // document order without recursion.
    for (int i = m_index + 1; i < self.end; ++i) {
        const auto &node = nodes[size_t(i)];
        if (node.kind == Kind::Text)
            out += m_tree->textOf(node.textStart, node.textLength);
    }
    return out;
}

QList<XMLNode> XMLNode::children() const
{
    QList<XMLNode> out;
    const auto &nodes = m_tree->m_nodes;
    const int end = nodes[size_t(m_index)].end;
    // Jumping to a child's end skips its whole subtree. For <a><b>x</b><c/></a> the nodes are
    // document 0, a 1, b 2, x 3, c 4; b ends at 4, so the children of a are found at 2 and 4, and
    // the loop stops at 5.
    for (int i = m_index + 1; i < end; i = nodes[size_t(i)].end)
        out.append(XMLNode(m_tree, i));
    return out;
}

void XMLNode::appendChildren(QStringView localName, QList<XMLNode> &out) const
{
    const int id = m_tree->localNameId(localName);
    // A negative id means no element or attribute in the whole document has this local name, so
    // the scan can be skipped. Results already in out are kept.
    if (id < 0)
        return;
    const auto &nodes = m_tree->m_nodes;
    const int end = nodes[size_t(m_index)].end;
    for (int i = m_index + 1; i < end; i = nodes[size_t(i)].end) {
        if (nodes[size_t(i)].kind == Kind::Element && nodes[size_t(i)].localName == id)
            out.append(XMLNode(m_tree, i));
    }
}

void XMLNode::appendDescendants(QStringView localName, QList<XMLNode> &out) const
{
    const int id = m_tree->localNameId(localName);
    if (id < 0)
        return;
    const auto &nodes = m_tree->m_nodes;
    const int end = nodes[size_t(m_index)].end;
    // Starts at the node itself and steps by one, unlike the child loops, so nested matches inside
    // a match are reported too.
    for (int i = m_index; i < end; ++i) {
        const auto &node = nodes[size_t(i)];
        if (node.kind == Kind::Element && node.localName == id)
            out.append(XMLNode(m_tree, i));
    }
}

QString XMLNode::attribute(QStringView localName) const
{
    // Also covers a null handle, whose tree pointer must not be followed below.
    if (!isElement())
        return QString();
    const int id = m_tree->localNameId(localName);
    if (id < 0)
        return QString();
    const auto &self = m_tree->m_nodes[size_t(m_index)];
    for (int i = 0; i < self.attributeCount; ++i) {
        const auto &attr = m_tree->m_attributes[size_t(self.attributeStart + i)];
        if (attr.localName == id)
            return m_tree->textOf(attr.valueStart, attr.valueLength).toString();
    }
    return QString();
}

int XMLTree::localNameId(QStringView localName) const
{
    // A document uses a few dozen names; scanning them costs less than building a key.
    if (m_localNames.size() <= 64) {
        for (qsizetype i = 0; i < m_localNames.size(); ++i) {
            if (m_localNames[i] == localName)
                return int(i);
        }
        return -1;
    }
    // The hash stores each name's index in m_localNames, so it gives the same id as the scan
    // above.
    return m_localIds.value(localName.toString(), -1);
}

// Appends nodes in document order and closes each element's range when it ends.
class XMLTreeBuilder
{
public:
    // The document is node 0 and the bottom of the open stack; its range is closed by finish().
    XMLTreeBuilder()
    {
        XMLTree::Entry document;
        document.kind = XMLNode::Kind::Document;
        m_tree.m_nodes.push_back(document);
        m_open.push_back(0);
    }

    void startElement(QStringView qualifiedName)
    {
        // The stack also holds the document, so with 256 elements open its size is 257 and a
        // further nested element throws; 256 levels still pass.
        if (int(m_open.size()) > XMLTree::maximumDepth)
            throw XMLTree::ParseError{XMLTree::Fault::TooDeep, QString()};
        m_lastText = -1;
        XMLTree::Entry entry;
        entry.kind = XMLNode::Kind::Element;
        entry.name = nameId(qualifiedName);
        entry.localName = m_localOfName[entry.name];
        // An element's attributes are stored as one contiguous run from here, so they must be
        // added before its text, children or end.
        entry.attributeStart = int(m_tree.m_attributes.size());
        m_open.push_back(int(m_tree.m_nodes.size()));
        m_tree.m_nodes.push_back(entry);
    }

    void attribute(QStringView qualifiedName, QStringView value)
    {
        // Namespace declarations are not attributes of the element.
        if (qualifiedName == u"xmlns" || qualifiedName.startsWith(u"xmlns:"))
            return;
        const int id = m_localOfName[nameId(qualifiedName)];
        const qsizetype start = m_tree.m_text.size();
        m_tree.m_text += value;
        m_tree.m_attributes.push_back({id, start, value.size()});
        // Counts towards the newest node, which is the right element only directly after
        // startElement().
        ++m_tree.m_nodes.back().attributeCount;
    }

    void endElement()
    {
        m_lastText = -1;
        // One past the last descendant; an element without content ends at its own index plus one.
        m_tree.m_nodes[size_t(m_open.back())].end = int(m_tree.m_nodes.size());
        m_open.pop_back();
    }

    void text(QStringView text)
    {
        if (text.isEmpty())
            return;
        // Adjacent runs (text, then CDATA) form one text node.
        if (m_lastText >= 0) {
            m_tree.m_text += text;
            // Growing the length is enough because the node's text is still the tail of the
            // buffer: start and end tags reset m_lastText before attribute values or other text
            // can follow. Comments send no event, so a<!-- -->b becomes one node, "ab".
            m_tree.m_nodes[size_t(m_lastText)].textLength += text.size();
            return;
        }
        XMLTree::Entry entry;
        entry.kind = XMLNode::Kind::Text;
        entry.textStart = m_tree.m_text.size();
        entry.textLength = text.size();
        m_tree.m_text += text;
        m_lastText = int(m_tree.m_nodes.size());
        entry.end = m_lastText + 1;
        m_tree.m_nodes.push_back(entry);
    }

    void reserveText(qsizetype size) { m_tree.m_text.reserve(size); }

    XMLTree finish()
    {
        // endElement() must not pop the document, so the loop stops with one entry left.
        while (m_open.size() > 1)
            endElement();
        m_tree.m_nodes[0].end = int(m_tree.m_nodes.size());
        // The move empties the builder, so finish() can be called once. Handles store the tree's
        // address; take them after the tree has reached its final place.
        return std::move(m_tree);
    }

private:
    int nameId(QStringView qualifiedName)
    {
        if (m_tree.m_names.size() <= 64) {
            for (qsizetype i = 0; i < m_tree.m_names.size(); ++i) {
                if (m_tree.m_names[i] == qualifiedName)
                    return int(i);
            }
        }
        // Reached when the scan found nothing or there are more than 64 names.
        const QString key = qualifiedName.toString();
        const auto found = m_nameIds.constFind(key);
        if (found != m_nameIds.constEnd())
            return *found;
        const int id = int(m_tree.m_names.size());
        m_tree.m_names.append(key);
        const qsizetype colon = key.indexOf(u':');
        const QString local = colon < 0 ? key : key.mid(colon + 1);
        // Names that differ in prefix share a local id: w:t and a:t get separate name ids, but
        // both map to the id of "t".
        auto localId = m_tree.m_localIds.constFind(local);
        if (localId == m_tree.m_localIds.constEnd()) {
            localId = m_tree.m_localIds.insert(local, int(m_tree.m_localNames.size()));
            m_tree.m_localNames.append(local);
        }
        // Appended in step with m_names, so a name id indexes both lists.
        m_localOfName.append(*localId);
        m_nameIds.insert(key, id);
        return id;
    }

    XMLTree m_tree;
    // Indexes of the nodes not yet closed, outermost first.
    std::vector<int> m_open;
    QHash<QString, int> m_nameIds;
    QList<int> m_localOfName;
    // Index of the text node that further text may extend, or -1 after a tag.
    int m_lastText = -1;
};

namespace {

// UTF-16 and UTF-32, with or without a byte-order mark, are recognised by their first bytes, as
// XML's own detection does; anything else is left to the parser (UTF-8 or the declared encoding).
std::optional<QStringConverter::Encoding> wideEncoding(QByteArrayView bytes)
{
    const auto starts = [&](std::initializer_list<int> prefix) {
        if (bytes.size() < qsizetype(prefix.size()))
            return false;
        qsizetype i = 0;
        for (const int b : prefix) {
            // Plain char may be signed, in which case 0xFE would compare as -2 without the cast.
            if (uchar(bytes[i++]) != b)
                return false;
        }
        return true;
    };
    // UTF-32 must be tested before UTF-16: the little-endian mark FF FE 00 00 also begins with the
    // UTF-16 mark FF FE. Without a mark, UTF-16 is recognised by "<?", so it needs an XML
    // declaration.
    if (starts({0x00, 0x00, 0xFE, 0xFF}) || starts({0x00, 0x00, 0x00, 0x3C}))
        return QStringConverter::Utf32BE;
    if (starts({0xFF, 0xFE, 0x00, 0x00}) || starts({0x3C, 0x00, 0x00, 0x00}))
        return QStringConverter::Utf32LE;
    if (starts({0xFE, 0xFF}) || starts({0x00, 0x3C, 0x00, 0x3F}))
        return QStringConverter::Utf16BE;
    if (starts({0xFF, 0xFE}) || starts({0x3C, 0x00, 0x3F, 0x00}))
        return QStringConverter::Utf16LE;
    return std::nullopt;
}

} // namespace

XMLTree XMLTree::fromXml(QByteArrayView bytes)
{
    // Prefixes are split by hand: a part that uses an undeclared prefix still reads, and
    // namespaces are never compared anyway.
    QXmlStreamReader reader;
    if (const auto encoding = wideEncoding(bytes)) {
        QStringDecoder decoder(*encoding);
        QString text = decoder.decode(bytes);
        if (decoder.hasError())
            throw ParseError{Fault::Malformed, QString()};
        // A mark left in the text would stand before the XML declaration, which has to come first.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        reader.addData(text);
    } else {
        reader.addData(bytes.toByteArray());
    }
    // With this off, xmlns declarations arrive as ordinary attributes, and the builder filters
    // them out.
    reader.setNamespaceProcessing(false);
    XMLTreeBuilder builder;
    builder.reserveText(bytes.size());
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // Predefined entities and numeric character references arrive as Characters and are not
        // affected.
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            throw ParseError{Fault::Declaration, QString()};
        case QXmlStreamReader::StartElement: {
            builder.startElement(reader.qualifiedName());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &attr : attributes)
                builder.attribute(attr.qualifiedName(), attr.value());
            break;
        }
        case QXmlStreamReader::EndElement:
            builder.endElement();
            break;
        case QXmlStreamReader::Characters:
            builder.text(reader.text());
            break;
        default:
            break;
        }
    }
    // atEnd() is also true after an error, so leaving the loop does not mean success; a truncated
    // document is caught here.
    if (reader.hasError())
        throw ParseError{Fault::Malformed, reader.errorString()};
    return builder.finish();
}

namespace {

// Lets unique_ptr release the libxml2 document even when the builder throws for depth.
struct DocFree
{
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};

QString fromXmlChars(const xmlChar *chars)
{
    return chars ? QString::fromUtf8(reinterpret_cast<const char *>(chars)) : QString();
}

} // namespace

XMLTree XMLTree::fromHtml(const QString &text)
{
    // libxml2's global set-up is not safe to race; imports may run on worker threads.
    static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    Q_UNUSED(initialised);
    // The text is already decoded, so the encoding is passed explicitly to override any charset
    // the page declares.
    const QByteArray utf8 = text.toUtf8();
    const int options = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, DocFree> doc(
        htmlReadMemory(utf8.constData(), int(utf8.size()), nullptr, "UTF-8", options));
    XMLTreeBuilder builder;
    if (!doc) {
        // libxml2 gives no document for an empty input; that is an empty page, not an error.
        if (utf8.trimmed().isEmpty())
            return builder.finish();
        const xmlError *error = xmlGetLastError();
        throw ParseError{
            Fault::Malformed,
            error && error->message
                ? fromXmlChars(reinterpret_cast<const xmlChar *>(error->message)).trimmed()
                : QString()};
    }
    // Walked with an explicit stack; the depth cap is the builder's.
    xmlNode *node = doc->children;
    // Levels below the document's direct children; 0 means the parent is the document itself,
    // where the walk ends.
    int depth = 0;
    while (node) {
        bool descend = false;
        switch (node->type) {
        case XML_ELEMENT_NODE: {
            builder.startElement(fromXmlChars(node->name));
            for (xmlAttr *attr = node->properties; attr; attr = attr->next) {
                // Returns an allocated copy with entities substituted, which the caller must free.
                xmlChar *value = xmlNodeListGetString(doc.get(), attr->children, 1);
                builder.attribute(fromXmlChars(attr->name), fromXmlChars(value));
                xmlFree(value);
            }
            descend = true;
            break;
        }
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            builder.text(fromXmlChars(node->content));
            break;
        // Comments and the doctype are skipped, so a doctype is accepted here although fromXml()
        // refuses it.
        default:
            break;
        }
        // The element stays open while its children are visited; the climb below closes it.
        if (descend && node->children) {
            node = node->children;
            ++depth;
            continue;
        }
        if (descend)
            builder.endElement();
        // Climbs until a node has a next sibling, closing each parent on the way. For a top-level
        // p holding just "x": after the text, node becomes p, depth drops from 1 to 0 and p is
        // closed; if p has no sibling, depth 0 ends the walk.
        while (node && !node->next) {
            node = node->parent;
            if (!node || depth == 0) {
                node = nullptr;
                break;
            }
            --depth;
            builder.endElement();
        }
        if (node)
            node = node->next;
    }
    return builder.finish();
}

} // namespace lumetra
