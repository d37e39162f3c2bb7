/*
 * Builds the small Qt pieces shared by the assistant's views: colours, labels and the settings
 * sheet. The functions keep no state; they change or return the widgets they are given or make.
 */
#include "assistant/engine/views/AssistantWidgets.h"

#include "style/StudioSurfaces.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumetra {

namespace AssistantWidgets {

QColor withAlpha(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// Sets three roles because labels, buttons and text editors each take their text colour from a
// different one.
void setForeground(QWidget *widget, const QColor &color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::ButtonText, color);
    p.setColor(QPalette::Text, color);
    widget->setPalette(p);
}

QLabel *label(const QString &text, TextStyle style, QFont::Weight weight)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    // Long text then breaks over several lines instead of widening its container.
    l->setWordWrap(true);
    l->setFont(StudioStyle::font(style, weight));
    return l;
}

QDialog *settingsSheet(QWidget *parent, const QString &title,
                       const std::function<QWidget *(QWidget *parent)> &settingsView,
                       QPushButton *done)
{
    auto *sheet = new QDialog(parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(title);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (settingsView) {
        // A settings view may be absent or come back null; the sheet then shows only its button
        // row.
        if (QWidget *view = settingsView(sheet))
            column->addWidget(view, 1);
    }
    auto *row = new QHBoxLayout;
    row->setContentsMargins(20, 0, 20, 20);
    row->addStretch();
    studioButtons(done, false);
    QObject::connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
    // The layout gives `done` to the sheet, so the button is deleted with it.
    row->addWidget(done);
    column->addLayout(row);
    return sheet;
}

} // namespace AssistantWidgets

} // namespace lumetra
