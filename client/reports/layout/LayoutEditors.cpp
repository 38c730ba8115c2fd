/*
 * Widgets of the print-layout editor: a colour button, a font chooser, an editor for a text band,
 * an editor for a cell band and a page miniature. Each band editor is filled by setSection() and
 * read back by section(), converting between its controls and the TextSection or CellSection
 * values that PrintLayout reads and writes. In the text editor the toolbar merges formats into the
 * rich-text edit, and showFormat() mirrors the cursor's format back into the toolbar in a way that
 * does not write back. Child object names are the band name plus the suffixes the settings file
 * uses.
 */
#include "client/reports/layout/LayoutEditors.h"

#include "client/reports/layout/PrintLayout.h"
#include "platform/print/RichText.h"
#include "platform/widgets/Messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace lm::client {

ColorButton::ColorButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    // Draws the white swatch at once. setColor() never emits colorChosen, so only a colour picked
    // in the dialog is reported.
    setColor(Qt::white);
    connect(this, &QPushButton::clicked, this, [this] {
        // The dialog opens on the current colour and is titled with the button's text. A cancelled
        // dialog returns an invalid colour, which leaves the colour and icon untouched and emits
        // nothing.
        const QColor chosen = QColorDialog::getColor(m_color, this, this->text());
        if (chosen.isValid()) {
            setColor(chosen);
            emit colorChosen(chosen);
        }
    });
}

void ColorButton::setColor(const QColor &color)
{
    m_color = color;
    // A 14×14 swatch filled with the colour and outlined with the painter's default pen, used as
    // the button icon.
    QPixmap swatch(14, 14);
    swatch.fill(color);
    QPainter frame(&swatch);
    frame.drawRect(0, 0, 13, 13);
    setIcon(QIcon(swatch));
}

FontEditor::FontEditor(QWidget *parent)
    : QWidget(parent)
    , m_font(new QPushButton(this))
    , m_color(new ColorButton(QStringLiteral("字体颜色"), this))
    , m_background(new ColorButton(QStringLiteral("背景颜色"), this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_font->setObjectName(QStringLiteral("btnFont"));
    m_background->setObjectName(QStringLiteral("btnBackground"));
    layout->addWidget(m_font);
    layout->addWidget(m_color);
    layout->addWidget(m_background);
    layout->addStretch();
    // The dialog opens on m_setting's font. Only an accepted choice replaces name, size and
    // styles; colour and background stay with the two colour buttons.
    connect(m_font, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, m_setting.font(), this, QStringLiteral("字体"));
        if (ok) {
            m_setting.setFont(chosen);
            showFont();
        }
    });
}

FontSetting FontEditor::setting() const
{
    // The colour buttons hold the font and background colours, so they override whatever m_setting
    // carries.
    FontSetting setting = m_setting;
    setting.color = m_color->color();
    setting.background = m_background->color();
    return setting;
}

void FontEditor::setSetting(const FontSetting &setting)
{
    // Both colour buttons are set as well, because setting() reads the colours from them and not
    // from m_setting.
    m_setting = setting;
    m_color->setColor(setting.color);
    m_background->setColor(setting.background);
    showFont();
}

void FontEditor::showFont()
{
    // The caption shows family and point size: family F at size 9 reads "字体: F 9".
    m_font->setText(QStringLiteral("字体: %1 %2").arg(m_setting.name).arg(m_setting.size));
}

