#include "platform/core/ChineseLocale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

namespace lm {

void prepareChineseLocale()
{
    // The C library takes its locale from the environment now. Where zh_CN.UTF-8 is not
    // installed, the application's own setlocale(LC_ALL, "") then fails and leaves this one
    // in place, rather than the bare "C" locale, in which the window system would receive
    // Chinese window titles as Latin-1.
    std::setlocale(LC_ALL, "");
    qputenv("LC_TIME", "zh_CN.UTF-8");
}

bool installChineseLocale()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace lm
