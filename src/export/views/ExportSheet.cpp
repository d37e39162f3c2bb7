/*
 * Shows the modal export dialog, where the user picks a version, a format and the moments, then
 * saves the file. The widgets hold no state of their own that counts: each handler writes to
 * m_choices, then refresh() brings the texts, the checkboxes, the export button and the error box
 * in line with it. The section builders fill the member pointers that refresh() uses, so they must
 * all have run before its first call. exportFile() builds the bytes, asks for a path, saves, and
 * accepts the dialog only when all of that succeeded.
 */
#include "export/views/ExportSheet.h"

#include "model/L10n.h"
#include "style/StudioStyle.h"
#include "style/WindowAppearance.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumetra {

namespace {

constexpr int sheetWidth = 540;
constexpr int sheetHeight = 560;
// Room left for a moment title inside its section before it is elided.
constexpr int toggleTextWidth = 440;
constexpr QColor errorRed(0xd7, 0x00, 0x15);
constexpr QColor darkErrorRed(0xff, 0x45, 0x3a);

// Lightness runs from 0 to 255, so 128 splits the range in half.
bool darkPalette(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

// Both read at 4.5:1 or more on the sheet's sections in their appearance.
QColor errorColor(const QPalette &palette)
{
    return darkPalette(palette) ? darkErrorRed : errorRed;
}

// Blends 62 % text with 38 % background into an opaque colour that suits light and dark. Black on
// white gives int(255 * 0.38) = 96 for each channel, a mid grey.
QColor footerColor(const QPalette &palette)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor back = palette.color(QPalette::Window);
    const auto mix = [](int a, int b) { return int(a * 0.62 + b * 0.38); };
    return QColor(mix(text.red(), back.red()), mix(text.green(), back.green()),
                  mix(text.blue(), back.blue()));
}

// The whole look in one place, so that the design system can replace it.
const QString &sheetStyle()
{
    // The constructor fills %1 with the error colour and %2 with the footer colour, in that order.
    // The selectors match the "role" properties and object names set by the builders below, so
    // renaming one there silently drops its style.
    static const QString sheet = uR"(
#exportForm { background: palette(window); }
QFrame[role="section"] { background: palette(base); border: 1px solid palette(mid);
                         border-radius: 8px; }
QFrame[role="separator"] { background: palette(midlight); border: none;
                           max-height: 1px; min-height: 1px; }
QLabel[role="header"] { font-weight: 600; padding: 0 8px; }
QLabel[role="footer"] { color: %2; padding: 0 8px; }
QLabel[role="error"] { color: %1; }
QPushButton[role="segment"] { padding: 3px 14px; border: 1px solid palette(mid);
                              background: palette(button); }
QPushButton[role="segment"]:checked { background: palette(highlight);
                                      color: palette(highlighted-text); }
QPushButton#close, QPushButton#export { padding: 5px 16px; border-radius: 6px; }
QPushButton#close { border: 1px solid palette(mid); background: palette(button);
                    color: palette(button-text); }
QPushButton#export { border: 1px solid palette(highlight); background: palette(highlight);
                     color: palette(highlighted-text); }
QPushButton#export:disabled { background: palette(midlight); border-color: palette(midlight);
                              color: palette(dark); }
)"_s;
    return sheet;
}

