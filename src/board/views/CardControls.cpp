/*
 * Helpers for the widgets on a card: reading fields, tinting, menus driven from the keyboard, and
 * a Tab order that follows the reading order. Qt puts a new widget at the end of its window's
 * focus chain, so a control built late has to be linked into place by hand. The chain functions do
 * that with pairwise setTabOrder calls, while a field's temporary editor is handled by an event
 * filter that walks the chain from the field itself. Both filters belong to the widget they serve
 * and go with it.
 */
#include "board/views/CardControls.h"

#include "editor/ScenarioBinding.h"
#include "model/L10n.h"
#include "style/GrowingTextEdit.h"
#include "style/LazyTextField.h"
#include "style/StudioStyle.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace lumetra {

QString stringOf(const JSONObject &fields, const QString &key)
{
    const JSONValue *value = fields.find(key);
    return value && value->string() ? *value->string() : QString();
}

QColor withAlpha(QColor color, qreal alpha)
{
    // Multiplies the alpha the colour already has: 0.5 scaled by 0.6 gives 0.3, not 0.6.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

void startOnChecked(QMenu *menu)
{
    // The first checked action wins; with none checked the menu is left as it is.
    for (QAction *action : menu->actions()) {
        if (action->isChecked()) {
            menu->setActiveAction(action);
            return;
        }
    }
}

void alwaysStartOnChecked(QMenu *menu)
{
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { startOnChecked(menu); });
}

void typeMomentText(ScenarioBinding &binding, const MomentAddress &moment, const QString &key,
                    const QString &text)
{
    // The first argument names both the moment and the field, as in "moment:m1:title", so typing
    // in another field or moment goes under another name.
    binding.applyTyping(u"moment:"_s + moment.id + u':' + key, [&](const Scenario &s) {
        return ScenarioEdits::setMomentField(s, moment, key, text);
    });
}

void chainTabStops(const QList<QWidget *> &stops)
{
    // Stops A, B, C are linked as A-B, then B-C. A skipped widget leaves `previous` alone, so its
    // neighbours are linked to each other.
    QList<QWidget *> lifted;
    QWidget *previous = nullptr;
    for (QWidget *widget : stops) {
        if (widget->focusPolicy() == Qt::NoFocus) {
            auto *field = qobject_cast<LazyTextField *>(widget);
            if (!field || !field->editing())
                continue;
            // Refuses the focus while its editor has it; set in place all the same.
            widget->setFocusPolicy(Qt::StrongFocus);
            lifted.append(widget);
        }
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    // Restored after the whole loop, because a widget takes part in two links, as the second and
    // then as the first, and setTabOrder ignores one with NoFocus.
    for (QWidget *widget : std::as_const(lifted))
        widget->setFocusPolicy(Qt::NoFocus);
}

QList<QWidget *> tabStopsIn(QWidget *root)
{
    QList<QWidget *> stops;
    if (root->focusPolicy() & Qt::TabFocus)
        stops.append(root);
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        // Tests the Tab bit alone: StrongFocus counts, ClickFocus does not. Hidden and disabled
        // widgets are kept too.
        if (widget->focusPolicy() & Qt::TabFocus)
            stops.append(widget);
    }
    return stops;
}

namespace {

class ReturnOpensMenu : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *button = qobject_cast<QToolButton *>(watched);
        // Enter on the keypad carries KeypadModifier, so that one is let through; with Shift, Ctrl
        // or another modifier the key goes on to the button.
        if (!button || !button->menu() || !button->isEnabled() ||
            (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        // Returns once the menu has closed, so nothing after it touches the button, which a chosen
        // action may have removed.
        button->showMenu();
        return true;
    }
};

} // namespace

void openOnReturn(QToolButton *button) { button->installEventFilter(new ReturnOpensMenu(button)); }

namespace {

// Moves the focus to the nearest usable Tab stop on either side of the field. The chain is a ring,
// so coming back to the field ends the search; false then leaves the key to the editor.
bool tabPast(LazyTextField *field, bool next)
{
    for (QWidget *w = next ? field->nextInFocusChain() : field->previousInFocusChain();
         w && w != field; w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (w == field->editor() || field->isAncestorOf(w) || w->window() != field->window())
            continue;
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

class EditorTabs : public QObject
{
public:
    explicit EditorTabs(LazyTextField *field)
        : QObject(field)
        , m_field(field)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The editor is asked for at each event, so a former one that still has this filter is
        // ignored.
        if (watched == m_field->editor() && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (plain && key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier))
                return tabPast(m_field, true);
            if (plain && key->key() == Qt::Key_Backtab)
                return tabPast(m_field, false);
        }
        return false;
    }

private:
    LazyTextField *m_field;
};

} // namespace

void joinEditor(LazyTextField *field)
{
    auto *tabs = new EditorTabs(field);
    // One filter serves each editor in turn; installing it again on the same editor does not make
    // it run twice.
    QObject::connect(field, &LazyTextField::editingChanged, tabs, [field, tabs](bool editing) {
        if (editing && field->editor()) {
            field->editor()->installEventFilter(tabs);
            field->editor()->setAccessibleName(field->accessibleName());
        }
    });
}

void takeFocusPlace(QWidget *placeholder, QWidget *built, QList<QWidget *> controls,
                    std::optional<Qt::FocusReason> focus)
{
    controls.removeIf(
        [](const QWidget *control) { return !(control->focusPolicy() & Qt::TabFocus); });
    // setTabOrder moves a single widget, hence one call per control.
    QWidget *previous = placeholder;
    for (QWidget *control : std::as_const(controls)) {
        // Without a placeholder the first control stays put and the others are linked after it.
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
    if (!focus)
        return;
    // Stays null when no control qualifies, and `built` itself is then given the focus.
    QWidget *target = nullptr;
    for (QWidget *control : std::as_const(controls)) {
        // isVisibleTo asks whether the control would show once `built` does, so this works before
        // `built` is on screen. Going backwards, the loop runs on and keeps the last match.
        if (control->isEnabled() && control->isVisibleTo(built)) {
            target = control;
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
    // Half a pixel in on each side keeps the 1-pixel line inside the widget: a width of 100 is
    // drawn from 0.5 to 99.5.
    shape.addRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(shape, StudioStyle::surface(widget));
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
}

} // namespace lumetra
