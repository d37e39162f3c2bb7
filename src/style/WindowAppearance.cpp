#include "style/WindowAppearance.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QStyle>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace lumetra::WindowAppearance {

namespace {

constexpr int roles = int(QPalette::NColorRoles);
constexpr QPalette::ResolveMask bit(int group, int role)
{
    return QPalette::ResolveMask(1) << (role + roles * group);
}

// Every colour set, so that nothing falls back to the application palette.
QPalette whole(QPalette palette)
{
    palette.setResolveMask(bit(QPalette::NColorGroups, 0) - 1);
    return palette;
}

// The forced palette with the colours the widget set itself (a tint) kept. Not
// QPalette::resolve: it gives back a palette with nothing set when the widget set nothing.
QPalette over(const QPalette &own, const QPalette &forced)
{
    QPalette result = whole(forced);
    for (int group = 0; group < int(QPalette::NColorGroups); ++group) {
        for (int role = 0; role < roles; ++role) {
            if (own.resolveMask() & bit(group, role)) {
                const auto g = QPalette::ColorGroup(group);
                const auto r = QPalette::ColorRole(role);
                result.setBrush(g, r, own.brush(g, r));
            }
        }
    }
    return result;
}

// Watches the whole application once a window has an appearance of its own.
class Enforcer : public QObject
{
public:
    static Enforcer &instance()
    {
        static auto *enforcer = [] {
            auto *e = new Enforcer(qApp);
            qApp->installEventFilter(e);
            return e;
        }();
        return *enforcer;
    }

    void add(QWidget *window, Appearance appearance)
    {
        m_roots.insert(window, StudioStyle::palette(appearance));
        connect(window, &QObject::destroyed, this,
                [this, window] { m_roots.remove(static_cast<QWidget *>(window)); });
        window->setPalette(StudioStyle::palette(appearance));
    }

    const QPalette *forcedFor(const QWidget *widget) const
    {
        for (const QWidget *w = widget; w; w = w->parentWidget()) {
            const auto it = m_roots.constFind(const_cast<QWidget *>(w));
            if (it != m_roots.cend())
                return &it.value();
        }
        return nullptr;
    }

    QPointer<QWidget> m_painting;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // A new or changed style sheet polishes the widget again from the palette it had before.
        if (type != QEvent::Polish && type != QEvent::Show && type != QEvent::ParentChange &&
            type != QEvent::StyleChange && type != QEvent::Paint && type != QEvent::ChildPolished)
            return false;
        // Polishing a widget under a style sheet sets its palette anew: it is taken again after.
        if (type == QEvent::ChildPolished) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType()) {
                auto *polished = static_cast<QWidget *>(child);
                if (const QPalette *forced = forcedFor(polished))
                    adopt(polished, *forced);
            }
            return false;
        }
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (type == QEvent::Paint) {
            m_painting = widget;
            return false;
        }
        if ((type == QEvent::Show && !widget->isWindow()) ||
            (type == QEvent::StyleChange && !widget->testAttribute(Qt::WA_WState_Polished)))
            return false;
        const QPalette *forced = forcedFor(widget);
        if (!forced)
            return false;
        adopt(widget, *forced);
        // What was built elsewhere may have been polished (asked for a size hint) before it came.
        if (type == QEvent::ParentChange) {
            for (QWidget *child : widget->findChildren<QWidget *>())
                adopt(child, *forced);
        }
        return false;
    }

private:
    void adopt(QWidget *widget, const QPalette &forced)
    {
        if (m_roots.contains(widget))
            return;
        // A tooltip comes with the tooltip palette of the application in full.
        const auto wanted = [&] {
            return widget->windowType() == Qt::ToolTip ? whole(forced)
                                                       : over(widget->palette(), forced);
        };
        if (widget->testAttribute(Qt::WA_WState_Polished) &&
            widget->testAttribute(Qt::WA_StyleSheet)) {
            // The sheet's colours lie over the palette, set as the widget's own: take them off,
            // set the palette under them and lay them again.
            QStyle *style = widget->style();
            style->unpolish(widget);
            if (const QPalette under = wanted(); widget->palette() != under)
                widget->setPalette(under);
            style->polish(widget);
        } else if (const QPalette under = wanted(); widget->palette() != under) {
            widget->setPalette(under);
        }
    }

    using QObject::QObject;
    QHash<QWidget *, QPalette> m_roots;
};

Enforcer *enforcerIfAny = nullptr;

class Follower : public QObject
{
public:
    Follower(QWidget *widget, std::function<void()> apply)
        : QObject(widget)
        , m_apply(std::move(apply))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange && !m_applying) {
            m_applying = true;
            m_apply();
            m_applying = false;
        }
        return false;
    }

private:
    std::function<void()> m_apply;
    bool m_applying = false;
};

} // namespace

void force(QWidget *window, Appearance appearance)
{
    enforcerIfAny = &Enforcer::instance();
    enforcerIfAny->add(window, appearance);
}

const QPalette *forcedPalette(const QWidget *widget)
{
    return enforcerIfAny ? enforcerIfAny->forcedFor(widget) : nullptr;
}

QPalette painting()
{
    if (enforcerIfAny && enforcerIfAny->m_painting)
        return StudioStyle::paletteOf(enforcerIfAny->m_painting);
    return QGuiApplication::palette();
}

QString withColours(QString sheet, const QPalette &palette)
{
    static const std::pair<QString, QPalette::ColorRole> names[] = {
        {u"palette(window)"_s, QPalette::Window},
        {u"palette(base)"_s, QPalette::Base},
        {u"palette(mid)"_s, QPalette::Mid},
        {u"palette(midlight)"_s, QPalette::Midlight},
        {u"palette(dark)"_s, QPalette::Dark},
        {u"palette(button-text)"_s, QPalette::ButtonText},
        {u"palette(button)"_s, QPalette::Button},
        {u"palette(highlighted-text)"_s, QPalette::HighlightedText},
        {u"palette(highlight)"_s, QPalette::Highlight},
        {u"palette(text)"_s, QPalette::Text},
        {u"palette(window-text)"_s, QPalette::WindowText},
    };
    for (const auto &[name, role] : names)
        sheet.replace(name, StudioStyle::css(palette.color(role)));
    return sheet;
}

void follow(QWidget *widget, std::function<void()> apply)
{
    apply();
    new Follower(widget, std::move(apply));
}

void tint(QWidget *widget, QPalette::ColorRole role, QColor (*token)(const QWidget *))
{
    follow(widget, [widget, role, token] {
        QPalette palette = widget->palette();
        palette.setColor(role, token(widget));
        widget->setPalette(palette);
    });
}

} // namespace lumetra::WindowAppearance
