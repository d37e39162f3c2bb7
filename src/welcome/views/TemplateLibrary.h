#pragma once

#include "model/Scenario.h"
#include "welcome/TemplateCatalog.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace lumetra {

// The template gallery sheet: search, filters by subject, stage and language, a list of cards
// and the preview of the chosen template. "Importer" (on a card) and "Importer ce modèle" (in
// the preview) hand the template's scenario to `use` and leave the sheet open; the host closes
// it when it wants to. "Fermer" closes it.
class TemplateLibrary : public QDialog
{
    Q_OBJECT

public:
    using Use = std::function<void(const Scenario &)>;

    explicit TemplateLibrary(Use use, QWidget *parent = nullptr);
    TemplateLibrary(Use use, QList<TemplateEntry> entries, QWidget *parent = nullptr);

    const TemplateFilter &filter() const { return m_filter; }
    void setFilter(const TemplateFilter &filter);
    // The ids of the cards shown, in order.
    QStringList shownIds() const;
    const QString &previewedId() const { return m_previewed; }
    void preview(const QString &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildCards();
    void fitCards();
    void showPreview(const TemplateEntry *entry);
    const TemplateEntry *entry(const QString &id) const;
    void use(const QString &id);

    Use m_use;
    QList<TemplateEntry> m_entries;
    TemplateFilter m_filter;
    QStringList m_shown;
    QString m_previewed;

    QLineEdit *m_search = nullptr;
    QComboBox *m_subject = nullptr;
    QComboBox *m_stage = nullptr;
    QComboBox *m_language = nullptr;
    QVBoxLayout *m_cards = nullptr;
    QWidget *m_cardHost = nullptr;
    QLabel *m_empty = nullptr;
    QScrollArea *m_previewArea = nullptr;
};

} // namespace lumetra
