#include "platform/widgets/Guard.h"

#include "platform/core/Errors.h"
#include "platform/widgets/Messages.h"


namespace lm::widgets {

namespace {
void showError(const QString &text)
{
    // Showing the error must not throw in turn: a failing message service would end the program.
    try {
        messageBox(text, applicationTitle(), MessageIcon::Error);
    } catch (...) {
        qWarning("%s", qPrintable(text));
    }
}
} // namespace

bool guard(const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const Abort &) {
    } catch (const DataError &e) {
        showError(e.message());
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    } catch (...) {
        showError(QStringLiteral("未知错误"));
    }
    return false;
}

} // namespace lm::widgets