// Plain text is forced because QLabel otherwise guesses the format and could render a message that
// contains tags as rich text. The label has no parent until a layout takes it.
QLabel *sectionText(const QString &text, const char *role)
{
    auto *label = new QLabel(text);
    label->setProperty("role", QString::fromLatin1(role));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QFrame *sectionBox()
{
    auto *box = new QFrame;
    box->setProperty("role", u"section"_s);
    return box;
}

// The line gets its one-pixel height and its colour from the style sheet alone.
QFrame *rowSeparator()
{
    auto *line = new QFrame;
    line->setProperty("role", u"separator"_s);
    return line;
}

// Texts shown in buttons read "&" as a mnemonic.
QString buttonText(QString text) { return text.replace(u'&', u"&&"_s); }

// A new panel for each export. The default suffix keeps a name typed without extension of the
// one accepted type; the proposed path always ends in that extension.
QString defaultAskPath(QWidget *parent, const QString &proposedPath, const QString &filter)
{
    QFileDialog panel(parent, L10n::tr(u"Exporter le scénario"_s), proposedPath, filter);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setDefaultSuffix(QFileInfo(proposedPath).suffix());
    panel.selectFile(proposedPath);
    // Cancelling gives an empty path, which exportFile() takes as the sign to stop without an
    // error.
    if (panel.exec() != QDialog::Accepted)
        return {};
    return panel.selectedFiles().value(0);
}

// The filled warning triangle with its mark cut out, in the error's red.
QPixmap warningSymbol(int size, qreal pixelRatio, const QPalette &palette)
{
    // Allocated in device pixels but drawn in logical ones: size 16 at a ratio of 2 gives 32 by 32
    // pixels, and the coordinates below still run from 0 to 16.
    QPixmap pixmap(QSize(size, size) * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    // A new pixmap holds undefined pixels, so it has to be cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPainterPath triangle;
    triangle.moveTo(s / 2, s * 0.06);
    triangle.lineTo(s * 0.97, s * 0.92);
    triangle.lineTo(s * 0.03, s * 0.92);
    triangle.closeSubpath();
    painter.fillPath(triangle, errorColor(palette));
    // This mode erases what the pen covers, so the background shows through the mark. The pen's
    // colour has no effect; its width and round caps shape the bar and turn the single point into
    // a dot.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(QPen(Qt::black, s * 0.12, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(s / 2, s * 0.38), QPointF(s / 2, s * 0.62));
    painter.drawPoint(QPointF(s / 2, s * 0.78));
    return pixmap;
}

} // namespace

ExportSheet::ExportSheet(const Scenario &scenario, const QString &folder, QWidget *parent)
    : QDialog(parent)
    , m_choices(scenario)
    , m_folder(folder)
    , m_askPath(defaultAskPath)
{
    setModal(true);
    setWindowTitle(L10n::tr(u"Exporter le scénario"_s));
    setFixedSize(sheetWidth, sheetHeight);
    // The palette is read inside the callback, so each call works with the current colours rather
    // than those of construction.
    WindowAppearance::follow(this, [this] {
        const QPalette look = StudioStyle::paletteOf(this);
        const QString sheet = WindowAppearance::withColours(sheetStyle(), look)
                                  .arg(errorColor(look).name(), footerColor(look).name());
        // Setting a style sheet restyles all the child widgets, which is wasted work when the text
        // is the same.
        if (styleSheet() != sheet)
            setStyleSheet(sheet);
    });

    auto *form = new QWidget;
    form->setObjectName(u"exportForm"_s);
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(20, 20, 20, 12);
    formLayout->setSpacing(6);
    formLayout->addWidget(versionSection());
    formLayout->addSpacing(14);
    formLayout->addWidget(momentsSection());
    formLayout->addSpacing(14);
    formLayout->addWidget(errorSection());
    formLayout->addStretch(1);

    // Only the form scrolls. The button row is added to the outer layout, so it stays in view
    // however many moments there are.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"exportScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // The form takes the width of the viewport, which lets its labels wrap; with the horizontal
    // bar off, there would be no way to reach text beyond the edge.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(form);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttonRow());

    // Comes last because it uses widgets from all four builders. It also hides the error box as
    // long as m_choices has no error.
    refresh();
}

// Blocks until the sheet closes. True means that a file was saved, since exportFile() accepts the
// dialog only after a successful save.
bool ExportSheet::open(QWidget *parent, const Scenario &scenario, const QString &folder,
                       const QStringList &documentFiles)
{
    ExportSheet sheet(scenario, folder, parent);
    sheet.setDocumentFiles(documentFiles);
    return sheet.exec() == QDialog::Accepted;
}

// An empty function brings back the standard panel, so exportFile() can call m_askPath without
// testing it.
void ExportSheet::setAskPath(AskPath askPath)
{
    m_askPath = askPath ? std::move(askPath) : AskPath(defaultAskPath);
}

// Gives the one accepted type, for example "Word (*.docx)".
QString ExportSheet::fileFilter(ScenarioFormat format)
{
    return ScenarioFormats::label(format) % u" (*."_s % ScenarioFormats::rawValue(format) % u')';
}

QWidget *ExportSheet::versionSection()
{
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(sectionText(L10n::tr(u"Exporter le scénario"_s), "header"));

    auto *box = sectionBox();
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(8);

    auto *versionRow = new QHBoxLayout;
    versionRow->addWidget(sectionText(L10n::tr(u"Contenu"_s), "rowTitle"), 1);
    m_version = new QButtonGroup(this);
    m_version->setExclusive(true);
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    const QString versions[] = {L10n::tr(u"Enseignant"_s), L10n::tr(u"Élève"_s)};
    for (int id = 0; id < 2; ++id) {
        auto *segment = new QPushButton(versions[id]);
        segment->setProperty("role", u"segment"_s);
        segment->setObjectName(id == 0 ? u"teacher"_s : u"students"_s);
        segment->setCheckable(true);
        // Push buttons in a dialog are auto-default unless told otherwise, and a focused segment
        // would then take Return from the export button.
        segment->setAutoDefault(false);
        // The ids double as the boolean: 0 is the teacher version, 1 the student version.
        segment->setChecked(id == int(m_choices.students()));
        m_version->addButton(segment, id);
        segments->addWidget(segment);
    }
    versionRow->addLayout(segments);
    rows->addLayout(versionRow);
    // idClicked reports clicks by the user, not setChecked(), so the initial state set above
    // triggers nothing.
    connect(m_version, &QButtonGroup::idClicked, this, [this](int id) {
        m_choices.setStudents(id == 1);
        refresh();
    });

    rows->addWidget(rowSeparator());

    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(sectionText(L10n::tr(u"Format"_s), "rowTitle"), 1);
    m_format = new QComboBox;
    m_format->setObjectName(u"format"_s);
    const QList<ScenarioFormat> formats = ScenarioFormats::all();
    for (ScenarioFormat format : formats)
        m_format->addItem(ScenarioFormats::label(format), ScenarioFormats::rawValue(format));
    // Has to stay before the connect() below, like the addItem() calls: both can change the
    // current index, and the handler would run refresh() while the footer and the other sections
    // don't exist yet.
    m_format->setCurrentIndex(int(formats.indexOf(m_choices.format())));
    formatRow->addWidget(m_format);
    rows->addLayout(formatRow);
    connect(m_format, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The format comes from the item's data, not from its position, so the order of the list
        // is free to change.
        if (const auto format = ScenarioFormats::fromRawValue(m_format->itemData(index).toString()))
            m_choices.setFormat(*format);
        refresh();
    });

    layout->addWidget(box);
    m_versionFooter = sectionText({}, "footer");
    m_versionFooter->setObjectName(u"versionFooter"_s);
    layout->addWidget(m_versionFooter);
    return section;
}

