#pragma once

#include "platform/widgets/FileDialogs.h"

#include <QList>
#include <QString>

namespace lm::testing {

// Stands in for the file dialogs while it lives: records every request and answers with the
// next queued path (an empty one, or none queued, means the user cancelled) and, for save
// dialogs, the entry of the type list queued with it (numbered from 1).
class ScriptedDialogs : public widgets::FileDialogs
{
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void answer(const QString &path, int filter = 1) { m_answers.append({path, filter}); }
    const QList<widgets::FileDialogRequest> &requests() const { return m_requests; }

    QString openFileName(QWidget *parent, const widgets::FileDialogRequest &request) override;

protected:
    QString chooseSaveFileName(QWidget *parent, const widgets::FileDialogRequest &request,
                               int &chosenFilter) override;

private:
    struct Answer
    {
        QString path;
        int filter;
    };
    Answer next(const widgets::FileDialogRequest &request);

    widgets::FileDialogs *m_previous;
    QList<widgets::FileDialogRequest> m_requests;
    QList<Answer> m_answers;
};

} // namespace lm::testing
