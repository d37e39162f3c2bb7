#pragma once

#include "catalogues/BloomCategory.h"
#include "model/JSONValue.h"
#include "panels/OutcomeList.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QPushButton;
class QVBoxLayout;

namespace lumetra {

class ExpandableText;
class GrowingTextEdit;
class RefreshWhenShown;
class ScenarioBinding;
class StudioField;

// The sheet that makes or edits one outcome; it hands the finished object to `save` and
// never writes the scenario itself.
class BloomEditor : public QDialog
{
    Q_OBJECT
public:
    static constexpr int sheetWidth = 650;

    // `categories` null: the catalogue could not be loaded.
    BloomEditor(const std::optional<JSONObject> &original, const QList<BloomCategory> *categories,
                std::function<void(const JSONObject &)> save, QWidget *parent = nullptr);

    const OutcomeDraft &draft() const { return m_draft; }
    QList<QAbstractButton *> categoryButtons() const { return m_categoryButtons; }
    QList<QAbstractButton *> verbChips() const { return m_chips; }
    StudioField *verbField() const { return m_verb; }
    ExpandableText *sentence() const { return m_sentence; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *closeButton() const { return m_close; }

private:
    void setCategory(const QString &category);
    void rebuildChips();
    void refreshState();
    QVariant purpose() const;
    void placeSentence();

    std::optional<JSONObject> m_original;
    const QList<BloomCategory> *m_categories = nullptr;
    std::function<void(const JSONObject &)> m_saveAction;
    OutcomeDraft m_draft;
    QList<QAbstractButton *> m_categoryButtons;
    QList<QAbstractButton *> m_chips;
    QWidget *m_chipBox = nullptr;
    StudioField *m_verb = nullptr;
    QVBoxLayout *m_sentenceSlot = nullptr;
    ExpandableText *m_sentence = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
};

// The outcome rows of the parameters panel: verb badge, sentence, remove button; and the add
// button. Rows are read again from the scenario at every change.
class BloomOutcomes : public QWidget
{
    Q_OBJECT
public:
    explicit BloomOutcomes(ScenarioBinding &binding, QWidget *parent = nullptr);
    void refresh();

    // Opens the sheet on a row, or on a new outcome when none.
    BloomEditor *openEditor(std::optional<qsizetype> position);
    BloomEditor *editor() const { return m_editor; }
    int rowCount() const;
    QAbstractButton *badge(int row) const;
    GrowingTextEdit *sentence(int row) const;
    QAbstractButton *removeButton(int row) const;
    QAbstractButton *addButton() const { return m_add; }
    bool hintShown() const;

private:
    ScenarioBinding &m_binding;
    QVBoxLayout *m_rows = nullptr;
    QWidget *m_hint = nullptr;
    QAbstractButton *m_add = nullptr;
    QPointer<BloomEditor> m_editor;
    std::optional<qsizetype> m_editing;
    bool m_refreshing = false;
    RefreshWhenShown *m_shown = nullptr;
};

} // namespace lumetra
