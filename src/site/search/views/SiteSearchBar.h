#pragma once

#include "site/search/SiteSearch.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QLineEdit;

namespace lumetra {

class FA;
class IconButton;
class SiteSearchModel;

// One category chip: a capsule, filled with the accent colour while selected.
class SiteSearchChip : public QAbstractButton
{
    Q_OBJECT
public:
    SiteSearchChip(SiteSearchCategory category, QWidget *parent = nullptr);

    SiteSearchCategory category() const { return m_category; }
    bool selected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SiteSearchCategory m_category;
    bool m_selected = false;
};

// The site search field with its clear button and, while the field has the focus or a query is
// typed, the category chips. It keeps nothing of its own: it reads and writes the model.
class SiteSearchBar : public QWidget
{
    Q_OBJECT
public:
    explicit SiteSearchBar(SiteSearchModel &model, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    IconButton *clearButton() const { return m_clear; }
    QWidget *chipsRow() const { return m_chips; }
    const QList<SiteSearchChip *> &chips() const { return m_chipButtons; }
    bool expanded() const;
    // Puts the keyboard focus into the field (the menu command's shortcut).
    void focusField();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void sync();
    void clear();
    void applyColours();

    SiteSearchModel &m_model;
    QWidget *m_row = nullptr;
    FA *m_glass = nullptr;
    QLineEdit *m_field = nullptr;
    IconButton *m_clear = nullptr;
    QWidget *m_chips = nullptr;
    QList<SiteSearchChip *> m_chipButtons;
};

} // namespace lumetra
