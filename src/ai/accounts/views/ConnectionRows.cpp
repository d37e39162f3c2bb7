/*
 * Creates the waiting row and the action row that go under a connection form, and returns pointers
 * to the parts the caller has to wire up. The caller also sets the main button's text and shows
 * one row at a time, as neither is hidden here.
 */
#include "ai/accounts/views/ConnectionRows.h"

#include "model/L10n.h"
#include "style/StudioSurfaces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace lumetra {

QProgressBar *smallSpinner(QWidget *parent)
{
    auto *spinner = new QProgressBar(parent);
    // An equal minimum and maximum of 0 puts the bar in its busy state, with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 6);
    return spinner;
}

ConnectionRows connectionRows(const QString &connecting, QWidget *parent)
{
    ConnectionRows rows;
    rows.busy = new QWidget(parent);
    auto *busy = new QHBoxLayout(rows.busy);
    busy->setContentsMargins(0, 0, 0, 0);
    busy->setSpacing(10);
    busy->addWidget(smallSpinner(rows.busy));
    busy->addWidget(secondaryLabel(connecting, TextStyle::Callout, rows.busy));
    busy->addStretch(1);
    rows.cancel = new QPushButton(L10n::tr(u"Annuler"_s), rows.busy);
    busy->addWidget(rows.cancel);

    rows.idle = new QWidget(parent);
    auto *idle = new QHBoxLayout(rows.idle);
    idle->setContentsMargins(0, 0, 0, 0);
    idle->addStretch(1);
    rows.main = new QPushButton(rows.idle);
    // Qt acts on the default button only inside a dialog; AISettingsView handles Return itself.
    rows.main->setDefault(true);
    idle->addWidget(rows.main);
    studioButtons(rows.idle, true);
    return rows;
}

} // namespace lumetra
