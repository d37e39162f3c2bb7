/*
 * Keeps the formatting commands in one static table and answers from it for names, titles, icons
 * and shortcuts. Lookups by action index the table directly, while fromRawValue() and matching()
 * scan it and return the first row that fits. A shortcut changed in the table therefore changes
 * both its label and the key press that triggers it.
 */
#include "richtext/MarkdownAction.h"

#include "model/L10n.h"

#include <QKeyEvent>

using namespace Qt::StringLiterals;

namespace lumetra::MarkdownActions {

namespace {

struct Row
{
    MarkdownAction action;
    QString raw;
    // Untranslated; title() passes it to L10n::tr on each call, so the static table does not fix a
    // language.
    QString title;
    char16_t key;
    bool shift;
    QString symbol;
};

const QList<Row> &rows()
{
    // Rows must stand in the order of the enumerators, because row() uses the enum value as an
    // index: link is 6 and must be the seventh row. An enumerator without a row would index past
    // the end.
    static const QList<Row> table{
        {MarkdownAction::bold, u"bold"_s, u"Gras"_s, u'b', false, u"bold"_s},
        {MarkdownAction::italic, u"italic"_s, u"Italique"_s, u'i', false, u"italic"_s},
        {MarkdownAction::heading, u"heading"_s, u"Titre"_s, u'h', true, u"heading"_s},
        {MarkdownAction::list, u"list"_s, u"Liste à puces"_s, u'l', true, u"bullets"_s},
        {MarkdownAction::orderedList, u"orderedList"_s, u"Liste numérotée"_s, u'7', true,
         u"numbers"_s},
        {MarkdownAction::quote, u"quote"_s, u"Citation"_s, u'q', true, u"quote"_s},
        {MarkdownAction::link, u"link"_s, u"Lien"_s, u'k', false, u"link"_s},
        {MarkdownAction::math, u"math"_s, u"Formule mathématique"_s, u'm', true, u"sum"_s},
    };
    return table;
}

const Row &row(MarkdownAction action) { return rows()[int(action)]; }

} // namespace

const QList<MarkdownAction> &allCases()
{
    static const QList<MarkdownAction> all = [] {
        QList<MarkdownAction> list;
        for (const Row &r : rows())
            list.append(r.action);
        return list;
    }();
    return all;
}

QString rawValue(MarkdownAction action) { return row(action).raw; }

std::optional<MarkdownAction> fromRawValue(const QString &raw)
{
    for (const Row &r : rows())
        if (r.raw == raw)
            return r.action;
    return std::nullopt;
}

QString title(MarkdownAction action) { return L10n::tr(row(action).title); }

QString shortcutKey(MarkdownAction action) { return QString(QChar(row(action).key)); }

bool needsShift(MarkdownAction action) { return row(action).shift; }

QString shortcutLabel(MarkdownAction action)
{
    return (needsShift(action) ? u"Ctrl+Shift+"_s : u"Ctrl+"_s) + shortcutKey(action).toUpper();
}

QString symbol(MarkdownAction action) { return row(action).symbol; }

std::optional<MarkdownAction> matching(Qt::KeyboardModifiers modifiers, int key,
                                       quint32 nativeScanCode)
{
    if (!(modifiers & Qt::ControlModifier) || (modifiers & (Qt::AltModifier | Qt::MetaModifier)))
        return std::nullopt;
    const bool shift = modifiers & Qt::ShiftModifier;
    // Qt reports letters by their upper-case key whatever Shift does.
    const QChar typed = key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde
                            ? QChar(char16_t(key)).toLower()
                            : QChar();
    // A key outside the printable ASCII range leaves `typed` null, which equals no row's
    // character. Key_B is 0x42, so it becomes 'B' and then 'b'.
    for (const Row &r : rows()) {
        // Shift must agree both ways: Ctrl+Shift+B finds nothing, since bold is listed without
        // Shift.
        if (r.shift != shift)
            continue;
        // With Shift down the 7 key may report another character, such as & on a US layout, so its
        // position counts as well. The default scan code 0 leaves just the character test.
        const bool hit = r.action == MarkdownAction::orderedList
                             ? typed == u'7' || nativeScanCode == sevenKeyScanCode
                             : typed == QChar(r.key);
        if (hit)
            return r.action;
    }
    return std::nullopt;
}

std::optional<MarkdownAction> matching(const QKeyEvent &event)
{
    return matching(event.modifiers(), event.key(), event.nativeScanCode());
}

} // namespace lumetra::MarkdownActions
