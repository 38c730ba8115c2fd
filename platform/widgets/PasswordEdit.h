#pragma once

#include <QLineEdit>

namespace lm::widgets {

// A password field that masks every character with "*".
class PasswordEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit PasswordEdit(QWidget *parent = nullptr);
};

} // namespace lm::widgets
