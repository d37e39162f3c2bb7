/*
 * Turns the bytes of an attached file into plain text that is normalised and limited in length. A
 * path is first checked and read within a size limit, then the file extension picks an extractor
 * for PDF, Office, HTML, RTF or plain text. The extracted text is cleaned, refused if nothing is
 * left, and cut on a character boundary if too long. Nothing is kept between calls; a stop token
 * is passed to the extractors that accept one and tested again once extraction is over.
 */
#include "assistant/engine/AssistantDocumentReader.h"

#include "assistant/engine/AssistantRTF.h"
#include "formats/ImportZip.h"
#include "import/ScenarioImporter.h"
#include "import/ScenarioOfficeReader.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"
#include "model/UserError.h"
#include "platform/PdfText.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace lumetra::AssistantDocumentReader {

namespace {

QString tooLarge(const QString &name) { return L10n::fmt(u"« %@ » dépasse 25 Mo."_s, name); }

void checkStop(const std::stop_token &stop)
{
    if (stop.stop_requested())
        throw CancellationError();
}

// The element text rule of Office paragraphs: runs' texts, breaks and tabs; text outside a
// "t" element gives nothing.
void appendOfficeText(const XMLNode &node, QString &out)
{
    if (node.isElement()) {
        const QString local = node.localName();
        if (local == u"t") {
            // The whole content is taken here, so returning avoids visiting the text nodes below a
            // second time.
            out += node.stringValue();
            return;
        }
        if (local == u"br" || local == u"cr") {
            out += u'\n';
            return;
        }
        if (local == u"tab") {
            out += u'\t';
            return;
        }
    } else if (node.kind() == XMLNode::Kind::Text) {
        return;
    }
    for (const XMLNode &child : node.children())
        appendOfficeText(child, out);
}

QString paragraphs(const XMLTree &tree)
{
    QStringList lines;
    // Matching on the local name p serves both Word and PowerPoint, whose paragraphs differ only
    // by namespace prefix. A paragraph without text still adds an empty line.
    for (const XMLNode &p : ScenarioOfficeReader::descendants({tree.document()}, u"p")) {
        QString line;
        appendOfficeText(p, line);
        lines.append(line);
    }
    return lines.join(u'\n');
}

// The names are lower case, so the caller must lower the element name before asking.
bool isBlock(const QString &name)
{
    static const QStringList blocks = {u"p"_s,          u"div"_s,     u"li"_s,    u"tr"_s, u"h1"_s,
                                       u"h2"_s,         u"h3"_s,      u"h4"_s,    u"h5"_s, u"h6"_s,
                                       u"section"_s,    u"article"_s, u"table"_s, u"ul"_s, u"ol"_s,
                                       u"blockquote"_s, u"pre"_s};
    return blocks.contains(name);
}

// Separators are written after an element's content. A row with cells a and b gives a, tab, b,
// tab, line feed, and normalized() later drops the tab before the line feed.
void appendHtmlText(const XMLNode &node, QString &out)
{
    if (node.kind() == XMLNode::Kind::Text) {
        out += node.stringValue();
        return;
    }
    if (!node.isElement())
        return;
    const QString name = node.localName().toLower();
    // These elements hold no visible text, so their whole subtree is skipped; otherwise scripts
    // and style rules would end up in the document.
    if (name == u"head" || name == u"style" || name == u"script" || name == u"noscript" ||
        name == u"template")
        return;
    if (name == u"br") {
        out += u'\n';
        return;
    }
    for (const XMLNode &child : node.children())
        appendHtmlText(child, out);
    if (name == u"td" || name == u"th")
        out += u'\t';
    else if (isBlock(name))
        out += u'\n';
}

} // namespace

AssistantDocument read(const QString &path, std::stop_token stop)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (info.exists() && info.size() > maximumBytes)
        throw ScenarioError::invalid(tooLarge(name));
    // A folder, pipe or device is never opened: reading a FIFO would block for ever.
    if (!info.isFile())
        throw ScenarioError::invalid(L10n::tr(u"Impossible de lire ce document."_s));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ScenarioError::invalid(L10n::tr(u"Impossible de lire ce document."_s));
    // One byte past the limit is enough to know that a file grew after its size was asked.
    const QByteArray bytes = file.read(maximumBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw ScenarioError::invalid(L10n::tr(u"Impossible de lire ce document."_s));
    // The size is tested again there, so a file that yielded 25,000,001 bytes is refused rather
    // than silently cut.
    return document(bytes, name, std::move(stop));
}

