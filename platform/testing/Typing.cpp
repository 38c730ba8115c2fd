/*
 * Clears the line edit by selecting all and pressing Delete, then types each character.
 */
#include "platform/testing/Typing.h"

#include <QLineEdit>
#include <QTest>

namespace lm::testing {

void typeInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    for (const QChar c : text) {
        // Characters above ASCII have no key code, so they are sent as Key_unknown with the
        // character as the event's text.
        if (c.unicode() < 128)
            QTest::keyClick(box, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace lm::testing
