/*
 * Connects one dataset to its controls and to a window's hooks. The dataset, the only other class
 * that can reach the private notification methods, calls them. Each one, while the source is
 * enabled, emits Qt signals for controls and then runs the matching hook in m_events. setDataSet
 * and setEnabled emit dataSetChanged and stateChanged so controls re-read everything.
 * updateDataNotification gathers refusals that slots leave through refuseUpdate and throws the
 * first one after all slots have run.
 */
#include "platform/dataset/DataSource.h"

#include "platform/dataset/ClientDataSet.h"

#include <utility>

namespace lm {

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::~DataSource()
{
    // If the dataset is still alive it is told to drop this source; the QPointer is already null
    // if the dataset was destroyed first.
    if (m_dataSet)
        m_dataSet->detach(this);
}

void DataSource::setDataSet(ClientDataSet *dataSet)
{
    // Rebinding to the same dataset does nothing, so controls are not made to re-read.
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->detach(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->attach(this);
    // Emitted even when unbinding to nullptr; controls then see state() as Inactive.
    emit dataSetChanged();
    emit stateChanged();
}

void DataSource::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    // Notifications are dropped rather than queued while disabled, so re-enabling has to tell
    // controls to re-read everything.
    m_enabled = enabled;
    emit dataSetChanged();
    emit stateChanged();
}

ClientDataSet *DataSource::dataSet() const
{
    return m_dataSet;
}

DataSetState DataSource::state() const
{
    return (m_dataSet && m_enabled) ? m_dataSet->state() : DataSetState::Inactive;
}

bool DataSource::edit()
{
    if (!m_dataSet || !m_enabled)
        return false;
    // Only a browsing dataset is switched into Edit; in Insert or Edit it is already editing, and
    // in the other states the result is whatever isEditing reports, without a state change.
    if (m_autoEdit && m_dataSet->state() == DataSetState::Browse)
        m_dataSet->edit();
    return m_dataSet->isEditing();
}

void DataSource::dataChangeHook(Field *field)
{
    if (m_events.onDataChange)
        m_events.onDataChange(field);
}

void DataSource::stateNotification()
{
    // Dropped, not deferred; setEnabled(true) makes up for it with a full re-read.
    if (!m_enabled)
        return;
    // Signals go first, so controls already show the new state when the window's hook runs or
    // throws.
    emit stateChanged();
    if (m_events.onStateChange)
        m_events.onStateChange();
}

void DataSource::fieldNotification(Field *field, int row)
{
    if (!m_enabled)
        return;
    // The display row is given first, then the field, so a grid repaints one cell row and bound
    // controls for that field refresh.
    emit rowChanged(row);
    emit dataChanged(field);
    dataChangeHook(field);
}

void DataSource::recordNotification(int row)
{
    if (!m_enabled)
        return;
    emit rowChanged(row);
    emit dataChanged(nullptr);
    dataChangeHook(nullptr);
}

void DataSource::scrollNotification()
{
    if (!m_enabled)
        return;
    emit scrolled();
    emit dataChanged(nullptr);
    dataChangeHook(nullptr);
}

void DataSource::dataSetNotification()
{
    if (!m_enabled)
        return;
    emit dataSetChanged();
    emit dataChanged(nullptr);
    dataChangeHook(nullptr);
}

void DataSource::rowInsertedNotification(int row)
{
    // Row-level changes reach only signals; no window hook corresponds to them.
    if (m_enabled)
        emit rowInserted(row);
}

void DataSource::rowRemovedNotification(int row)
{
    if (m_enabled)
        emit rowRemoved(row);
}

void DataSource::rowMovedNotification(int from, int to)
{
    if (m_enabled)
        emit rowMoved(from, to);
}

void DataSource::rowsAppendedNotification(int first, int last)
{
    if (m_enabled)
        emit rowsAppended(first, last);
}

void DataSource::refuseUpdate(std::exception_ptr error)
{
    // Later refusals in the same round are discarded.
    if (!m_refusal)
        m_refusal = std::move(error);
}

void DataSource::updateDataNotification()
{
    if (!m_enabled)
        return;
    // Each round starts empty, so only refusals made by this round's slots count.
    m_refusal = nullptr;
    emit updateData();
    // Checked after emit returns, so every control has written its text before the post or move
    // fails; exchange clears the stored error, and onUpdateData is skipped.
    if (m_refusal)
        std::rethrow_exception(std::exchange(m_refusal, nullptr));
    if (m_events.onUpdateData)
        m_events.onUpdateData();
}

void DataSource::dataSetDestroyed()
{
    // The dataset is being destroyed, so no detach is attempted.
    m_dataSet = nullptr;
    emit dataSetChanged();
    emit stateChanged();
}

} // namespace lm
