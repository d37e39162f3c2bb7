#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

namespace lumetra {

class XMLTree;

// A light handle on one node of an XMLTree; valid as long as the tree lives.
class XMLNode
{
public:
    enum class Kind : quint8 { Document, Element, Text };

    XMLNode() = default;
    XMLNode(const XMLTree *tree, int index)
        : m_tree(tree)
        , m_index(index)
    {
    }

    bool isNull() const { return m_tree == nullptr; }
    Kind kind() const;
    bool isElement() const { return !isNull() && kind() == Kind::Element; }
    // Without the namespace prefix ("t" for w:t).
    QString localName() const;
    // As written, prefix included.
    QString name() const;
    // A text node's text; an element's or the document's text nodes below it, concatenated.
    QString stringValue() const;
    QList<XMLNode> children() const;
    // Direct child elements with the local name, in order.
    void appendChildren(QStringView localName, QList<XMLNode> &out) const;
    // Elements of this subtree (this node included) with the local name, in document order.
    void appendDescendants(QStringView localName, QList<XMLNode> &out) const;
    // The value of the first attribute with the local name; "" when there is none.
    QString attribute(QStringView localName) const;

    int index() const { return m_index; }
    bool operator==(const XMLNode &other) const = default;

private:
    const XMLTree *m_tree = nullptr;
    int m_index = 0;
};

// A read-only tree in one flat arena: nodes in document order, each knowing where its subtree
// ends, so that searches are scans of a range and never recurse.
class XMLTree
{
public:
    // Deeper documents are refused, so hostile nesting cannot exhaust a stack.
    static constexpr int maximumDepth = 256;

    enum class Fault { Declaration, Malformed, TooDeep };
    struct ParseError
    {
        Fault fault;
        QString detail;
    };

    // XML bytes in any encoding the parser detects. Refuses any document type declaration and
    // any entity reference beyond the predefined ones; never loads anything. Throws ParseError.
    static XMLTree fromXml(QByteArrayView bytes);
    // Tolerant HTML (libxml2) with no network and no entity loading; element names as the
    // parser gives them (lower case). Throws ParseError.
    static XMLTree fromHtml(const QString &text);

    XMLNode document() const { return XMLNode(this, 0); }

    XMLTree(const XMLTree &) = delete;
    XMLTree &operator=(const XMLTree &) = delete;
    XMLTree(XMLTree &&) = default;
    XMLTree &operator=(XMLTree &&) = default;

private:
    friend class XMLNode;
    friend class XMLTreeBuilder;
    XMLTree() = default;

    struct Entry
    {
        XMLNode::Kind kind;
        int name = -1;
        int localName = -1;
        int end = 0;
        int attributeStart = 0;
        int attributeCount = 0;
        qsizetype textStart = 0;
        qsizetype textLength = 0;
    };
    struct Attribute
    {
        int localName;
        qsizetype valueStart;
        qsizetype valueLength;
    };

    int localNameId(QStringView localName) const;
    QStringView textOf(qsizetype start, qsizetype length) const
    {
        return QStringView(m_text).sliced(start, length);
    }

    std::vector<Entry> m_nodes;
    std::vector<Attribute> m_attributes;
    QList<QString> m_names;
    QList<QString> m_localNames;
    QHash<QString, int> m_localIds;
    QString m_text;
};

} // namespace lumetra
