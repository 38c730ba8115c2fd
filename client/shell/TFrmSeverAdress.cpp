/*
 * Asks for the server's host name or IP address in a frameless dialog drawn over a picture.
 * formShow makes sure SysConfig.ini exists, then fills the field from it; confirm trims the text,
 * writes it only when it differs from the stored host, and accepts. The picture and caption let
 * mouse presses through, so the three mouse handlers can drag the whole window by any point
 * outside the field and buttons.
 */
#include "client/shell/TFrmSeverAdress.h"

#include "client/data/SysConfig.h"
#include "client/shell/Pictures.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace lm::shell {

TFrmSeverAdress::TFrmSeverAdress(const QString &sysConfigFile, QWidget *parent)
    : Form(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_sysConfigFile(sysConfigFile)
{
    setObjectName(QStringLiteral("FrmSeverAdress"));
    setWindowTitle(QStringLiteral("服务器名称或IP地址"));
    setFixedSize(360, 170);

    auto *background = new QLabel(this);
    background->setObjectName(QStringLiteral("Image1"));
    background->setPixmap(addressPicture(size()));
    background->setGeometry(rect());
    // Presses on the picture reach the dialog's own mousePressEvent, which starts the drag.
    background->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *caption = new QLabel(windowTitle(), this);
    caption->setObjectName(QStringLiteral("Label1"));
    caption->setGeometry(30, 52, 300, 20);
    // The caption lets presses through as well, so it drags the window like the picture.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);

    // This default is what a missing SysConfig.ini is created with in formShow.
    m_host = new QLineEdit(QStringLiteral("127.0.0.1"), this);
    m_host->setObjectName(QStringLiteral("Edit1"));
    m_host->setGeometry(30, 76, 300, 24);

    m_ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setGeometry(150, 122, 84, 26);
    // With autoDefault off, focusing a button does not make it the dialog's default.
    m_ok->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setGeometry(246, 122, 84, 26);
    m_cancel->setAutoDefault(false);

    on(m_ok, &QPushButton::clicked, [this] { confirm(); });
    on(m_cancel, &QPushButton::clicked, [this] { reject(); });
}

void TFrmSeverAdress::formShow()
{
    if (!QFileInfo::exists(m_sysConfigFile))
        client::SysConfig::writeHost(m_sysConfigFile, m_host->text().trimmed());
    m_host->setText(client::SysConfig::readHost(m_sysConfigFile));
    m_host->setFocus();
}

void TFrmSeverAdress::confirm()
{
    const QString host = m_host->text().trimmed();
    // The field shows the trimmed text even if the dialog stays open.
    m_host->setText(host);
    // The file is left as it is when it already names this host (a file holding only a port
    // line means 127.0.0.1 and stays so).
    if (host != client::SysConfig::readHost(m_sysConfigFile))
        client::SysConfig::writeHost(m_sysConfigFile, host);
    accept();
}

// The picture serves as the caption bar: any button but the right one drags the window.
void TFrmSeverAdress::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton) {
        m_dragging = true;
        // The offset is from the window frame's top-left to the cursor: pressing at (500,300) with
        // the frame at (400,250) gives (100,50), so moving the cursor to (600,400) puts the frame
        // at (500,350).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    Form::mousePressEvent(event);
}

void TFrmSeverAdress::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
    Form::mouseMoveEvent(event);
}

void TFrmSeverAdress::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing any button, the right one included, ends a drag.
    m_dragging = false;
    Form::mouseReleaseEvent(event);
}

} // namespace lm::shell
