#pragma once

#include "client/reports/layout/PrintLayout.h"

#include <QPushButton>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QSpinBox;
class QTextCharFormat;
class QTextEdit;
class QToolButton;

namespace lm::client {

// A button showing a colour; a click lets the user choose another.
class ColorButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ColorButton(const QString &text, QWidget *parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

signals:
    void colorChosen(const QColor &color);

private:
    QColor m_color = Qt::white;
};

// Font, font colour and background of a font-and-colour element; a click on the font button
// opens the font dialog.
class FontEditor : public QWidget
{
    Q_OBJECT

public:
    explicit FontEditor(QWidget *parent = nullptr);
    FontSetting setting() const;
    void setSetting(const FontSetting &setting);

private:
    void showFont();

    QPushButton *m_font;
    ColorButton *m_color;
    ColorButton *m_background;
    FontSetting m_setting;
};

// One text band: the rich-text editor with font name, size, bold, italic, underline and colour
// for the selection, the placeholders, whether it prints, background, alignment and border.
class TextSectionEditor : public QWidget
{
    Q_OBJECT

public:
    TextSectionEditor(const QString &name, QWidget *parent = nullptr);
    TextSection section() const;
    void setSection(const TextSection &section);
    QTextEdit *editor() const { return m_edit; }
    QCheckBox *printBox() const { return m_print; }

private:
    void applyFormat(const std::function<void(QTextCharFormat &)> &change);
    void showFormat();
    void showAlignment(int id);

    QTextEdit *m_edit;
    QFontComboBox *m_fontName;
    QSpinBox *m_fontSize;
    QToolButton *m_bold, *m_italic, *m_underline;
    ColorButton *m_textColor;
    QCheckBox *m_print;
    ColorButton *m_background;
    QButtonGroup *m_alignment;
    QComboBox *m_frame;
};

// Column titles, rows, page subtotal or total: font and background, line spacing, grid lines
// and line style.
class CellSectionEditor : public QWidget
{
    Q_OBJECT

public:
    CellSectionEditor(const QString &name, QWidget *parent = nullptr);
    CellSection section() const;
    void setSection(const CellSection &section);
    QLineEdit *spacingEdit() const { return m_spacing; }

private:
    void checkSpacing();

    FontEditor *m_font;
    QLineEdit *m_spacing;
    QString m_acceptedSpacing;  // the last spacing that could be used
    QComboBox *m_frame;
    QButtonGroup *m_style;
};

// A miniature of the page: the paper's proportions, its margins and the table's place.
class PagePreview : public QWidget
{
    Q_OBJECT

public:
    explicit PagePreview(QWidget *parent = nullptr);
    void setPage(const QSizeF &paperMm, bool landscape, const QMarginsF &marginsMm, int tableColumns);
    QSize sizeHint() const override { return {120, 160}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF m_paper{210, 297};
    QMarginsF m_margins{10, 10, 10, 20};
    int m_tables = 1;
};

} // namespace lm::client
