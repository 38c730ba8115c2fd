#pragma once

#include <QString>

namespace lm::client {

// SysConfig.ini, the server's address. Written as an INI file (section "hostname", key
// "hostname"); read as plain name=value lines, taking the first line named "HostName" in any
// case and in any section, so that a file holding only such a line works too. A "Port" line,
// read the same way, chooses another port than the server's default. A file without a host
// (or with an empty one) means this computer, 127.0.0.1.
namespace SysConfig {

QString readHost(const QString &file);
quint16 readPort(const QString &file);
// Writes the host into the file, keeping whatever else it holds.
void writeHost(const QString &file, const QString &host);

} // namespace SysConfig

} // namespace lm::client
