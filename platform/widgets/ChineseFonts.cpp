/*
 * Picks the first installed family from a fixed preference list, matched case-insensitively. It
 * registers that family as the substitute for Windows Chinese font names and then sets the
 * application font.
 */
#include "platform/widgets/ChineseFonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace lm::widgets {

QString installChineseFonts()
{
    static const char *const candidates[] = {
        "WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Serif CJK SC",
        "AR PL UMing CN", "AR PL UKai CN", "Droid Sans Fallback",
    };
    const QStringList families = QFontDatabase::families();
    QString found;
    for (const char *name : candidates) {
        const QString family = QString::fromUtf8(name);
        if (families.contains(family, Qt::CaseInsensitive)) {
            found = family;
            break;
        }
    }
    // When no candidate is installed, nothing is substituted and the application font stays as it
    // was.
    if (found.isEmpty())
        return found;
    for (const char *alias : {"宋体", "新宋体", "SimSun", "NSimSun", "黑体", "SimHei", "MS Sans Serif"})
        QFont::insertSubstitution(QString::fromUtf8(alias), found);
    // The font is named by the alias, so it resolves through the substitution registered just
    // above.
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    QApplication::setFont(font);
    return found;
}

} // namespace lm::widgets