TextSectionEditor::TextSectionEditor(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_edit(new QTextEdit(this))
    , m_fontName(new QFontComboBox(this))
    , m_fontSize(new QSpinBox(this))
    , m_bold(new QToolButton(this))
    , m_italic(new QToolButton(this))
    , m_underline(new QToolButton(this))
    , m_textColor(new ColorButton(QStringLiteral("颜色"), this))
    , m_print(new QCheckBox(QStringLiteral("是否打印"), this))
    , m_background(new ColorButton(QStringLiteral("背景颜色"), this))
    , m_alignment(new QButtonGroup(this))
    , m_frame(new QComboBox(this))
{
    // Child names are the band name plus Rich, Dy and Hx, the same suffixes PrintLayout uses as
    // setting keys for a band's text, print flag and border.
    setObjectName(name);
    m_edit->setObjectName(name + QStringLiteral("Rich"));
    // Pasted text arrives plain; formats come only from the toolbar controls.
    m_edit->setAcceptRichText(false);
    m_print->setObjectName(name + QStringLiteral("Dy"));
    m_frame->setObjectName(name + QStringLiteral("Hx"));
    m_frame->addItems(frameNames());
    m_fontSize->setRange(6, 72);
    // Bold, italic and underline are checkable buttons. Their checked state is both the command
    // (clicked passes it on) and the display that showFormat() sets.
    const QList<QPair<QToolButton *, QString>> styles = {{m_bold, QStringLiteral("粗")}, {m_italic, QStringLiteral("斜")},
                                                         {m_underline, QStringLiteral("线")}};
    for (const auto &[button, text] : styles) {
        button->setText(text);
        button->setCheckable(true);
    }
    QFont boldFont = m_bold->font();
    boldFont.setBold(true);
    m_bold->setFont(boldFont);

    auto *insert = new QToolButton(this);
    insert->setText(QStringLiteral("增加系统资料"));
    insert->setPopupMode(QToolButton::InstantPopup);
    insert->setToolButtonStyle(Qt::ToolButtonTextOnly);
    insert->setMinimumWidth(insert->fontMetrics().horizontalAdvance(insert->text()) + 28);
    auto *placeholders = new QMenu(insert);
    // One menu entry per standard placeholder. Choosing it inserts "label: [label]" at the text
    // cursor, for example "当前日期: [当前日期]"; only the label is used here.
    for (const print::Placeholder &placeholder : standardPlaceholders()) {
        placeholders->addAction(placeholder.label, this, [this, label = placeholder.label] {
            m_edit->textCursor().insertText(label + QStringLiteral(": [") + label + QLatin1Char(']'));
        });
    }
    insert->setMenu(placeholders);

    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(m_fontName, 1);
    formatRow->addWidget(m_fontSize);
    formatRow->addWidget(m_bold);
    formatRow->addWidget(m_italic);
    formatRow->addWidget(m_underline);
    formatRow->addWidget(m_textColor);
    formatRow->addWidget(insert);

    auto *bandRow = new QHBoxLayout;
    bandRow->addWidget(m_print);
    bandRow->addWidget(m_background);
    // Button ids 0, 1 and 2 mean left, centre and right, the indices TextSection.alignment stores.
    // The object names end in the words PrintLayout writes for each band.
    const QStringList alignments = {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")};
    const QStringList alignmentNames = {QStringLiteral("LeftAlign"), QStringLiteral("CenterAlign"), QStringLiteral("RightAlign")};
    for (int i = 0; i < alignments.size(); ++i) {
        auto *button = new QRadioButton(alignments.at(i), this);
        button->setObjectName(name + alignmentNames.at(i));
        m_alignment->addButton(button, i);
        bandRow->addWidget(button);
    }
    bandRow->addWidget(new QLabel(QStringLiteral("边框"), this));
    bandRow->addWidget(m_frame);
    bandRow->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(formatRow);
    layout->addWidget(m_edit, 1);
    layout->addLayout(bandRow);

    // Each control merges only its own property through applyFormat(). textActivated fires only
    // for a user's choice, so setCurrentFont() in showFormat() does not come back here.
    connect(m_fontName, &QFontComboBox::textActivated, this,
            [this](const QString &family) { applyFormat([&](QTextCharFormat &f) { f.setFontFamilies({family}); }); });
    connect(m_fontSize, &QSpinBox::valueChanged, this, [this](int size) {
        // Skips merging when the cursor already has this size, so a size the spinner only shows is
        // not applied again.
        if (m_edit->textCursor().charFormat().fontPointSize() != size)
            applyFormat([&](QTextCharFormat &f) { f.setFontPointSize(size); });
    });
    // clicked, unlike toggled, is not emitted by the setChecked() calls in showFormat(), so
    // mirroring the cursor's format never restyles text.
    connect(m_bold, &QToolButton::clicked, this, [this](bool on) {
        applyFormat([&](QTextCharFormat &f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    });
    connect(m_italic, &QToolButton::clicked, this,
            [this](bool on) { applyFormat([&](QTextCharFormat &f) { f.setFontItalic(on); }); });
    connect(m_underline, &QToolButton::clicked, this,
            [this](bool on) { applyFormat([&](QTextCharFormat &f) { f.setFontUnderline(on); }); });
    connect(m_textColor, &ColorButton::colorChosen, this,
            [this](const QColor &color) { applyFormat([&](QTextCharFormat &f) { f.setForeground(color); }); });
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &TextSectionEditor::showFormat);
    // The editor shows the band's alignment as the paper will.
    connect(m_alignment, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            showAlignment(id);
    });
}

void TextSectionEditor::showAlignment(int id)
{
    // Alignment goes on the document's default text option, so it applies to every paragraph at
    // once. Id 1 centres, 2 right-aligns and anything else left-aligns.
    QTextOption option = m_edit->document()->defaultTextOption();
    option.setAlignment(id == 1 ? Qt::AlignHCenter : id == 2 ? Qt::AlignRight : Qt::AlignLeft);
    m_edit->document()->setDefaultTextOption(option);
}

void TextSectionEditor::applyFormat(const std::function<void(QTextCharFormat &)> &change)
{
    // An empty format that carries only the one property the caller sets, so the merge leaves
    // every other property of the text unchanged.
    QTextCharFormat format;
    change(format);
    m_edit->mergeCurrentCharFormat(format);
}

void TextSectionEditor::showFormat()
{
    const QTextCharFormat format = m_edit->currentCharFormat();
    // The spinner's valueChanged would reach applyFormat(). Blocking it for this scope keeps the
    // display update from changing the text.
    const QSignalBlocker blockSize(m_fontSize);
    const QStringList families = format.fontFamilies().toStringList();
    // A format with no family, or with a point size of 0, leaves that control as it was.
    if (!families.isEmpty())
        m_fontName->setCurrentFont(QFont(families.first()));
    if (format.fontPointSize() > 0)
        m_fontSize->setValue(qRound(format.fontPointSize()));
    // Any weight at or above QFont::Bold counts as bold.
    m_bold->setChecked(format.fontWeight() >= QFont::Bold);
    m_italic->setChecked(format.fontItalic());
    m_underline->setChecked(format.fontUnderline());
}

TextSection TextSectionEditor::section() const
{
    TextSection section;
    section.rtf = print::writeRtf(*m_edit->document());
    section.print = m_print->isChecked();
    section.background = m_background->color();
    // checkedId() is -1 when no radio button is checked; that is stored as 0, left.
    section.alignment = std::max(0, m_alignment->checkedId());
    section.frame = m_frame->currentIndex();
    return section;
}

void TextSectionEditor::setSection(const TextSection &section)
{
    // Values from a file may be out of range, so alignment is clamped to 0–2 and the border to 0–3
    // before they index the buttons and the list.
    print::readRtf(section.rtf, *m_edit->document());
    m_print->setChecked(section.print);
    m_background->setColor(section.background);
    const int alignment = std::clamp(section.alignment, 0, 2);
    m_alignment->button(alignment)->setChecked(true);
    // Called directly, because setChecked() on a button that is already checked emits no
    // idToggled, and the document's alignment must still follow.
    showAlignment(alignment);
    m_frame->setCurrentIndex(std::clamp(section.frame, 0, 3));
    // Brings the toolbar in line with the loaded text at the cursor.
    showFormat();
}

CellSectionEditor::CellSectionEditor(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_font(new FontEditor(this))
    , m_spacing(new QLineEdit(this))
    , m_frame(new QComboBox(this))
    , m_style(new QButtonGroup(this))
{
    setObjectName(name);
    m_spacing->setObjectName(name + QStringLiteral("Spacing"));
    m_spacing->setMaximumWidth(60);
    m_frame->setObjectName(name + QStringLiteral("Frame"));
    m_frame->addItems(frameNames());
    // The font controls span six columns of the first row; column 6 takes the spare width.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_font, 0, 0, 1, 6);
    layout->addWidget(new QLabel(QStringLiteral("行距"), this), 1, 0);
    layout->addWidget(m_spacing, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("格线"), this), 1, 2);
    layout->addWidget(m_frame, 1, 3);
    auto *solid = new QRadioButton(QStringLiteral("实线"), this);
    auto *dashed = new QRadioButton(QStringLiteral("虚线"), this);
    m_style->addButton(solid, 0);
    m_style->addButton(dashed, 1);
    layout->addWidget(solid, 1, 4);
    layout->addWidget(dashed, 1, 5);
    layout->setColumnStretch(6, 1);
    connect(m_spacing, &QLineEdit::editingFinished, this, &CellSectionEditor::checkSpacing);
}

// A spacing that cannot be used (a negative one would squeeze rows to nothing) is refused as
// it is typed: the message names it and the field gets its last good value back.
void CellSectionEditor::checkSpacing()
{
    const QString typed = m_spacing->text().trimmed();
    // Unchanged text returns at once, so a second editingFinished (Enter, then loss of focus) does
    // not show the message again.
    if (typed == m_acceptedSpacing)
        return;
    const QString problem = spacingProblem(typed);
    if (problem.isEmpty()) {
        m_acceptedSpacing = typed;
        return;
    }
    // Example: accepted "1.5", typed "-2": the field shows 1.5 again and the negative-spacing
    // message appears.
    m_spacing->setText(m_acceptedSpacing);
    widgets::messageBox(problem, widgets::applicationTitle(), widgets::MessageIcon::Warning);
}

CellSection CellSectionEditor::section() const
{
    const QString typed = m_spacing->text().trimmed();
    // Text that is valid but not yet confirmed by editingFinished is used; invalid text falls back
    // to the last accepted spacing.
    const QString spacing = spacingProblem(typed).isEmpty() ? typed : m_acceptedSpacing;
    // Solid unless the dashed button (id 1) is checked, so having no button checked also counts as
    // solid.
    return {m_font->setting(), spacing, m_frame->currentIndex(), m_style->checkedId() != 1};
}

void CellSectionEditor::setSection(const CellSection &section)
{
    m_font->setSetting(section.font);
    // The loaded spacing becomes the fallback and the point of comparison for checkSpacing().
    // setText() emits no editingFinished, so the loaded value is not checked here.
    m_acceptedSpacing = section.spacing;
    m_spacing->setText(section.spacing);
    m_frame->setCurrentIndex(std::clamp(section.frame, 0, 3));
    m_style->button(section.solid ? 0 : 1)->setChecked(true);
}

PagePreview::PagePreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlPage"));
    setMinimumSize(100, 130);
}

void PagePreview::setPage(const QSizeF &paperMm, bool landscape, const QMarginsF &marginsMm, int tableColumns)
{
    // Landscape swaps the sides: A4 210×297 becomes 297×210.
    m_paper = landscape ? paperMm.transposed() : paperMm;
    m_margins = marginsMm;
    // At least one table, so paintEvent() never divides by zero.
    m_tables = std::max(1, tableColumns);
    update();
}

void PagePreview::paintEvent(QPaintEvent *)
{
    // A paper with a zero or negative side draws nothing.
    if (m_paper.isEmpty())
        return;
    QPainter painter(this);
    // Fits the paper with 4 pixels spare on each side. Example: A4 portrait in a 120×160 widget
    // gives min(112/210, 152/297) ≈ 0.512, a page of about 107×152 centred.
    const qreal scale = std::min((width() - 8) / m_paper.width(), (height() - 8) / m_paper.height());
    const QRectF page((width() - m_paper.width() * scale) / 2, (height() - m_paper.height() * scale) / 2,
                      m_paper.width() * scale, m_paper.height() * scale);
    // The shadow is offset 3 pixels down and right, and the white page painted next covers most of
    // it.
    painter.fillRect(page.translated(3, 3), palette().dark());
    painter.fillRect(page, Qt::white);
    painter.drawRect(page);
    // The margins are in millimetres and are scaled like the paper; the body is outlined with a
    // dotted pen.
    const QRectF body = page.adjusted(m_margins.left() * scale, m_margins.top() * scale, -m_margins.right() * scale,
                                      -m_margins.bottom() * scale);
    painter.setPen(QPen(Qt::gray, 0, Qt::DotLine));
    painter.drawRect(body);
    painter.setPen(Qt::darkGray);
    // The body is split into equal table columns. Each is inset 2 pixels on either side, starts 10
    // pixels below the body's top and is ruled every 4 pixels.
    const qreal tableWidth = body.width() / m_tables;
    for (int t = 0; t < m_tables; ++t) {
        const QRectF table(body.left() + t * tableWidth + 2, body.top() + 10, tableWidth - 4, body.height() - 14);
        for (qreal y = table.top(); y < table.bottom(); y += 4)
            painter.drawLine(QPointF(table.left(), y), QPointF(table.right(), y));
    }
}

} // namespace lm::client
