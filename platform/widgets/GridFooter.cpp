/*
 * Paints a footer row under a DbGrid, showing under each column either a fixed text or the sum of
 * its field, all keyed by upper-cased field name. setSum, clearColumns and invalidate empty the
 * sum cache and queue one computeSums through the event loop while the footer is visible.
 * computeSums fills m_sumCache through sumText, widens columns and repaints. paintEvent reads only
 * the cache, so painting never fetches rows, while text() computes a missing sum on demand.
 */
#include "platform/widgets/GridFooter.h"

#include "platform/core/FloatFormat.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"

#include <QHeaderView>
#include <QPainter>
#include <exception>

namespace lm::widgets {

GridFooter::GridFooter(DbGrid *grid)
    : QWidget(grid), m_grid(grid), m_color(grid->palette().color(QPalette::Button))
{
}

void GridFooter::setSum(const QString &fieldName, bool on)
{
    // Upper-casing makes every lookup ignore case.
    if (on)
        m_sums.insert(fieldName.toUpper(), true);
    else
        m_sums.remove(fieldName.toUpper());
    // A changed set of summed fields needs its sums computed again.
    invalidate();
}

void GridFooter::setText(const QString &fieldName, const QString &text)
{
    if (text.isEmpty())
        m_texts.remove(fieldName.toUpper());
    else
        m_texts.insert(fieldName.toUpper(), text);
    // Fixed texts need no recompute, only wider columns and a repaint.
    widenColumnsToTexts();
    update();
}

void GridFooter::clearColumns()
{
    m_sums.clear();
    m_texts.clear();
    invalidate();
}

void GridFooter::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void GridFooter::invalidate()
{
    m_sumCache.clear();
    queueSums();
    update();
}

void GridFooter::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    queueSums();
}

void GridFooter::queueSums()
{
    // The flag merges many row changes into one pass; a hidden footer waits for showEvent to queue
    // it.
    if (m_sumsQueued || m_sums.isEmpty() || !isVisible())
        return;
    m_sumsQueued = true;
    QMetaObject::invokeMethod(this, &GridFooter::computeSums, Qt::QueuedConnection);
}

void GridFooter::computeSums()
{
    // Reading the remaining packets inserts rows, which invalidates the footer again: still
    // queued until every sum is in.
    for (auto it = m_sums.constBegin(); it != m_sums.constEnd(); ++it)
        sumText(it.key());
    m_sumsQueued = false;
    widenColumnsToTexts();
    update();
}

// A total cut at the column's edge reads as another number: columns grow to show their footer.
void GridFooter::widenColumnsToTexts()
{
    QHeaderView *header = m_grid->horizontalHeader();
    const DataSetModel *model = m_grid->dataSetModel();
    const QFontMetrics metrics(font());
    for (int column = 0; column < model->columnCount(); ++column) {
        const Field *field = model->fieldAt(column);
        if (header->isSectionHidden(column) || !field)
            continue;
        const QString key = field->fieldName().toUpper();
        const QString shown = m_sums.contains(key) ? m_sumCache.value(key) : m_texts.value(key);
        // Room for the text, the margin on each side and 2 more pixels: a 50 px total needs 50 + 6
        // + 2 = 58. Columns only grow here, never shrink.
        const int needed = metrics.horizontalAdvance(shown) + 2 * TextMargin + 2;
        if (!shown.isEmpty() && header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
}

QString GridFooter::text(const QString &fieldName) const
{
    const QString key = fieldName.toUpper();
    if (m_sums.contains(key))
        return sumText(key);
    return m_texts.value(key);
}

QString GridFooter::sumText(const QString &key) const
{
    // An empty result is cached too, so a failed or unknown field is not retried until invalidate.
    if (auto cached = m_sumCache.constFind(key); cached != m_sumCache.constEnd())
        return *cached;
    QString result;
    ClientDataSet *ds = m_grid->dataSetModel()->dataSet();
    // An inactive dataset or a name with no field leaves the text empty.
    Field *field = ds && ds->isActive() ? ds->findField(key) : nullptr;
    if (field) {
        double sum = 0;
        try {
            ds->fetchAll(); // the sum covers every row of the result, not only those read
            // The callback adds the field's value as a float for each display row.
            for (int row = 0; row < ds->displayRowCount(); ++row)
                ds->readDisplayRow(row, [&] { sum += field->asFloat(); });
            // Without a display format the general number format is used.
            result = field->displayFormat().isEmpty() ? formatGeneral(sum) : formatFloat(sum, field->displayFormat());
        } catch (const std::exception &e) {
            // The error is logged with the field's name; the sum stays empty and is cached.
            qWarning("%s: %s", qPrintable(key), e.what());
        }
    }
    m_sumCache.insert(key, result);
    return result;
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    const QHeaderView *header = m_grid->horizontalHeader();
    const DataSetModel *model = m_grid->dataSetModel();
    // Offset of the grid's viewport from the footer, so footer cells line up with the grid's
    // cells.
    const int left = m_grid->viewport()->geometry().left() - geometry().left();
    // Clipped to the viewport's width so cells scrolled out of view do not paint beside it.
    painter.setClipRect(QRect(left, 0, m_grid->viewport()->width(), height()));
    painter.setPen(palette().color(QPalette::Mid));
    for (int column = 0; column < model->columnCount(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        // sectionViewportPosition follows moved columns and horizontal scrolling.
        const QRect cell(left + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(cell.topRight(), cell.bottomRight());
        const Field *field = model->fieldAt(column);
        const QString key = field->fieldName().toUpper();
        const QString shown = m_sums.contains(key) ? m_sumCache.value(key) : m_texts.value(key);
        if (shown.isEmpty())
            continue;
        painter.setPen(palette().color(QPalette::WindowText));
        const QRect textRect = cell.adjusted(TextMargin, 0, -TextMargin, 0);
        // Still too narrow (the user made it so): the cut shows as "…", never as other digits.
        painter.drawText(textRect, int(field->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(shown, Qt::ElideRight, textRect.width()));
    }
    // The top border spans the whole footer, outside the clip.
    painter.setClipping(false);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().topLeft(), rect().topRight());
}

} // namespace lm::widgets
