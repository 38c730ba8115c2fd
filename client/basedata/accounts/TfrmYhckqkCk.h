#pragma once

#include "platform/widgets/Form.h"

class QLabel;
class QPushButton;

namespace lm::client {

// "银行存款/取款": one transfer, read-only, as the report drill-down opens it by ID:
//     TfrmYhckqkCk view(id, parent);
//     view.exec();
// The row is read when the window is shown; "关闭" or Esc closes it.
class TfrmYhckqkCk : public widgets::Form
{
    Q_OBJECT

public:
    explicit TfrmYhckqkCk(qint64 id, QWidget *parent = nullptr);

    qint64 transferId() const { return m_id; }
    // The value shown beside a caption, by column: RQ, JSR, aZCZHMC, aZRZHMC, PH, JE, BZ.
    QLabel *valueLabel(const QString &column) const;
    QPushButton *closeButton() const { return m_close; }

protected:
    void formShow() override;

private:
    qint64 m_id;
    QPushButton *m_close;
    bool m_read = false;
};

} // namespace lm::client
