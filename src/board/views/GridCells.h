#pragma once

#include "model/Choice.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QMenu;

namespace lumetra {

class LazyTextField;

// The one-line pill every grid menu shows; a click opens the menu the subclass builds.
class GridMenuLabel : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int labelHeight = 22;
    // Text on a coloured pill: rgb(17, 24, 39).
    static QColor ink();

    explicit GridMenuLabel(QWidget *parent = nullptr);

    const std::optional<QColor> &fill() const { return m_fill; }
    void setFill(const std::optional<QColor> &fill);
    bool hovering() const { return m_hovering; }
    // A new menu over the current selection, marking it; the last one built is kept here.
    QMenu *menu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {24, labelHeight}; }

protected:
    virtual void fillMenu(QMenu &menu) = 0;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::optional<QColor> m_fill;
    bool m_hovering = false;
    QPointer<QMenu> m_menu;
};

// Chooses one value of a pedagogical list; shows the choice's label, or the stored id itself
// when the list does not hold it.
class GridPicker : public GridMenuLabel
{
    Q_OBJECT
public:
    GridPicker(const QString &title, const QList<Choice> &choices, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString selection() const { return m_selection; }
    void setSelection(const QString &selection);
    // The icon a choice shows in the menu: its own, or "circle" when it has none.
    static QString iconName(const QString &choiceId);

signals:
    void picked(const QString &id);

protected:
    void fillMenu(QMenu &menu) override;

private:
    QString m_title;
    QList<Choice> m_choices;
    QString m_selection;
};

// Chooses an activity's level on the AI Assessment Scale, or "undecided" / "not_applicable".
class GridAIASPicker : public GridMenuLabel
{
    Q_OBJECT
public:
    struct Level
    {
        QString id;
        QString label;
        quint32 color = 0;
        bool operator==(const Level &) const = default;
    };
    // The five levels, labels translated into `language` ("fr" or "en").
    static QList<Level> makeLevels(const QString &language);
    // Built once each, on first use.
    static const QList<Level> &frenchLevels();
    static const QList<Level> &englishLevels();
    // The levels of the interface language.
    static const QList<Level> &levels();
    // "AIAS 3 · Collaboration", or the name of the non-level selection.
    static QString titleFor(const QString &selection);

    explicit GridAIASPicker(QWidget *parent = nullptr);

    QString selection() const { return m_selection; }
    void setSelection(const QString &selection);

signals:
    void picked(const QString &selection);

protected:
    void fillMenu(QMenu &menu) override;

private:
    QString m_selection;
};

// Text at rest, a growing text field while editing (a click or the keyboard focus enters it).
// Every keystroke is reported; what was typed stays written when editing ends.
class GridTextCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maximumEditingLines = 8;

    GridTextCell(const QString &label, bool bold, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QString text() const;
    void setText(const QString &text);
    LazyTextField *field() const { return m_field; }
    bool hovering() const { return m_hovering; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void textEdited(const QString &text);
    void editingChanged(bool editing);
    // The text field grew or shrank while editing; the row lays itself out again at once.
    void heightHintChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void place();
    void refreshToolTip();

    QString m_label;
    LazyTextField *m_field = nullptr;
    bool m_hovering = false;
};

// A 21-point icon button of the row actions.
class GridActionButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int side = 21;
    static constexpr qreal disabledOpacity = 0.35;

    GridActionButton(const QString &title, const QString &systemImage, bool destructive,
                     QWidget *parent = nullptr);

    QString title() const { return m_title; }
    bool destructive() const { return m_destructive; }
    bool hovering() const { return m_hovering; }

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_title;
    QString m_image;
    bool m_destructive = false;
    bool m_hovering = false;
};

// The grid's dashed add buttons: the label in the accent colour on a faint tint while hovered,
// dimmed while pressed.
class GridDashedButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr qreal pressedOpacity = 0.7;

    GridDashedButton(const QString &label, qreal fontSize, QMargins padding, qreal radius,
                     QWidget *parent = nullptr);

    bool hovering() const { return m_hovering; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont m_font;
    QMargins m_padding;
    qreal m_radius = 4;
    bool m_hovering = false;
};

} // namespace lumetra
