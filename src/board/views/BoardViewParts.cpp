#include "board/views/BoardViewParts.h"

#include "app/ScenarioBinding.h"

#include <QLineEdit>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace lumetra {

QString stringOf(const JSONObject &fields, const QString &key)
{
    const JSONValue *value = fields.find(key);
    return value && value->string() ? *value->string() : QString();
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QString minutesText(double minutes)
{
    return QLocale().toString(minutes, 'f', QLocale::FloatingPointShortest);
}

void bindDurationField(QLineEdit *field, ScenarioBinding &binding,
                       std::function<ActivityRef()> activity,
                       std::function<std::optional<double>()> stored)
{
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [&binding, activity = std::move(activity)](const QString &text) {
                         bool ok = false;
                         const double minutes = QLocale().toDouble(text, &ok);
                         if (!ok)
                             return;
                         const ActivityRef at = activity();
                         binding.applyTyping(u"activity:"_s + at.id + u":duration"_s,
                                             [&](const Scenario &s) {
                                                 return BoardEdits::setDuration(s, at, minutes);
                                             });
                     });
    QObject::connect(field, &QLineEdit::editingFinished, field,
                     [field, &binding, stored = std::move(stored)] {
                         binding.endTypingBurst();
                         if (const std::optional<double> minutes = stored())
                             field->setText(minutesText(*minutes));
                     });
}

} // namespace lumetra