// Adds one checkbox per moment to m_toggles, in the order of the scenario. refresh() pairs the two
// lists by index, so no moment may be skipped here. The header text is left for refresh() to fill
// in.
QWidget *ExportSheet::momentsSection()
{
    auto *section = new QWidget;
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_momentsHeader = sectionText({}, "header");
    m_momentsHeader->setObjectName(u"momentsHeader"_s);
    layout->addWidget(m_momentsHeader);

    const QList<Moment> moments = m_choices.scenario().moments();
    auto *box = sectionBox();
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(6);
    for (qsizetype i = 0; i < moments.size(); ++i) {
        if (i > 0)
            rows->addWidget(rowSeparator());
        const QString id = moments[i].id();
        const QString label = ScenarioExportChoices::momentLabel(moments[i]);
        auto *toggle = new QCheckBox;
        toggle->setObjectName(u"moment"_s);
        // Elided first, then the ampersands are doubled; the other way round, the cut could fall
        // between the two halves of a pair. "Q&R" becomes "Q&&R" and is shown as "Q&R".
        toggle->setText(
            buttonText(toggle->fontMetrics().elidedText(label, Qt::ElideRight, toggleTextWidth)));
        toggle->setToolTip(label.toHtmlEscaped());
        rows->addWidget(toggle);
        m_toggles.append(toggle);
        // Moments sharing an id share their toggle state: refresh() sets every box from the set.
        connect(toggle, &QCheckBox::toggled, this, [this, id](bool on) {
            m_choices.setSelected(id, on);
            refresh();
        });
    }
    layout->addWidget(box);
    // A scenario without moments shows the header alone.
    if (moments.isEmpty())
        box->hide();
    return section;
}

