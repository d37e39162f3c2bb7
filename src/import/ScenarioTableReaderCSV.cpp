/*
 * Splits delimited text into records of fields with the quoting undone. The constructor picks the
 * delimiter from the first record. Each next() then resumes at the stored position, builds one
 * record and leaves its width and cells behind for the following call. csv() drains such a reader
 * into a list, so both entry points share one grammar and the same errors. Position and count move
 * only once a record is complete, so a call after an exception meets the same record again.
 */
#include "import/ScenarioTableReader.h"
#include "model/L10n.h"
#include "model/ScenarioError.h"

using namespace Qt::StringLiterals;

namespace lumetra::ScenarioTableReader {

namespace {

QChar sniffDelimiter(QStringView text)
{
    qsizetype commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (QChar c : text) {
        // A doubled quote toggles twice and leaves the state as it was, so delimiters and line
        // breaks inside quotes are passed over: `a;"b,c";d` counts two semicolons and no comma.
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == u'\n' || c == u'\r')
                break;
            if (c == u',')
                ++commas;
            else if (c == u';')
                ++semicolons;
            else if (c == u'\t')
                ++tabs;
        }
    }
    // Strict comparisons settle ties in the order comma, semicolon, TAB; a text with no delimiter
    // at all gets the comma.
    QChar choice = u',';
    qsizetype best = commas;
    if (semicolons > best) {
        choice = u';';
        best = semicolons;
    }
    if (tabs > best)
        choice = u'\t';
    return choice;
}

} // namespace

CSVRecords::CSVRecords(QStringView text)
    : m_text(text)
    , m_delimiter(sniffDelimiter(text))
{
}

bool CSVRecords::next(QStringList &record)
{
    const QChar *data = m_text.data();
    const qsizetype n = m_text.size();
    qsizetype i = m_position;
    if (i >= n)
        return false;

    // A new list each time: the caller may have moved the last one away.
    record = QStringList();
    record.reserve(m_width);
    QString field;
    bool closed = false;
    const QStringList *previous = m_count > 0 ? &m_previous : nullptr;
    auto endField = [&] {
        record.append(std::move(field));
        field = QString();
        closed = false;
    };
    auto endRecord = [&] {
        endField();
        m_width = record.size();
        m_previous = record;
        ++m_count;
        m_position = i;
    };
    // Most fields are one run of characters: allocate them at their size in one go.
    auto appendRun = [&](qsizetype start, qsizetype end) {
        if (field.isEmpty()) {
            const QStringView run(data + start, end - start);
            // The field in progress is not yet in the record, so the record's size is its column.
            const qsizetype column = record.size();
            if (previous && column < previous->size() && previous->at(column) == run)
                field = previous->at(column);
            else
                field = run.toString();
        } else
            field.append(QStringView(data + start, end - start));
    };
    auto badQuote = [&] {
        return ScenarioError::invalid(
            L10n::fmt(u"Guillemets invalides dans le CSV, ligne %lld."_s, qint64(m_count + 1)));
    };

    while (i < n) {
        const QChar c = data[i];
        if (c == u'"') {
            if (!field.isEmpty() || closed)
                throw badQuote();
            // Inside quotes: copy runs up to the next quote, a doubled quote stands for one.
            ++i;
            for (;;) {
                const qsizetype start = i;
                while (i < n && data[i] != u'"')
                    ++i;
                if (i > start)
                    appendRun(start, i);
                if (i >= n)
                    throw ScenarioError::invalid(
                        L10n::tr(u"Le CSV contient un champ entre guillemets non terminé."_s));
                // `"a""b"` arrives as the run a, a single quote, then the run b, which appendRun
                // adds to the field already begun.
                if (i + 1 < n && data[i + 1] == u'"') {
                    field.append(u'"');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            // Tells a quoted empty field from no field, so a last line holding just `""` still
            // makes a record.
            closed = true;
        } else if (c == m_delimiter) {
            endField();
            ++i;
        } else if (c == u'\n' || c == u'\r') {
            ++i;
            if (c == u'\r' && i < n && data[i] == u'\n')
                ++i;
            endRecord();
            return true;
        } else if (closed) {
            if (c != u' ')
                throw ScenarioError::invalid(
                    L10n::tr(u"Caractère inattendu après les guillemets du CSV."_s));
            ++i;
        } else {
            const qsizetype start = i;
            while (i < n) {
                const QChar d = data[i];
                if (d == m_delimiter || d == u'"' || d == u'\n' || d == u'\r')
                    break;
                ++i;
            }
            appendRun(start, i);
        }
    }
    // The last record may lack a line break. After `a,` the field is empty but the record is not,
    // and endRecord adds the empty second field.
    if (!field.isEmpty() || !record.isEmpty() || closed) {
        endRecord();
        return true;
    }
    m_position = n;
    return false;
}

Rows csv(QStringView text)
{
    Rows records;
    CSVRecords reader(text);
    QStringList record;
    while (reader.next(record))
        records.append(std::move(record));
    return records;
}

} // namespace lumetra::ScenarioTableReader