AssistantDocument document(QByteArrayView data, const QString &name, std::stop_token stop)
{
    if (data.size() > maximumBytes)
        throw ScenarioError::invalid(tooLarge(name));
    // Only the part after the last dot counts, in lower case: Cours.PDF gives pdf, and a name
    // without a dot gives an empty extension, read as plain text.
    const QString extension = QFileInfo(name).suffix().toLower();
    QString extracted;
    try {
        extracted = text(data, extension, stop);
    } catch (const ScenarioError &error) {
        // Adds the file name to the extractor's message, since the extractors see only bytes and
        // cannot say which attachment failed.
        throw ScenarioError::invalid(L10n::fmt(u"« %@ » : %@"_s, name, error.message()));
    }
    // The Word, spreadsheet and HTML extractors take no stop token, so a stop requested while they
    // ran is noticed here.
    checkStop(stop);
    QString cleaned = normalized(extracted);
    if (cleaned.isEmpty())
        throw ScenarioError::invalid(L10n::fmt(
            u"« %@ » ne contient pas de texte lisible. Un PDF numérisé doit d’abord être converti en texte."_s,
            name));
    AssistantDocument result;
    result.name = name;
    // Only a text that may exceed the limit needs its clusters counted.
    if (cleaned.size() > maximumCharacters) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, cleaned);
        qsizetype count = 0;
        qsizetype position = 0;
        // The size test above counts UTF-16 units, while this loop counts visible characters,
        // which may take several units each. After it, position is the end of the last character
        // kept, so the cut never splits one.
        while (count < maximumCharacters) {
            const qsizetype next = finder.toNextBoundary();
            if (next < 0)
                break;
            position = next;
            ++count;
        }
        // A text of 120,000 units forming exactly 100,000 characters ends with position at its
        // size, so it is kept whole and not marked as truncated.
        if (position < cleaned.size()) {
            cleaned.truncate(position);
            result.truncated = true;
        }
    }
    result.text = std::move(cleaned);
    return result;
}

QStringList contentTypes()
{
    static const QStringList extensions = {
        u"pdf"_s, u"docx"_s, u"pptx"_s, u"xlsx"_s, u"txt"_s, u"md"_s, u"markdown"_s,
        u"csv"_s, u"tsv"_s,  u"json"_s, u"html"_s, u"htm"_s, u"rtf"_s};
    const QMimeDatabase database;
    QStringList types;
    for (const QString &extension : extensions) {
        // Matching by extension looks only at the name, so no such file has to exist.
        const QMimeType type =
            database.mimeTypeForFile(u"file."_s + extension, QMimeDatabase::MatchExtension);
        // Drops extensions the MIME database does not know, which come back as the default type,
        // and repeats such as htm after html.
        if (type.isValid() && !type.isDefault() && !types.contains(type.name()))
            types.append(type.name());
    }
    // Last, so that any plain-text file can be picked whatever its extension.
    types.append(u"text/plain"_s);
    return types;
}

// Expects a lower-case extension without its dot. An unknown one is not an error: the bytes are
// read as plain text.
QString text(QByteArrayView data, const QString &extension, std::stop_token stop)
{
    if (extension == u"pdf")
        return pdf(data, stop);
    if (extension == u"docx")
        return word(data);
    if (extension == u"pptx")
        return slides(data, stop);
    if (extension == u"xlsx") {
        QStringList rows;
        // Cells are separated by tabs and rows by line feeds, so the table's layout survives in
        // plain text.
        for (const QStringList &row : ScenarioOfficeReader::spreadsheet(data))
            rows.append(row.join(u'\t'));
        return rows.join(u'\n');
    }
    if (extension == u"html" || extension == u"htm")
        return html(ScenarioImporter::text(data));
    if (extension == u"rtf")
        return AssistantRTF::text(data, stop);
    return ScenarioImporter::text(data);
}

