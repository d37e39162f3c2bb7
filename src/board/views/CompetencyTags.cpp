/*
 * Shows a list of competency ids as small rounded tags that wrap over several lines. setTools
 * compares the new array with the one it holds and, when they differ, destroys the old chips and
 * builds new ones with the texts describe returns. A chip's button changes nothing here: it emits
 * removeRequested with its element, and the tag goes once setTools receives an array without it.
 */
#include "board/views/CompetencyTags.h"

#include "catalogues/CompetencyCatalog.h"
#include "model/L10n.h"
#include "style/FA.h"
#include "style/FlowLayout.h"
#include "style/StudioStyle.h"
#include "style/WindowAppearance.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

class TagChip : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = StudioStyle::primary(this);
        fill.setAlphaF(0.06);
        QPainterPath capsule;
        const QRectF r = QRectF(rect());
        // Half the height as radius turns both ends into half circles at whatever height the
        // layout gives.
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        painter.fillPath(capsule, fill);
    }
};

} // namespace

CompetencyTags::CompetencyTags(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"competencyTags"_s);
    m_flow = new FlowLayout(6, this);
    m_flow->setContentsMargins(0, 0, 0, 0);
}

CompetencyTags::Tag CompetencyTags::describe(const JSONValue &element)
{
    // An element that is not a string gives three empty texts; setTools still makes a chip for it,
    // so it can be removed.
    if (!element.string())
        return {};
    const QString id = *element.string();
    const CompetencyCatalog *catalog = CompetencyCatalog::shared().value();
    if (!catalog || !catalog->competenciesByID.contains(id))
        return {id, id, id};
    const CompetencyCatalog::Competency &competency = catalog->competenciesByID.value(id);
    const QString name = L10n::pick(competency.labelFr, competency.labelEn.value_or(QString()));
    return {catalog->shortLabel(competency), name,
            catalog->context(competency) + u'\n' + competency.code + u" · "_s + name};
}

void CompetencyTags::setTools(const JSONArray &tools)
{
    // m_tools starts empty, so without m_built a first call with an empty array would count as
    // unchanged.
    if (m_built && tools == m_tools)
        return;
    m_built = true;
    m_tools = tools;
    // takeAt hands over the layout item only. The chip is a child of this widget and has to be
    // deleted too, or it would stay on screen outside the layout.
    while (QLayoutItem *item = m_flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const JSONValue &element : tools) {
        const Tag tag = describe(element);
        auto *chip = new TagChip(this);
        chip->setAccessibleName(tag.name);
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(9, 4, 0, 4);
        row->setSpacing(5);
        auto *icon = new FA(u"tools"_s, 9, chip);
        WindowAppearance::follow(icon, [icon] { icon->setColor(StudioStyle::secondary(icon)); });
        row->addWidget(icon);
        auto *label = new QLabel(chip);
        label->setTextFormat(Qt::PlainText);
        label->setText(tag.label);
        label->setFont(StudioStyle::font(11, QFont::Medium));
        label->setToolTip(tag.tooltip.toHtmlEscaped());
        label->setMaximumWidth(260);
        row->addWidget(label);
        auto *remove = new QToolButton(chip);
        remove->setObjectName(u"removeCompetency"_s);
        remove->setAutoRaise(true);
        remove->setIcon(FA::icon(u"close"_s));
        remove->setIconSize(QSize(FA::side(8), FA::side(8)));
        remove->setStyleSheet(u"QToolButton { border: none; padding: 4px 9px 4px 2px; }"_s);
        remove->setToolTip(L10n::tr(u"Retirer cette compétence"_s));
        remove->setAccessibleName(L10n::fmt(u"Retirer %@"_s, tag.name));
        // The element is captured by value, since the caller's array need not outlive this call.
        connect(remove, &QToolButton::clicked, this,
                [this, element] { emit removeRequested(element); });
        row->addWidget(remove);
        m_flow->addWidget(chip);
    }
    updateGeometry();
}

} // namespace lumetra
