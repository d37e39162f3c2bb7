/*
 * Builds the title row and the error label that the sheets place in their own layouts, so that
 * these parts look alike.
 */
#include "site/library/views/SheetRows.h"

#include "model/L10n.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace lumetra {

QHBoxLayout *SheetRows::titleRow(const QString &title, QDialog *dialog)
{
    auto *row = new QHBoxLayout();
    auto *label = new QLabel(title, dialog);
    label->setFont(StudioStyle::font(TextStyle::Title2, QFont::Bold));
    row->addWidget(label);
    row->addStretch(1);
    auto *close = new QPushButton(L10n::tr(u"Fermer"_s), dialog);
    close->setObjectName(u"sheetClose"_s);
    // A push button in a dialog is auto-default, so without this Enter could close the sheet
    // instead of pressing its main button.
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(close);
    return row;
}

QLabel *SheetRows::errorText(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, QColor(0xd7, 0x26, 0x3d));
    label->setPalette(red);
    // Setting a text later does not show the label: the caller also calls setVisible(true), as
    // SiteConflictContent::keepBoth() does.
    label->setVisible(false);
    return label;
}

} // namespace lumetra
