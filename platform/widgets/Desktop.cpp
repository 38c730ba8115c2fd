/*
 * Supplies the desktop service. A Qt-based default lives as a function-local static, and
 * setDesktop can put another object in its place.
 */
#include "platform/widgets/Desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace lm::widgets {
namespace {

class QtDesktop : public Desktop
{
public:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }

    bool startCalculator() override
    {
        // LM_CALCULATOR names a calculator of the user's choice; otherwise the first one found.
        QStringList candidates;
        const QString chosen = qEnvironmentVariable("LM_CALCULATOR");
        if (!chosen.isEmpty())
            candidates << chosen;
        candidates << QStringLiteral("gnome-calculator") << QStringLiteral("kcalc")
                   << QStringLiteral("galculator") << QStringLiteral("mate-calc")
                   << QStringLiteral("xcalc");
        for (const QString &name : candidates) {
            const QString program = QStandardPaths::findExecutable(name);
            // Candidates are tried in order: the first one found on the PATH that starts wins.
            if (!program.isEmpty() && QProcess::startDetached(program, {}))
                return true;
        }
        return false;
    }

    void beep() override { QApplication::beep(); }
};

QtDesktop &qtDesktop()
{
    static QtDesktop service;
    return service;
}

// Not owned. setDesktop returns the previous service so that a caller can restore it, and nullptr
// brings back the Qt default.
Desktop *installed = nullptr;

} // namespace

Desktop &desktop()
{
    return installed ? *installed : qtDesktop();
}

Desktop *setDesktop(Desktop *service)
{
    Desktop *previous = installed;
    installed = service;
    return previous;
}

} // namespace lm::widgets
