#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The one Markdown-lite grammar of field texts: paragraphs, headings, flat lists, quotes,
// display math, and inline bold, italic, code, links and math. Everything else is plain text.
// All functions are pure and safe on any thread; the patterns are compiled once per process.
namespace lumetra::RichText {

struct Block
{
    enum class Kind { Paragraph, Heading, List, Quote, Math };

    Kind kind = Kind::Paragraph;
    QStringList lines;  // paragraph: source lines as written
    int level = 0;      // heading: 2, 3 or 4
    QString text;       // heading, quote, math (inner lines joined with "\n")
    bool ordered = false;
    QStringList items;  // list: the text after each marker
    bool closed = false; // math: false when the text ended inside the block

    static Block paragraph(QStringList lines);
    static Block heading(int level, QString text);
    static Block list(bool ordered, QStringList items);
    static Block quote(QString text);
    static Block math(QString text, bool closed);

    // Factories leave the other case's fields at their defaults, so this compares case and payload.
    bool operator==(const Block &) const = default;
};

struct Span
{
    QString text; // for math: the LaTeX source without its delimiters
    bool bold = false;
    bool italic = false;
    bool code = false;
    bool math = false;
    std::optional<QString> link = std::nullopt;

    bool operator==(const Span &) const = default;
};

QList<Block> blocks(const QString &text);
// The inline runs of one line, none empty.
QList<Span> spans(const QString &line);
// Whether a text needs the math renderer; a lone dollar (a price) is not math.
bool containsMath(const QString &text);

// --- Renderers ---

// The four HTML-special characters replaced ("&", "<", ">", "\""); the apostrophe is kept.
QString escape(const QString &text);
// HTML of one line's inline markup; math keeps its dollar delimiters for the page's renderer.
QString inlineHtml(const QString &line);
// HTML fragment of a whole text, one element per block, joined with "\n".
QString html(const QString &text);

enum class Intent { Emphasized = 1, StronglyEmphasized = 2, Code = 4 };
Q_DECLARE_FLAGS(Intents, Intent)

// One run of a styled line: presentation intents and a link only; font, size and colour
// belong to the view that shows it.
struct StyledRun
{
    QString text;
    Intents intents = {};
    std::optional<QUrl> link = std::nullopt;

    bool operator==(const StyledRun &) const = default;
};

// A styled line: non-empty runs, neighbours with equal attributes merged.
struct Styled
{
    QList<StyledRun> runs;

    QString string() const;
    void append(const StyledRun &run);
    void append(const Styled &other);
    bool operator==(const Styled &) const = default;
};

// Styled string of one line's inline markup; dollar signs stay literal.
Styled attributed(const QString &line);

} // namespace lumetra::RichText

Q_DECLARE_OPERATORS_FOR_FLAGS(lumetra::RichText::Intents)
