/*
 * Opens the expanded editor for a text field and ties the two together while the sheet is up. The
 * sheet reads and writes the field through a pair of closures, hears its changes through
 * textChanged, and collapses it again when finished.
 */
#include "richtext/views/MarkdownEditorEnvironment.h"

#include "richtext/views/ExpandableText.h"
#include "richtext/views/MarkdownEditorSheet.h"

#include <QPointer>

namespace lumetra {

MarkdownEditorEnvironment::MarkdownEditorEnvironment(MarkdownEditorHooks *hooks, QObject *parent)
    : ExpandableTextEnvironment(parent)
    , m_hooks(hooks)
{
}

void MarkdownEditorEnvironment::openEditor(ExpandableText &field)
{
    // open() returns at once, so the closures outlive this call and may outlive the field. Once
    // the field is gone, reading gives an empty string and writing does nothing.
    QPointer<ExpandableText> target(&field);
    MarkdownEditorDraft::Field binding{[target] { return target ? target->text() : QString(); },
                                       [target](const QString &value) {
                                           if (target)
                                               target->edit(value);
                                       }};
    auto *sheet =
        new MarkdownEditorSheet(field.label(), std::move(binding), field.aiPurpose(), field.focus(),
                                {}, m_hooks, TaskScheduler::timers(), field.window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The field assistant finds the moment and activity around the field on its editor.
    for (const char *key : {"fieldAIMomentID", "fieldAIActivityID"}) {
        // The search starts at the field itself and climbs its parents; the nearest valid value
        // wins, and with none the sheet's property stays unset.
        for (const QObject *around = &field; around; around = around->parent()) {
            const QVariant id = around->property(key);
            if (id.isValid()) {
                sheet->setProperty(key, id);
                break;
            }
        }
    }
    sheet->setWindowModality(Qt::WindowModal);
    connect(&field, &ExpandableText::textChanged, sheet, &MarkdownEditorSheet::fieldChanged);
    connect(sheet, &QDialog::finished, &field, [target] {
        if (target)
            target->setExpanded(false);
    });
    sheet->open();
}

} // namespace lumetra
