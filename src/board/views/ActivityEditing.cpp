/*
 * Turns what is done in an activity's controls into scenario edits aimed at the activity in the
 * current key. Each write takes its address from the key and moment, then goes to the binding as a
 * single edit or as part of a typing burst. The duration field types through the second path, and
 * leaving it ends the burst and shows the key's value again.
 */
#include "board/views/ActivityEditing.h"

#include "board/views/CardControls.h"
#include "editor/BoardFigures.h"
#include "editor/ScenarioBinding.h"
#include "model/L10n.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumetra {

ActivityAddress ActivityEditing::ref() const
{
    // Before the first key the address has index 0 and an empty id.
    if (!m_key)
        return {m_moment, 0, QString()};
    return {m_moment, m_key->index, m_key->value.id()};
}

void ActivityEditing::apply(const Edit &edit)
{
    const ActivityAddress at = ref();
    m_binding.apply([&](const Scenario &s) { return edit(s, at); });
}

void ActivityEditing::type(const QString &field, const Edit &edit)
{
    const ActivityAddress at = ref();
    // The field name is part of the burst's name, so id "a1" with ":duration" gives
    // "activity:a1:duration", distinct from the title of the same activity.
    m_binding.applyTyping(u"activity:"_s + at.id + field,
                          [&](const Scenario &s) { return edit(s, at); });
}

void ActivityEditing::bindDuration(QLineEdit *field)
{
    // textEdited is emitted for user input and not for setText, so restoring the text below writes
    // nothing back. The lambdas hold this object, which must outlive the field's signals.
    QObject::connect(field, &QLineEdit::textEdited, field, [this](const QString &text) {
        bool ok = false;
        // The interface language's decimal comma, or a point as anybody types it.
        double minutes = L10n::locale().toDouble(text, &ok);
        // Under a French locale "7,5" is read by the first attempt and "7.5" by this one.
        if (!ok)
            minutes = QLocale::c().toDouble(text, &ok);
        if (!ok)
            return;
        type(u":duration"_s, [minutes](const Scenario &s, const ActivityAddress &ref) {
            return ScenarioEdits::setDuration(s, ref, minutes);
        });
    });
    QObject::connect(field, &QLineEdit::editingFinished, field, [this, field] {
        m_binding.endTypingBurst();
        if (m_key)
            field->setText(formatMinutes(m_key->value.duration()));
    });
}

int ActivityEditing::durationWidth(const QLineEdit *field, int least)
{
    const QFontMetrics metrics(field->font());
    const QMargins margins = field->textMargins();
    // A line edit keeps 2 points on each side of its text and room for the caret.
    const auto need = [&](const QString &text) {
        return metrics.horizontalAdvance(text) + margins.left() + margins.right() + 2 * 2 + 2;
    };
    // The value half a minute below the maximum is measured too, since its fraction can make it
    // the wider text.
    const int widest = std::max(need(formatMinutes(Activity::maxDuration)),
                                need(formatMinutes(Activity::maxDuration - 0.5)));
    // The inner max keeps the bounds in order, as std::clamp is undefined otherwise: least 60 with
    // widest 48 gives 60.
    return std::clamp(need(field->text()), least, std::max(least, widest));
}

BoardDrag ActivityEditing::activityDrag() const
{
    return {m_moment.id, m_key ? m_key->value.id() : QString()};
}

QList<QPair<DropSlot, QWidget *>> ActivityEditing::activityZones(QWidget *frame) const
{
    const QString id = m_key ? m_key->value.id() : QString();
    return {{DropSlot{m_moment.id, BoardDropTarget::forActivity(id), false}, frame}};
}

} // namespace lumetra
