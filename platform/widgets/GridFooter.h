#pragma once

#include <QColor>
#include <QHash>
#include <QWidget>

namespace lm::widgets {

class DbGrid;

// The footer row of a DbGrid: under chosen columns the sum of their field over all rows,
// formatted with the field's display format, or a fixed text ("合计"). It follows the
// grid's column widths, order and horizontal scrolling. Sums over a dataset read in packets
// need every row: they are computed after the rows change (queued, while the footer is shown)
// or when text() asks, never while painting, which shows the sums computed last.
class GridFooter : public QWidget
{
    Q_OBJECT

public:
    explicit GridFooter(DbGrid *grid);

    void setSum(const QString &fieldName, bool on);
    bool hasSum(const QString &fieldName) const { return m_sums.contains(fieldName.toUpper()); }
    void setText(const QString &fieldName, const QString &text);
    void clearColumns();
    // What the footer shows under the field's column ("" when nothing).
    QString text(const QString &fieldName) const;
    void setColor(const QColor &color);
    QColor color() const { return m_color; }

    // The rows changed: the sums are computed again once control returns to the event loop.
    void invalidate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString sumText(const QString &key) const;
    void queueSums();
    void computeSums();
    void widenColumnsToTexts();

    static constexpr int TextMargin = 3;

    DbGrid *m_grid;
    QHash<QString, QString> m_texts;   // upper-cased field name -> fixed text
    QHash<QString, bool> m_sums;       // upper-cased field name -> summed
    mutable QHash<QString, QString> m_sumCache;
    QColor m_color;
    bool m_sumsQueued = false;
};

} // namespace lm::widgets