// The box is built once and stays in the layout; refresh() fills in the message and shows or hides
// it.
QWidget *ExportSheet::errorSection()
{
    m_error = sectionBox();
    m_error->setObjectName(u"error"_s);
    auto *row = new QHBoxLayout(m_error);
    row->setContentsMargins(12, 8, 12, 8);
    auto *icon = new QLabel;
    icon->setObjectName(u"errorIcon"_s);
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(warningSymbol(size, devicePixelRatioF(), palette()));
    // Aligned to the top, the icon stays beside the first line when a long message wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    m_errorText = sectionText({}, "error");
    m_errorText->setObjectName(u"errorText"_s);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_errorText, 1);
    return m_error;
}

QWidget *ExportSheet::buttonRow()
{
    auto *bar = new QWidget;
    bar->setObjectName(u"exportButtons"_s);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 4, 20, 20);

    auto *close = new QPushButton(L10n::tr(u"Fermer"_s));
    close->setObjectName(u"close"_s);
    // Escape already rejects the dialog; Return stays with the export button.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    row->addStretch(1);

    m_export = new QPushButton(QIcon::fromTheme(u"document-export"_s), L10n::tr(u"Exporter…"_s));
    m_export->setObjectName(u"export"_s);
    // Return triggers this button, which is why the other push buttons of the sheet give up
    // auto-default.
    m_export->setDefault(true);
    connect(m_export, &QPushButton::clicked, this, &ExportSheet::exportFile);
    row->addWidget(m_export);
    return bar;
}

// Copies the state of m_choices to the widgets, and can be called at any time once they exist. The
// version buttons and the format list are left out, since they change only through the user and
// already show the choice.
void ExportSheet::refresh()
{
    m_versionFooter->setText(m_choices.versionFooter());
    m_momentsHeader->setText(m_choices.momentsHeader());
    const QList<Moment> moments = m_choices.scenario().moments();
    for (qsizetype i = 0; i < m_toggles.size() && i < moments.size(); ++i) {
        // Without the blocker, setChecked() would emit toggled, whose handler writes to m_choices
        // and calls refresh() again from within this loop.
        const QSignalBlocker blocker(m_toggles[i]);
        m_toggles[i]->setChecked(m_choices.isSelected(moments[i].id()));
    }
    m_export->setEnabled(m_choices.canExport());
    const auto &error = m_choices.error();
    // Without an error the text is emptied as well, so no old message stays behind in the hidden
    // box.
    m_errorText->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

void ExportSheet::exportFile()
{
    // The button is disabled in this state, but the check also covers a call that doesn't come
    // from a click.
    if (!m_choices.canExport())
        return;
    // The bytes are built before the panel opens, so a failing writer never asks for a path.
    const std::optional<QByteArray> bytes = m_choices.build();
    if (!bytes) {
        refresh();
        return;
    }
    // An empty folder falls back to the home directory. The same folder goes to proposedFileName()
    // and into the proposed path, so name and place belong together.
    const QDir folder(m_folder.isEmpty() ? QDir::homePath() : m_folder);
    const QString path = m_askPath(this, folder.filePath(m_choices.proposedFileName(folder.path())),
                                   fileFilter(m_choices.format()));
    // The user cancelled: the sheet stays open with its choices, and nothing has been written.
    if (path.isEmpty())
        return;
    // After a failed save the sheet stays open too, so the user can read the error and try again.
    if (!m_choices.save(path, *bytes)) {
        refresh();
        return;
    }
    // Set only once the file is saved, and before accept() ends the dialog, so that the path is in
    // place when exec() returns.
    m_savedPath = path;
    accept();
}

} // namespace lumetra
