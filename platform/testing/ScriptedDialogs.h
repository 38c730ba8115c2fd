#pragma once

#include "platform/widgets/FileDialogs.h"

#include <QList>
#include <QStringList>

namespace lm::testing {

// Stands in for the file dialogs while it lives: records every request and answers with the
// next queued path (an empty one, or none queued, means the user cancelled).
class ScriptedDialogs : public widgets::FileDialogs
{
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void answer(const QString &path) { m_answers.append(path); }
    const QList<widgets::FileDialogRequest> &requests() const { return m_requests; }

    QString saveFileName(QWidget *parent, const widgets::FileDialogRequest &request) override;
    QString openFileName(QWidget *parent, const widgets::FileDialogRequest &request) override;

private:
    QString next(const widgets::FileDialogRequest &request);

    widgets::FileDialogs *m_previous;
    QList<widgets::FileDialogRequest> m_requests;
    QStringList m_answers;
};

} // namespace lm::testing
