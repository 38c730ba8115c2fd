#pragma once

#include <QDate>
#include <QString>

class QWidget;

namespace lm::client { class ClientConnection; class ClientPaths; }

namespace lm::shell {

// "备份数据": a consistent snapshot of the open account set, saved where the user chooses.
void backupAccountSet(client::ClientConnection &connection, const client::ClientPaths &paths, QWidget *parent);
// "恢复数据": a backup file the user picks, uploaded and registered as a new account set.
void restoreAccountSet(client::ClientConnection &connection, const client::ClientPaths &paths, QWidget *parent);

// code + "_" + yyyymmdd + "_LmData.mdb"
QString proposedBackupName(const QString &code, const QDate &day);

} // namespace lm::shell
