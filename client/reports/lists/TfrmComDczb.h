#pragma once

#include "client/reports/lists/TfrmComDcrq.h"

#include <QPointer>

namespace lm::client {

class TfrmComDj;

// The document list proper: opens the document window (by its class name, modally) to add
// ("A"/"I"), change ("M") or view ("V", "查看(&V)") the current document, and deletes a whole
// document with Ctrl+Del ("删除(&D)"): header and lines in one server transaction, refused
// for a document any audit level has touched and for a user without the document's Delete
// right. A concrete list names its tables, its document window and the document's rights
// object, and builds its query in OpenDataSet.
class TfrmComDczb : public TfrmComDcrq
{
    Q_OBJECT

public:
    explicit TfrmComDczb(QWidget *parent = nullptr);

    QString HeaderTable;     // for the delete
    QString LineTable;
    QString LineDataSet;     // the data module's dataset of the lines ("Fykz")
    QString DocumentClass;   // the document window's class ("TfrmFykz")
    QString DocumentObject;  // its rights object ("mnuFykz")
    QPointer<TfrmComDj> DocumentForm; // while it is shown
    QAction *aView;

    virtual void aViewExecute();
    void FormShow() override;
    void SetButton() override;
    void LoadEditForm(const QString &mode) override;
    void aDelExecute() override;
    bool FormKeyDown(QKeyEvent *event) override;

private:
    bool mayDelete() const;
};

} // namespace lm::client
