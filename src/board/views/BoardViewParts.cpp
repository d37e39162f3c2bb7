#include "board/views/BoardViewParts.h"

#include "editor/ScenarioBinding.h"
#include "model/L10n.h"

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

void typeMomentText(ScenarioBinding &binding, const MomentAddress &moment, const QString &key,
                    const QString &text)
{
    binding.applyTyping(u"moment:"_s + moment.id + u':' + key, [&](const Scenario &s) {
        return ScenarioEdits::setMomentField(s, moment, key, text);
    });
}

} // namespace lumetra
