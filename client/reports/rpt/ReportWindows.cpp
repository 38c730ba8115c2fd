/*
 * Maps the class names of the four summary report windows to factories, each building its window
 * under the given parent. The registry can then create a window from its name alone.
 */
#include "client/reports/rpt/ReportWindows.h"

#include "client/reports/rpt/SummaryReports.h"
#include "platform/widgets/WindowRegistry.h"

namespace lm::client {

void registerReportWindows(widgets::WindowRegistry &registry)
{
    registry.add(QStringLiteral("TFrmRptXjyhHZ"), [](QWidget *parent) { return new TFrmRptXjyhHZ(parent); });
    registry.add(QStringLiteral("TFrmRptSzLsz"), [](QWidget *parent) { return new TFrmRptSzLsz(parent); });
    registry.add(QStringLiteral("TFrmRptSzHZ"), [](QWidget *parent) { return new TFrmRptSzHZ(parent); });
    registry.add(QStringLiteral("TFrmRptSzMx"), [](QWidget *parent) { return new TFrmRptSzMx(parent); });
}

} // namespace lm::client
