#pragma once

#include "platform/dataset/ClientDataSet.h"

namespace lm {

// Makes another row the active one (and the state what OnCalcFields or OnFilterRecord should
// see) for as long as it lives, also when a hook throws.
class ClientDataSet::StateScope
{
public:
    StateScope(ClientDataSet &dataSet, DataSetState state, Row *calcRow, const Row *readRow)
        : m_dataSet(dataSet), m_state(dataSet.m_state), m_calcRow(dataSet.m_calcRow),
          m_readRow(dataSet.m_readRow)
    {
        dataSet.m_state = state;
        dataSet.m_calcRow = calcRow;
        dataSet.m_readRow = readRow;
    }
    ~StateScope()
    {
        m_dataSet.m_state = m_state;
        m_dataSet.m_calcRow = m_calcRow;
        m_dataSet.m_readRow = m_readRow;
    }
    StateScope(const StateScope &) = delete;
    StateScope &operator=(const StateScope &) = delete;

private:
    ClientDataSet &m_dataSet;
    DataSetState m_state;
    Row *m_calcRow;
    const Row *m_readRow;
};

} // namespace lm
