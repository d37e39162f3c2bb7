/*
 * Helpers shared by the board's views: reading and formatting values, typing into a moment's
 * field, and standing in for widgets built late. For the latter, a new widget's controls are
 * collected from the focus chain, then moved to just after its placeholder, which must still be in
 * the chain.
 */
#include "board/views/BoardViewParts.h"

#include "editor/ScenarioBinding.h"
#include "model/L10n.h"
#include "style/StudioStyle.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace lumetra {

QString stringOf(const JSONObject &fields, const QString &key)
{
    // A missing key and a value that is not a string both read as empty.
    const JSONValue *value = fields.find(key);
    return value && value->string() ? *value->string() : QString();
}

QColor withAlpha(QColor color, qreal alpha)
{
    // Scales the colour's own alpha: 0.5 with a factor of 0.6 gives 0.3.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QString minutesText(double minutes)
{
    // The shortest exact form without exponent: 45 stays "45" and 7.5 keeps one decimal.
    return L10n::locale().toString(minutes, 'f', QLocale::FloatingPointShortest);
}

void typeMomentText(ScenarioBinding &binding, const MomentAddress &moment, const QString &key,
                    const QString &text)
{
    binding.applyTyping(u"moment:"_s + moment.id + u':' + key, [&](const Scenario &s) {
        return ScenarioEdits::setMomentField(s, moment, key, text);
    });
}

QList<QWidget *> controlsAfter(QWidget *built)
{
    QList<QWidget *> controls;
    // The chain is circular, so the walk ends on returning to `built` or at the first widget
    // outside it.
    for (QWidget *next = built->nextInFocusChain(); next != built && built->isAncestorOf(next);
         next = next->nextInFocusChain())
        controls.append(next);
    return controls;
}

void takeFocusPlace(QWidget *placeholder, QWidget *built, QList<QWidget *> controls,
                    std::optional<Qt::FocusReason> focus)
{
    controls.removeIf(
        [](const QWidget *control) { return !(control->focusPolicy() & Qt::TabFocus); });
    // setTabOrder moves a single widget, hence one call per control.
    QWidget *previous = placeholder;
    // Each control is placed after the one before: for A and B the chain becomes placeholder, A,
    // B.
    for (QWidget *control : std::as_const(controls)) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    }
    if (!focus)
        return;
    QWidget *target = nullptr;
    for (QWidget *control : std::as_const(controls)) {
        if (control->isEnabled() && control->isVisibleTo(built)) {
            target = control;
            // Backtab runs on to the last usable control, other reasons stop at the first. With A,
            // B and a disabled C, Tab lands on A and Backtab on B.
            if (*focus != Qt::BacktabFocusReason)
                break;
        }
    }
    (target ? target : built)->setFocus(*focus);
}

void paintPlaceholder(QWidget *widget, QColor border, qreal radius)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    border = withAlpha(border, 0.6);
    QPainterPath shape;
    // The half-unit inset keeps the 1-wide stroke inside the widget: at width 100 the path runs
    // from 0.5 to 99.5.
    shape.addRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(shape, StudioStyle::surface());
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
}

} // namespace lumetra
