#pragma once

#include "client/basedata/framework/TfrmComEdit.h"

#include <QList>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace lm::widgets {
class DateEdit;
class DbButtonEdit;
class DbCheckBox;
class DbComboBox;
class WindowRegistry;
} // namespace lm::widgets

namespace lm::shell {

// "系统设置": the one CompanyInfo row of the open account set (company data, number of audit
// levels, whether sales orders affect stock, spreadsheet page setup and template) and this
// computer's default date range of the document lists (System/SystemSet.ini, section
// CurrentWork). A new number of audit levels is refused while any document has passed an audit
// level or the stock ledger has rows; otherwise the audit-level items are rewritten in the
// same server transaction as the row. The running client keeps what it read at start.
class TSystemSetFrm : public client::TfrmComEdit
{
    Q_OBJECT

public:
    explicit TSystemSetFrm(QWidget *parent = nullptr);

    void FormShow() override;
    void btnOk_NewClick() override;
    void MyAfterApplyUpdates() override;
    QStringList StatementsSavedWith() override;
    QList<remote::BatchStep> StepsSavedWith() override;

private:
    QWidget *newPage(const QString &name, const QString &title);
    void browseTemplate();
    void enableRangeFields();
    // False, with a message and the focus on the first date, when the range "时间由" starts
    // after it ends.
    bool checkDateRange();
    // False, with a message and the focus on the field, when a margin is not a number or the
    // template is not an .xlsx file.
    bool checkPrintSettings();
    int chosenAuditNum() const;

    QWidget *m_billsPage = nullptr;
    QWidget *m_printPage = nullptr;
    QList<QLineEdit *> m_margins; // top, bottom, left, right, header, footer
    widgets::DbCheckBox *m_orderAffectsStock;
    QCheckBox *m_reportDesign; // this computer's System/DefRpt.ini, not the account set
    widgets::DbComboBox *m_auditNum;
    widgets::DbButtonEdit *m_templateFile;
    QButtonGroup *m_range;
    QSpinBox *m_day;
    widgets::DateEdit *m_dateA;
    widgets::DateEdit *m_dateB;
    int m_shownAuditNum = 0;
};

// Registers TSystemSetFrm for the main window's "系统设置".
void registerSettingsWindows(widgets::WindowRegistry &registry);

} // namespace lm::shell
