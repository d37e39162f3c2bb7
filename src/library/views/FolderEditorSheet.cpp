/*
 * Builds a modal form with a name field, a row of colour swatches and a hidden error line, then
 * fills it from the folder being edited or with defaults. The chosen colour lives in m_color, kept
 * in step with the exclusive button group, while the name is read from the field when needed.
 * Saving passes both to the callback, and the outcome decides whether the dialog closes or shows
 * the error.
 */
#include "library/views/FolderEditorSheet.h"

#include "model/L10n.h"
#include "model/UserError.h"
#include "style/StudioStyle.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

// A checkable round button that paints itself, so the checked and focused states have to be drawn
// here too.
class ColorSwatch : public QAbstractButton
{
public:
    ColorSwatch(FolderColor color, QWidget *parent)
        : QAbstractButton(parent)
        , m_color(color)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setToolTip(folderColorLabel(color));
        setAccessibleName(folderColorLabel(color));
    }
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // At the hinted 26 by 26 the dot is 18 wide. The ring below runs 1 pixel from the edge
        // with a 2 pixel pen, so it covers pixels 0 to 2 and leaves a 2 pixel gap before the dot.
        const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(folderDisplayColor(m_color));
        painter.drawEllipse(box);
        if (isChecked() || hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(StudioStyle::primary(this), 2));
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    FolderColor m_color;
};

} // namespace

FolderEditorSheet::FolderEditorSheet(std::optional<ScenarioOrgFolder> editing, OnSave onSave,
                                     QWidget *parent)
    : QDialog(parent)
    , m_onSave(std::move(onSave))
{
    setWindowTitle(editing ? L10n::tr(u"Modifier le dossier"_s) : L10n::tr(u"Nouveau dossier"_s));
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);

    auto *title = new QLabel(windowTitle(), this);
    title->setFont(StudioStyle::font(TextStyle::Headline, QFont::DemiBold));
    column->addWidget(title);

    m_name = new QLineEdit(this);
    m_name->setObjectName(u"folderName"_s);
    m_name->setPlaceholderText(L10n::tr(u"Nom du dossier"_s));
    m_name->setMinimumWidth(300);
    column->addWidget(m_name);

    auto *colorTitle = new QLabel(L10n::tr(u"Couleur"_s), this);
    colorTitle->setFont(StudioStyle::font(TextStyle::Subheadline, QFont::Medium));
    column->addWidget(colorTitle);
    auto *swatches = new QHBoxLayout();
    swatches->setSpacing(2);
    m_colors = new QButtonGroup(this);
    m_colors->setExclusive(true);
    for (FolderColor color : allFolderColors()) {
        auto *swatch = new ColorSwatch(color, this);
        // The enum value serves as the button id, which lets the toggle handler cast the id back
        // and setColor look the swatch up.
        m_colors->addButton(swatch, int(color));
        swatches->addWidget(swatch);
    }
    swatches->addStretch(1);
    column->addLayout(swatches);
    // Toggled rather than clicked: assistive technologies check a swatch without clicking it.
    connect(m_colors, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // Changing swatch toggles two buttons, the old one off and the new one on; reacting to the
        // first would store the colour being left.
        if (checked)
            m_color = FolderColor(id);
    });

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(u"folderError"_s);
    // Plain text keeps a message that contains "<" or "&" from being read as markup.
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    QPalette red = m_errorLabel->palette();
    red.setColor(QPalette::WindowText, QColor(0xd7, 0x26, 0x3d));
    m_errorLabel->setPalette(red);
    m_errorLabel->setVisible(false);
    column->addWidget(m_errorLabel);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *cancel = new QPushButton(L10n::tr(u"Annuler"_s), this);
    m_save = new QPushButton(L10n::tr(u"Enregistrer"_s), this);
    m_save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &FolderEditorSheet::save);

    // Comes last because both setters need the name field and the swatches built above.
    setName(editing ? editing->name : QString());
    setColor(editing ? editing->color : FolderColor::Slate);
}

QString FolderEditorSheet::name() const { return m_name->text(); }

void FolderEditorSheet::setName(const QString &name) { m_name->setText(name); }

void FolderEditorSheet::setColor(FolderColor color)
{
    // Stored before the lookup, so color() is right even if no swatch has this colour. Checking
    // the swatch then makes the toggle handler store the same value again.
    m_color = color;
    if (QAbstractButton *button = m_colors->button(int(color)))
        button->setChecked(true);
}

QAbstractButton *FolderEditorSheet::colorButton(FolderColor color) const
{
    return m_colors->button(int(color));
}

void FolderEditorSheet::save()
{
    // Without a callback the sheet is simply accepted. Exceptions other than UserError are not
    // caught here and reach the caller.
    try {
        if (m_onSave)
            m_onSave(name(), m_color);
    } catch (const UserError &error) {
        m_error = error.message();
        m_errorLabel->setText(*m_error);
        m_errorLabel->setVisible(true);
        return;
    }
    // Forgets the error of an earlier failed attempt, so error() is empty once a save has
    // succeeded.
    m_error.reset();
    accept();
}

} // namespace lumetra
