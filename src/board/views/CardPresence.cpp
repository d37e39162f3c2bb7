/*
 * Finds the presence provider for a card and keeps its outline over that card. The provider is
 * stored as a property on an ancestor, and the search climbs from the card through its parents. It
 * waits until the card is shown, so a card may be attached before it has its place under the
 * provider.
 */
#include "board/views/CardPresence.h"

#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace lumetra {

namespace {

constexpr char propertyName[] = "lumetraCardPresence";

// Watches its card: makes the outline on the first show under a provider, then keeps it over
// the card.
class OutlineKeeper : public QObject
{
public:
    OutlineKeeper(QWidget *card, const QString &item, qreal cornerRadius)
        : QObject(card)
        , m_card(card)
        , m_item(item)
        , m_radius(cornerRadius)
    {
        card->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_card)
            return false;
        if (event->type() == QEvent::Show && !m_made) {
            if (CardPresence *presence = CardPresence::find(m_card)) {
                // Set before the call, so a provider that answers null is not asked again. A show
                // without a provider leaves it unset, and the next show tries again.
                m_made = true;
                m_outline = presence->createOutline(m_item, m_radius, m_card);
                if (m_outline) {
                    m_outline->setAttribute(Qt::WA_TransparentForMouseEvents);
                    place();
                    m_outline->show();
                }
            }
        } else if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded) {
            // A child added later would lie on top, so the outline is raised again.
            place();
        }
        return false;
    }

private:
    void place()
    {
        if (!m_outline)
            return;
        m_outline->setGeometry(m_card->rect());
        m_outline->raise();
    }

    QWidget *m_card;
    QString m_item;
    qreal m_radius;
    bool m_made = false;
    QPointer<QWidget> m_outline;
};

} // namespace

void CardPresence::install(QWidget *ancestor, CardPresence *presence)
{
    ancestor->setProperty(propertyName, QVariant::fromValue(QPointer<QObject>(presence)));
}

CardPresence *CardPresence::find(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(propertyName);
        // The property outlives its provider: the QPointer inside is then null, and the search
        // goes on to the next ancestor.
        if (value.isValid())
            if (auto *presence =
                    qobject_cast<CardPresence *>(value.value<QPointer<QObject>>().data()))
                return presence;
    }
    return nullptr;
}

void CardPresence::attach(QWidget *card, const QString &item, qreal cornerRadius)
{
    // The card owns the keeper.
    if (!item.isEmpty())
        new OutlineKeeper(card, item, cornerRadius);
}

} // namespace lumetra
