#pragma once

#include "platform/widgets/Form.h"

#include <QPoint>

class QLineEdit;
class QPushButton;

namespace lm::shell {

// The server address dialog: a borderless picture with one field, filled from SysConfig.ini
// and written back to it.
class TFrmSeverAdress : public widgets::Form
{
    Q_OBJECT

public:
    explicit TFrmSeverAdress(const QString &sysConfigFile, QWidget *parent = nullptr);

protected:
    void formShow() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void confirm();

    QString m_sysConfigFile;
    QLineEdit *m_host;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_dragging = false;
    QPoint m_dragOffset;
};

} // namespace lm::shell
