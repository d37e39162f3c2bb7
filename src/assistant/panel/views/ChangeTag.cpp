/*
 * Maps each kind of change to a colour, a symbol name and a translated word, and draws the two
 * widgets built on that table: a capsule label and a tinted frame around other content. Both
 * widgets keep the kind and look its colour up again when they paint, so they stay in step with
 * the change list. changeHighlight() decides whether content gets the frame at all.
 */
#include "assistant/panel/views/ChangeTag.h"

#include "model/L10n.h"
#include "style/StudioStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

QColor ChangeKinds::color(ProposalDiff::Kind kind)
{
    switch (kind) {
    case ProposalDiff::Kind::added:
        return QColor(0x34, 0xc7, 0x59);
    case ProposalDiff::Kind::removed:
        return QColor(0xff, 0x3b, 0x30);
    case ProposalDiff::Kind::modified:
        break;
    }
    // The modified case and a value outside the enumerators both end here, so each path returns a
    // colour.
    return QColor(0xff, 0x95, 0x00);
}

QString ChangeKinds::symbol(ProposalDiff::Kind kind)
{
    switch (kind) {
    case ProposalDiff::Kind::added:
        return u"plus.circle.fill"_s;
    case ProposalDiff::Kind::removed:
        return u"minus.circle.fill"_s;
    case ProposalDiff::Kind::modified:
        break;
    }
    return u"pencil.circle.fill"_s;
}

QString ChangeKinds::tagText(ProposalDiff::Kind kind)
{
    switch (kind) {
    case ProposalDiff::Kind::added:
        return L10n::tr(u"Ajouté"_s);
    case ProposalDiff::Kind::removed:
        return L10n::tr(u"Supprimé"_s);
    case ProposalDiff::Kind::modified:
        break;
    }
    return L10n::tr(u"Modifié"_s);
}

ChangeTag::ChangeTag(ProposalDiff::Kind kind, QWidget *parent)
    : QLabel(ChangeKinds::tagText(kind).toUpper(), parent)
    , m_kind(kind)
{
    QFont f = StudioStyle::font(9, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    setFont(f);
    setContentsMargins(6, 2, 6, 2);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ChangeKinds::color(kind));
    setPalette(p);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void ChangeTag::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = ChangeKinds::color(m_kind);
    fill.setAlphaF(0.14f);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // The painter is closed before QLabel draws the text, because QLabel opens its own on the same
    // widget and Qt allows one active painter per device.
    painter.end();
    QLabel::paintEvent(event);
}

ChangeHighlight::ChangeHighlight(QWidget *content, ProposalDiff::Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_kind(kind)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    // Adding the content to the layout makes this frame its parent, and so its owner.
    layout->addWidget(content);
}

void ChangeHighlight::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor tint = ChangeKinds::color(m_kind);
    QColor fill = tint;
    fill.setAlphaF(0.08f);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    painter.setBrush(tint);
    // The bar stops 4 short of the top and the bottom: at height 40 it runs from 4 to 36. qMax
    // keeps its height from going negative when the widget is lower than 8.
    const QRectF bar(0, 4, 3, qMax(0, height() - 8));
    painter.drawRoundedRect(bar, 1.5, 1.5);
}

QWidget *changeHighlight(QWidget *content, std::optional<ProposalDiff::Kind> kind)
{
    if (!kind) {
        return content;
    }
    return new ChangeHighlight(content, *kind);
}

} // namespace lumetra
