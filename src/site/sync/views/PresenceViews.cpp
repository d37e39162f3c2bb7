/*
 * Draws who else is working on a scenario: an outline with name tags over a card, a line beside a
 * field, a banner in the expanded editor and the share button with its discs. The widgets tied to
 * a session keep no list of their own: they ask the CollaborationSession again whenever
 * participantsChanged fires, and those that paint themselves ask once more while painting. They
 * hold the session weakly, so a destroyed session reads as nobody present. CollaborationStyle
 * supplies the colours and names.
 */
#include "site/sync/views/PresenceViews.h"

#include "model/L10n.h"
#include "site/sync/CollaborationSession.h"
#include "site/sync/views/CollaborationStyle.h"
#include "style/FA.h"
#include "style/StudioStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// Pixels by which a disc covers the one before it. Size hints and paint loops share this value, so
// the discs end where the hints say.
constexpr int avatarOverlap = 6;

// Half the disc's size: an avatar of 22 gets 11, one of 30 gets 15.
QFont avatarFont(int size)
{
    QFont font = StudioStyle::font(qreal(size) * 0.5, QFont::DemiBold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// Avatars side by side, each overlapping the previous one.
class AvatarRow : public QWidget
{
public:
    AvatarRow(int size, QWidget *parent)
        : QWidget(parent)
        , m_size(size)
    {
    }
    // updateGeometry() tells the layout that the width hint changed; update() alone would repaint
    // within the old width.
    void setPeople(QList<SiteParticipant> people)
    {
        m_people = std::move(people);
        updateGeometry();
        update();
    }
    QSize sizeHint() const override
    {
        // Each disc adds its size less the overlap, and the last one shows whole: three discs of
        // 22 take 3 × 16 + 6 = 54. Nobody is a case apart, since the formula would still leave 6.
        const qsizetype count = m_people.size();
        return {count == 0 ? 0 : int(count) * (m_size - avatarOverlap) + avatarOverlap, m_size};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        qreal x = 0;
        for (const SiteParticipant &person : std::as_const(m_people)) {
            ParticipantAvatar::paint(painter, person, {x, 0}, m_size);
            x += m_size - avatarOverlap;
        }
    }

private:
    int m_size;
    QList<SiteParticipant> m_people;
};

// The dot of FieldPresence. Its colour is a plain field, so whoever sets it has to call update()
// afterwards.
class Dot : public QWidget
{
public:
    using QWidget::QWidget;
    QColor color;
    QSize sizeHint() const override { return {7, 7}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace

ParticipantAvatar::ParticipantAvatar(const SiteParticipant &participant, int size, QWidget *parent)
    : QWidget(parent)
    , m_participant(participant)
    , m_size(size)
{
    setFixedSize(size, size);
}

void ParticipantAvatar::paint(QPainter &painter, const SiteParticipant &participant, QPointF origin,
                              int size)
{
    // The painter belongs to the caller, who may go on drawing with it: its pen, brush, font and
    // hints are given back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(origin, QSizeF(size, size));
    // A ring in the surface colour separates overlapping discs. The cast gives null when the
    // painter works on something other than a widget.
    painter.setPen(QPen(StudioStyle::surface(dynamic_cast<QWidget *>(painter.device())), 1.5));
    painter.setBrush(CollaborationStyle::color(participant.userId));
    // Inset by half the pen, so the stroke stays within the disc: at size 22 the ellipse spans
    // 0.75 to 21.25 and the ring reaches 0 and 22.
    painter.drawEllipse(disc.adjusted(0.75, 0.75, -0.75, -0.75));
    painter.setPen(Qt::white);
    painter.setFont(avatarFont(size));
    painter.drawText(disc, Qt::AlignCenter, CollaborationStyle::initial(participant.username));
    painter.restore();
}

void ParticipantAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, m_participant, {0, 0}, m_size);
}

PresenceOutline::PresenceOutline(CollaborationSession *session, const QString &item,
                                 qreal cornerRadius, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_item(item)
    , m_radius(cornerRadius)
{
    setObjectName(u"presenceOutline"_s);
    // The outline lies over the card, so clicks have to pass through to what is below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (session)
        connect(session, &CollaborationSession::participantsChanged, this,
                &PresenceOutline::refresh);
    // The signal reports later changes only; people already there are read now.
    refresh();
}

QList<SiteParticipant> PresenceOutline::others() const
{
    return m_session ? m_session->participantsOn(m_item) : QList<SiteParticipant>();
}

// Keeps the accessible name in step, empty when nobody is left, and asks for a repaint. The
// outline itself is worked out in paintEvent().
void PresenceOutline::refresh()
{
    const QList<SiteParticipant> now = others();
    setAccessibleName(now.isEmpty() ? QString()
                                    : L10n::tr(u"En cours de modification par "_s) +
                                          CollaborationStyle::names(now));
    update();
}

void PresenceOutline::paintEvent(QPaintEvent *)
{
    const QList<SiteParticipant> now = others();
    if (now.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(CollaborationStyle::color(now), 2));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the 2-wide pen so that the widget's edge does not cut the stroke; the radius
    // shrinks by the same 1 to stay concentric.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), m_radius - 1, m_radius - 1);

    // The tags sit inside the top trailing corner: a card clips what lies beyond its edge.
    const QFont font = StudioStyle::font(11, QFont::DemiBold);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // Tags are placed from the right. In a width of 300, a name 40 wide gives a tag from 234 to
    // 288, and the next one ends at 230.
    qreal right = width() - 12;
    const QList<SiteParticipant> people = distinctUsers(now);
    // Walked backwards because the first tag placed is the rightmost: the names then read in list
    // order from left to right.
    for (auto person = people.crbegin(); person != people.crend(); ++person) {
        // A longer name is cut with an ellipsis, which keeps one tag within 174.
        const QString name = metrics.elidedText(person->username, Qt::ElideRight, 160);
        const qreal tagWidth = metrics.horizontalAdvance(name) + 14;
        const QRectF tag(right - tagWidth, 6, tagWidth, metrics.height() + 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(CollaborationStyle::color(person->userId));
        painter.drawRoundedRect(tag, tag.height() / 2, tag.height() / 2);
        painter.setPen(Qt::white);
        painter.drawText(tag, Qt::AlignCenter, name);
        right = tag.left() - 4;
    }
}

FieldPresence::FieldPresence(CollaborationSession *session, const QString &field, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_field(field)
{
    setObjectName(u"fieldPresence"_s);
    if (session)
        connect(session, &CollaborationSession::participantsChanged, this, &FieldPresence::refresh);
    refresh();
}

// The label exists only once a co-editor has appeared; until then the text is empty.
QString FieldPresence::text() const { return m_label ? m_label->text() : QString(); }

void FieldPresence::refresh()
{
    const QList<SiteParticipant> others =
        m_session ? m_session->participantsEditing(m_field) : QList<SiteParticipant>();
    if (others.isEmpty()) {
        // Emptied as well as hidden, since text() reads the label whatever its visibility.
        if (m_label)
            m_label->clear();
        setVisible(false);
        return;
    }
    // A board has many fields and few co-editors: the row is made the first time it shows.
    if (!m_label) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        // The class holds it as a plain QWidget because Dot is local to this file; hence the cast
        // below.
        m_dot = new Dot(this);
        m_dot->setFixedSize(7, 7);
        row->addWidget(m_dot, 0, Qt::AlignVCenter);
        m_label = new QLabel(this);
        m_label->setTextFormat(Qt::PlainText);
        m_label->setFont(StudioStyle::font(TextStyle::Caption));
        row->addWidget(m_label);
    }
    const QColor color = CollaborationStyle::color(others);
    static_cast<Dot *>(m_dot)->color = color;
    m_dot->update();
    m_label->setText(CollaborationStyle::names(others) + L10n::tr(u" écrit…"_s));
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, color);
    m_label->setPalette(palette);
    setAccessibleName(m_label->text());
    setVisible(true);
}

CollaborationFieldBanner::CollaborationFieldBanner(CollaborationSession *session,
                                                   const QString &field, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_field(field)
{
    setObjectName(u"collaborationFieldBanner"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    // Unlike in FieldPresence, the row is made at once, so text() and refresh() use the label
    // without testing it.
    m_avatars = new AvatarRow(CollaborationToolbarButton::avatarSize, this);
    row->addWidget(m_avatars, 0, Qt::AlignTop);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setFont(StudioStyle::font(TextStyle::Callout));
    row->addWidget(m_label, 1);
    if (session)
        connect(session, &CollaborationSession::participantsChanged, this,
                &CollaborationFieldBanner::refresh);
    refresh();
}

QString CollaborationFieldBanner::text() const { return m_label->text(); }

void CollaborationFieldBanner::refresh()
{
    const QList<SiteParticipant> others =
        m_session ? m_session->participantsEditing(m_field) : QList<SiteParticipant>();
    if (others.isEmpty()) {
        m_label->clear();
        setVisible(false);
        return;
    }
    // Counted after distinctUsers(), so that one teacher listed twice still gets the singular
    // sentence.
    const QList<SiteParticipant> distinct = distinctUsers(others);
    static_cast<AvatarRow *>(m_avatars)->setPeople(distinct);
    const QString names = CollaborationStyle::names(others);
    m_label->setText(
        distinct.size() < 2
            ? L10n::fmt(u"%@ modifie aussi ce texte. Les modifications de chacun sont fusionnées ; "
                        u"sur une même phrase, la dernière enregistrée l’emporte."_s,
                        names)
            : L10n::fmt(u"%@ modifient aussi ce texte. Les modifications de chacun sont "
                        u"fusionnées ; sur une même phrase, la dernière enregistrée l’emporte."_s,
                        names));
    setVisible(true);
    // The tint follows the first participant and can change while the size stays the same.
    update();
}

void CollaborationFieldBanner::paintEvent(QPaintEvent *)
{
    const QList<SiteParticipant> others =
        m_session ? m_session->participantsEditing(m_field) : QList<SiteParticipant>();
    if (others.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = CollaborationStyle::color(others);
    // A faint tint of the co-editors' colour, 12 % opaque, on which the text stays readable.
    fill.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

CollaborationToolbarButton::CollaborationToolbarButton(CollaborationSession &session,
                                                       QWidget *parent)
    : QToolButton(parent)
    , m_session(&session)
{
    setObjectName(u"collaborationButton"_s);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setText(L10n::tr(u"Partager"_s));
    connect(&session, &CollaborationSession::participantsChanged, this,
            &CollaborationToolbarButton::refresh);
    // Sharing can change while nobody is present, and the icon depends on it.
    connect(&session, &CollaborationSession::sharedChanged, this,
            &CollaborationToolbarButton::refresh);
    refresh();
}

// From 0 to 3, where 0 also covers a destroyed session. sizeHint() and paintEvent() take 0 as the
// sign to fall back on the ordinary button.
int CollaborationToolbarButton::shownAvatars() const
{
    return m_session ? int(std::min<qsizetype>(m_session->people().size(), shownPeople)) : 0;
}

QString CollaborationToolbarButton::countText() const
{
    const qsizetype people = m_session ? m_session->people().size() : 0;
    return people > shownPeople ? u"+"_s + QString::number(people - shownPeople) : QString();
}

void CollaborationToolbarButton::refresh()
{
    if (!m_session)
        return;
    setToolTip(CollaborationStyle::plainToolTip(CollaborationStyle::toolbarHelp(*m_session)));
    const QList<SiteParticipant> people = m_session->people();
    if (people.isEmpty()) {
        setAccessibleName(L10n::tr(u"Partager"_s));
        // Set only when nobody is present, because paintEvent() leaves the icon out once avatars
        // show.
        setIcon(FA::icon(m_session->shared() ? u"collaborate"_s : u"person.badge.plus"_s));
    } else {
        setAccessibleName(L10n::tr(u"Partager. Présents : "_s) + CollaborationStyle::names(people));
    }
    // Going from the label to avatars changes the width, so the layout has to measure again.
    updateGeometry();
    update();
}

QSize CollaborationToolbarButton::sizeHint() const
{
    const int avatars = shownAvatars();
    if (avatars == 0)
        return QToolButton::sizeHint();
    // The discs plus a margin of 6 on each side: three take 3 × 16 + 6 + 12 = 66. A count adds a
    // gap of 9 and its own width.
    int width = avatars * (avatarSize - avatarOverlap) + avatarOverlap + 12;
    if (const QString count = countText(); !count.isEmpty())
        width += 9 + QFontMetrics(StudioStyle::font(11, QFont::DemiBold)).horizontalAdvance(count);
    return {width, std::max(QToolButton::sizeHint().height(), avatarSize + 6)};
}

void CollaborationToolbarButton::paintEvent(QPaintEvent *event)
{
    if (shownAvatars() == 0) {
        QToolButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Only the panel comes from the style, with its hover and pressed looks; text and icon give
    // way to the avatars.
    option.text.clear();
    option.icon = QIcon();
    style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
    // A destroyed session has already given zero avatars above, so the pointer is not null here.
    const QList<SiteParticipant> people = m_session->people();
    qreal x = 6;
    const qreal y = (height() - avatarSize) / 2.0;
    for (qsizetype i = 0; i < shownPeople && i < people.size(); ++i) {
        ParticipantAvatar::paint(painter, people.at(i), {x, y}, avatarSize);
        x += avatarSize - avatarOverlap;
    }
    if (const QString count = countText(); !count.isEmpty()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.setFont(StudioStyle::font(11, QFont::DemiBold));
        // x is one step past the start of the last disc, 6 short of its right edge. With three
        // discs x is 54, the last disc ends at 60 and the count begins at 69, after the gap that
        // sizeHint() reserved.
        painter.drawText(QRectF(x + avatarOverlap + 9, 0, width() - x, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, count);
    }
}

} // namespace lumetra
