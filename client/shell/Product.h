/*
 * Gathers the product's fixed texts in one place, so the splash, about and contact screens all
 * show the same title, version and contact details.
 */
#pragma once

#include <QString>

namespace lm::shell {

// The product's own texts and addresses.
inline QString productTitle() { return QStringLiteral("岚木记账财务软件"); }
inline QString productVersion() { return QStringLiteral("V1.0"); }
inline QString productHomePage() { return QStringLiteral("https://lanmu.example.org/"); }
inline QString contactMail() { return QStringLiteral("service@lanmu.example.org"); }
inline QString contactIm() { return QStringLiteral("QQ 800000000"); }
inline QString contactImLink() { return QStringLiteral("https://lanmu.example.org/contact"); }

} // namespace lm::shell