QString pdf(QByteArrayView data, std::stop_token stop)
{
    // Read in a bounded child process, which stops once the text is longer than the cut.
    const PdfText::Result result = PdfText::extract(data, maximumCharacters, std::move(stop));
    if (!result.failure)
        return result.text;
    switch (*result.failure) {
    case PdfText::Failure::Locked:
        throw ScenarioError::invalid(L10n::tr(u"PDF protégé par un mot de passe."_s));
    case PdfText::Failure::Unreadable:
        throw ScenarioError::invalid(L10n::tr(u"PDF illisible."_s));
    // Leaves the switch for the general message below, which also ends the function for the
    // compiler.
    case PdfText::Failure::TooComplex:
        break;
    }
    throw ScenarioError::invalid(L10n::tr(u"Le document est trop complexe pour être lu."_s));
}

QString word(QByteArrayView data)
{
    const ImportZip::Files files = ImportZip::files(data);
    // Only the main document part is read; headers, footers and notes live in other parts of the
    // package and are not included.
    const auto entry = files.constFind(u"word/document.xml"_s);
    if (entry == files.cend())
        throw ScenarioError::invalid(
            L10n::tr(u"Ce fichier n’est pas un document Word .docx reconnu."_s));
    return paragraphs(ScenarioOfficeReader::part(*entry));
}

QString slides(QByteArrayView data, std::stop_token stop)
{
    const ImportZip::Files files = ImportZip::files(data);
    struct Slide
    {
        qint64 number;
        QString name;
    };
    std::vector<Slide> entries;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString &name = it.key();
        // The prefix keeps out the relationship files, which sit in a _rels folder beside the
        // slides.
        if (!name.startsWith(u"ppt/slides/slide") || !name.endsWith(u".xml"))
            continue;
        QString digits;
        for (const QChar c : name)
            if (c.isDigit())
                digits.append(c);
        bool ok = false;
        // Sorting on the number puts slide2.xml before slide10.xml, which a plain comparison of
        // names would reverse. A name without usable digits counts as 0 and comes first.
        const qint64 number = digits.toLongLong(&ok);
        entries.push_back({ok ? number : 0, name});
    }
    if (entries.empty())
        throw ScenarioError::invalid(
            L10n::tr(u"Ce fichier n’est pas une présentation PowerPoint .pptx reconnue."_s));
    // The hash has no order of its own: names break ties so that a run is reproducible.
    std::sort(entries.begin(), entries.end(), [](const Slide &a, const Slide &b) {
        return a.number != b.number ? a.number < b.number : a.name < b.name;
    });
    QStringList texts;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        checkStop(stop);
        const XMLTree tree = ScenarioOfficeReader::part(files.value(entries[i].name));
        // The heading uses the position in the sorted list, not the number in the file name:
        // slide1.xml and slide3.xml alone become 1 and 3's place, 2.
        texts.append(L10n::fmt(u"Diapositive %lld"_s, qint64(i + 1)) + u'\n' + paragraphs(tree));
    }
    return texts.join(u"\n\n"_s);
}

QString html(const QString &text)
{
    // Matches only the short doctype, in either case; a doctype with a public identifier is left
    // in the source.
    static const QRegularExpression doctype(u"(?i)<!doctype\\s+html\\s*>"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    QString source = text;
    source.remove(doctype);
    const XMLTree tree = ScenarioOfficeReader::htmlTree(source);
    const XMLNode start = ScenarioOfficeReader::htmlStart(tree);
    QString out;
    // Without a starting node the result is empty, which document() reports as a file with no
    // readable text.
    if (!start.isNull())
        appendHtmlText(start, out);
    return out;
}

QString normalized(const QString &text)
{
    static const QRegularExpression trailing(u"[ \\t]+\\n"_s);
    static const QRegularExpression breaks(u"\\n{3,}"_s);
    QString out = text;
    // Must run before the next replacement: lines holding only spaces or tabs become empty here,
    // and only then can a run of them be reduced to one blank line.
    out.replace(trailing, u"\n"_s);
    out.replace(breaks, u"\n\n"_s);
    return out.trimmed();
}

// Counts grapheme clusters, so a letter followed by a combining accent is one character. Empty
// text gives 0, as the finder has no boundary to move to.
qsizetype characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

} // namespace lumetra::AssistantDocumentReader
