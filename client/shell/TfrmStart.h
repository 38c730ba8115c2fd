#pragma once

#include "platform/widgets/Form.h"

namespace lm::shell {

// The splash picture. At start-up it stays on screen without reacting to clicks; as the about
// box it is shown modally and a click on the picture closes it.
class TfrmStart : public widgets::Form
{
    Q_OBJECT

public:
    enum Mode { Splash, About };
    explicit TfrmStart(Mode mode, QWidget *parent = nullptr);

    static void showAbout(QWidget *parent);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Mode m_mode;
};

} // namespace lm::shell
