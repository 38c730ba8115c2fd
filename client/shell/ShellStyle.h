#pragma once

#include <QProxyStyle>

namespace lm::shell {

// The desktop's style, with tooltips that appear and follow one another after 5 ms, and menus
// whose highlighted item Space chooses too.
class ShellStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

} // namespace lm::shell
