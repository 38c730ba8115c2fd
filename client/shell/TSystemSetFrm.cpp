/*
 * Edits the open account set's CompanyInfo row through TfrmComEdit, whose fields are bound to the
 * CompanyInfo data source, together with values that live outside the row: the lists' default date
 * range in the system set file, the report-design flag, and the six margins, which are shown as
 * separate fields but stored joined in fExcelPageSetup. FormShow fills these unbound controls and
 * records the audit-level count as shown. btnOk_NewClick validates them, puts the margins into the
 * row, refuses a changed audit-level count while audited documents exist, then saves through the
 * base class. StatementsSavedWith and StepsSavedWith add the audit-level rewrite and a guard step
 * to that save, and MyAfterApplyUpdates writes the local settings afterwards.
 */
#include "client/shell/TSystemSetFrm.h"

#include "client/basedata/framework/ApplyChanges.h"
#include "client/data/ClientPaths.h"
#include "client/data/ListPeriodSettings.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Settings.h"
#include "client/reports/layout/LayoutFiles.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/StrUtil.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/DbButtonEdit.h"
#include "platform/widgets/DbCheckBox.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/WindowRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lm::shell {

namespace {

const QString kCompanyInfo = QStringLiteral("CompanyInfo");
const QString kPageSetup = QStringLiteral("fExcelPageSetup");
const QString kAuditNum = QStringLiteral("fAuditNum");

// name is the edit's object name, caption its label and the one named in the error message,
// byDefault its text until FormShow finds a stored setup.
struct Margin
{
    const char *name;
    const char *caption;
    const char *byDefault;
};

// The six margins in the order the stored text joins them.
const Margin kMargins[] = {
    {"edtTopMargin", "上", "1.5"},      {"edtBottomMargin", "下", "1.5"},   {"edtLeftMargin", "左", "1"},
    {"edtRightMargin", "右", "1"},      {"edtHeaderMargin", "页眉", "0.5"}, {"edtFooterMargin", "页脚", "0.5"},
};

// The date ranges of the document lists, in the order of ListPeriodSettings::Range.
const char *const kRanges[] = {"当日", "当月", "当日前", "时间由", "所有"};

// Shown both when the check before saving finds audited documents and when the save's guard
// refuses.
const QString kAuditedDocuments =
    QStringLiteral("重新设置多层审核时，不能有已经审核的单据。请把已经审核的单据全部消审！");

// A page margin as typed: a decimal number, not negative ("1.5", "0").
bool isMargin(const QString &text)
{
    // The text is trimmed first: " 1.5 " passes, "abc" fails to parse, and "-1" parses but is
    // refused.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && value >= 0;
}

} // namespace

TSystemSetFrm::TSystemSetFrm(QWidget *parent)
    : client::TfrmComEdit(parent)
    , m_orderAffectsStock(new widgets::DbCheckBox(QStringLiteral("销售订单影响库存")))
    , m_auditNum(new widgets::DbComboBox)
    , m_templateFile(new widgets::DbButtonEdit)
    , m_range(new QButtonGroup(this))
    , m_day(new QSpinBox)
    , m_dateA(new widgets::DateEdit)
    , m_dateB(new widgets::DateEdit)
{
    setObjectName(QStringLiteral("SystemSetFrm"));
    setWindowTitle(QStringLiteral("系统设置"));
    CaptionOverride = windowTitle();
    // One row, edited in place: no stepping (Ctrl+PageUp/PageDown included) and no new row.
    for (QPushButton *hidden : {btnPrior, btnNext, btnInsert_New}) {
        // Disabling as well as hiding keeps their shortcuts from firing.
        hidden->hide();
        hidden->setEnabled(false);
    }
    // Every bound control on the three pages uses this one source, so they edit the same row.
    DataSource *source = &client::Data().dataSource(kCompanyInfo);

    // 基本信息: the captions keep their columns ("邮政编码" is fWhich, "传真" fPostCode,
    // "电子信箱" fHomePage), which stored account sets rely on.
    RzDBEdit_ID->bind(source, QStringLiteral("fCompanyName"));
    addField(QStringLiteral("企业名称："), RzDBEdit_ID);
    const QList<QPair<const char *, const char *>> basics = {
        {"fLawMan", "联系人："}, {"fAddress", "联系地址："}, {"fWhich", "邮政编码："},
        {"fTel", "联系电话："},  {"fPostCode", "传真："},    {"fHomePage", "电子信箱："},
    };
    for (const auto &[column, caption] : basics) {
        auto *edit = new widgets::DbEdit;
        // column + 1 drops the leading "f": "fLawMan" becomes "edtLawMan".
        edit->setObjectName(QStringLiteral("edt") + QLatin1String(column + 1));
        edit->bind(source, QLatin1String(column));
        addField(QString::fromUtf8(caption), edit);
    }

    // 单据: stock effect of sales orders, audit levels, the lists' default date range.
    m_billsPage = newPage(QStringLiteral("TabSheet2"), QStringLiteral("单据"));
    auto *billsLayout = new QVBoxLayout(m_billsPage);
    m_orderAffectsStock->setObjectName(QStringLiteral("chkIsOrderKC"));
    m_orderAffectsStock->bind(source, QStringLiteral("fIsOrderKC"));
    billsLayout->addWidget(m_orderAffectsStock);
    auto *auditRow = new QHBoxLayout;
    m_auditNum->setObjectName(QStringLiteral("cbAuditNum"));
    // Items are "1" to "10", index 0 holding "1".
    for (int levels = 1; levels <= 10; ++levels)
        m_auditNum->addItem(QString::number(levels));
    m_auditNum->bind(source, kAuditNum);
    m_auditNum->setMinimumWidth(80);
    auditRow->addWidget(new QLabel(QStringLiteral("多层审核")));
    auditRow->addWidget(m_auditNum);
    auditRow->addStretch();
    billsLayout->addLayout(auditRow);

    auto *rangeBox = new QGroupBox(QStringLiteral("单据列表默认日期"));
    rangeBox->setObjectName(QStringLiteral("grpDateRange"));
    auto *rangeLayout = new QGridLayout(rangeBox);
    // Each button's id is its index in kRanges, which follows ListPeriodSettings::Range, so
    // checkedId() can be stored directly as itemIndex.
    for (int i = 0; i < int(std::size(kRanges)); ++i) {
        auto *choice = new QRadioButton(QString::fromUtf8(kRanges[i]));
        choice->setObjectName(QStringLiteral("rbRange%1").arg(i));
        m_range->addButton(choice, i);
        rangeLayout->addWidget(choice, i, 0);
    }
    m_day->setObjectName(QStringLiteral("spnDay"));
    // The day count is limited to 1 to 30.
    m_day->setRange(1, 30);
    m_day->setSuffix(QStringLiteral(" 天"));
    auto *day = new QHBoxLayout;
    day->addWidget(m_day);
    day->addStretch();
    // Row numbers equal the button ids, so the day field sits beside "当日前" and the dates beside
    // "时间由".
    rangeLayout->addLayout(day, client::ListPeriodSettings::DaysBefore, 1);
    auto *dates = new QHBoxLayout;
    m_dateA->setObjectName(QStringLiteral("dtpDateA"));
    m_dateB->setObjectName(QStringLiteral("dtpDateB"));
    for (widgets::DateEdit *date : {m_dateA, m_dateB})
        date->setMinimumWidth(120);
    dates->addWidget(m_dateA);
    dates->addWidget(new QLabel(QStringLiteral("至")));
    dates->addWidget(m_dateB);
    dates->addStretch();
    rangeLayout->addLayout(dates, client::ListPeriodSettings::Between, 1);
    rangeLayout->setColumnStretch(1, 1);
    billsLayout->addWidget(rangeBox);
    billsLayout->addStretch();
    // Only the newly checked button triggers the update; the one switched off also emits
    // idToggled, with checked false.
    on(m_range, &QButtonGroup::idToggled, [this](int, bool checked) {
        if (checked)
            enableRangeFields();
    });

    // 打印设置: page margins and the spreadsheet template.
    m_printPage = newPage(QStringLiteral("TabSheet3"), QStringLiteral("打印设置"));
    auto *printLayout = new QVBoxLayout(m_printPage);
    auto *marginBox = new QGroupBox(QStringLiteral("页边距"));
    auto *marginLayout = new QGridLayout(marginBox);
    for (int i = 0; i < int(std::size(kMargins)); ++i) {
        // The defaults stay when the stored page setup has fewer than six pieces.
        auto *edit = new QLineEdit(QLatin1String(kMargins[i].byDefault));
        edit->setObjectName(QLatin1String(kMargins[i].name));
        m_margins << edit;
        // Two margins per row: i / 2 is the row, labels in columns 0 and 2, edits in 1 and 3; i =
        // 3 ("右") goes to row 1, label in column 2, edit in column 3.
        marginLayout->addWidget(new QLabel(QString::fromUtf8(kMargins[i].caption)), i / 2, (i % 2) * 2);
        marginLayout->addWidget(edit, i / 2, (i % 2) * 2 + 1);
    }
    printLayout->addWidget(marginBox);
    auto *templateBox = new QGroupBox(QStringLiteral("打印模板设置"));
    auto *templateLayout = new QFormLayout(templateBox);
    m_templateFile->setObjectName(QStringLiteral("edtExportModalFile"));
    m_templateFile->bind(source, QStringLiteral("fExportModalFile"));
    templateLayout->addRow(QStringLiteral("Excel模板文件"), m_templateFile);
    auto *headRows = new widgets::DbEdit;
    headRows->setObjectName(QStringLiteral("edtExportModalRow"));
    headRows->bind(source, QStringLiteral("fExportModalRow"));
    templateLayout->addRow(QStringLiteral("表头行数"), headRows);
    printLayout->addWidget(templateBox);
    // Whether the detail reports offer "打印预览(&V)", the print layouts of their grid.
    m_reportDesign = new QCheckBox(QStringLiteral("报表打印格式设计"));
    m_reportDesign->setObjectName(QStringLiteral("chkReportDesign"));
    printLayout->addWidget(m_reportDesign);
    printLayout->addStretch();
    on(m_templateFile, &widgets::DbButtonEdit::buttonClicked, [this] { browseTemplate(); });

    resize(520, 360);
}

QWidget *TSystemSetFrm::newPage(const QString &name, const QString &title)
{
    auto *page = new QWidget(PageControl1);
    page->setObjectName(name);
    PageControl1->addTab(page, title);
    return page;
}

void TSystemSetFrm::FormShow()
{
    const client::ListPeriodSettings period =
        client::ListPeriodSettings::read(client::clientPaths().systemSetFile(), 1, Clock::today());
    // button() returns null for an id outside 0 to 4, and then "当日" is checked instead.
    QAbstractButton *range = m_range->button(period.itemIndex);
    (range ? range : m_range->button(client::ListPeriodSettings::Today))->setChecked(true);
    m_day->setValue(period.day);
    m_reportDesign->setChecked(client::reportDesignEnabled());
    m_dateA->setValue(period.dateA);
    m_dateB->setValue(period.dateB);
    // Called directly because setChecked on an already checked button emits no toggle.
    enableRangeFields();

    // The row as stored now, unless an edit of it is still pending.
    ClientDataSet &company = client::Data().dataSet(kCompanyInfo);
    // Refreshing only when no change is pending keeps an unsaved edit of the row from being
    // discarded.
    if (company.isActive() && company.changeCount() == 0)
        company.refresh();
    TfrmComEdit::FormShow();
    // Read after the base FormShow has loaded the row; btnOk_NewClick and StatementsSavedWith
    // compare against it.
    m_shownAuditNum = EditDataSet->fieldByName(kAuditNum)->asInteger();

    // At least six pieces are needed; extra pieces are ignored, and with fewer the fields keep
    // what they had.
    const QStringList pieces = SplitString(EditDataSet->fieldByName(kPageSetup)->asString(), QStringLiteral(","));
    if (pieces.size() > 5) {
        for (int i = 0; i < m_margins.size(); ++i)
            m_margins[i]->setText(pieces.at(i));
    }
}

void TSystemSetFrm::enableRangeFields()
{
    // With nothing checked, checkedId() is -1 and all three fields are disabled.
    m_day->setEnabled(m_range->checkedId() == client::ListPeriodSettings::DaysBefore);
    const bool between = m_range->checkedId() == client::ListPeriodSettings::Between;
    m_dateA->setEnabled(between);
    m_dateB->setEnabled(between);
}

void TSystemSetFrm::browseTemplate()
{
    widgets::FileDialogRequest request;
    request.title = QStringLiteral("Excel模板文件");
    request.directory = client::clientPaths().clientDir();
    request.filter = QStringLiteral("所有文件(*.*)|*.*|Excel 2000 模板(*.xls)|*.xls|Excel 2007 模板(*.xlsx)|*.xlsx");
    const QString file = widgets::fileDialogs().openFileName(this, request);
    if (file.isEmpty())
        return;
    // The row must be in edit state before the field can be set.
    if (!EditDataSet->isEditing())
        EditDataSet->edit();
    EditDataSet->fieldByName(QStringLiteral("fExportModalFile"))->setAsString(QDir::toNativeSeparators(file));
}

int TSystemSetFrm::chosenAuditNum() const
{
    return EditDataSet->fieldByName(kAuditNum)->asInteger();
}

bool TSystemSetFrm::checkDateRange()
{
    // Only "时间由" is checked; equal dates are accepted.
    if (m_range->checkedId() != client::ListPeriodSettings::Between || m_dateA->value() <= m_dateB->value())
        return true;
    PageControl1->setCurrentWidget(m_billsPage);
    widgets::messageBox(QStringLiteral("单据列表默认日期的开始日期不能晚于结束日期，请重新输入！"), windowTitle(),
                        widgets::MessageIcon::Warning);
    m_dateA->setFocus();
    return false;
}

bool TSystemSetFrm::checkPrintSettings()
{
    for (int i = 0; i < m_margins.size(); ++i) {
        // The first invalid margin stops the loop: with "abc" in the third field the message names
        // "左".
        if (isMargin(m_margins[i]->text()))
            continue;
        PageControl1->setCurrentWidget(m_printPage);
        widgets::messageBox(QStringLiteral("页边距“%1”必须是数字（单位：厘米，例如 1.5），请重新输入！")
                                .arg(QString::fromUtf8(kMargins[i].caption)),
                            windowTitle(), widgets::MessageIcon::Warning);
        m_margins[i]->setFocus();
        m_margins[i]->selectAll();
        return false;
    }
    const QString file = m_templateFile->text().trimmed();
    // An empty template is allowed; the suffix is compared case-insensitively, so "T.XLSX" passes
    // and "t.xls" does not.
    if (!file.isEmpty() && QFileInfo(file).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0) {
        PageControl1->setCurrentWidget(m_printPage);
        widgets::messageBox(QStringLiteral("Excel模板文件必须是 Excel 2007 及以后的 .xlsx 文件（%1 不是），"
                                           "请另存为 .xlsx 后重新选择！")
                                .arg(file),
                            windowTitle(), widgets::MessageIcon::Warning);
        m_templateFile->setFocus();
        return false;
    }
    return true;
}

void TSystemSetFrm::btnOk_NewClick()
{
    // Both checks run before the row is touched, so a refused entry changes nothing in the
    // dataset.
    if (!checkDateRange() || !checkPrintSettings())
        return;
    ClientDataSet &company = *EditDataSet;
    // The row is put into edit state either way, so the page setup field can be set next.
    if (company.isEditing())
        company.updateRecord();
    else
        company.edit();
    QStringList margins;
    for (const QLineEdit *margin : std::as_const(m_margins))
        margins << margin->text().trimmed();
    // Joined in kMargins order, e.g. "1.5,1.5,1,1,0.5,0.5", the order FormShow splits it in.
    company.fieldByName(kPageSetup)->setAsString(margins.join(QLatin1Char(',')));

    const bool levelsChanged = chosenAuditNum() != m_shownAuditNum;
    // Kept as a lambda so the count query runs only when the levels changed.
    const auto anyAudited = [] {
        return client::QueryScalar(client::Data(), client::sql::auditedDocumentCount()).toInt() > 0;
    };
    // Refused before the save; the form stays open with its entries.
    if (levelsChanged && anyAudited()) {
        widgets::showMessage(kAuditedDocuments);
        return;
    }
    try {
        // The base save runs the server batch, including the guard step that StepsSavedWith puts
        // first.
        TfrmComEdit::btnOk_NewClick();
    } catch (const DataError &) {
        // The guard in the save's transaction refused: a document was audited since the check.
        if (!levelsChanged || !anyAudited())
            throw;
        widgets::showMessage(kAuditedDocuments);
    }
}

QStringList TSystemSetFrm::StatementsSavedWith()
{
    const int levels = chosenAuditNum();
    // An unchanged count adds no statements.
    if (levels == m_shownAuditNum)
        return {};
    // All items are deleted, then one is inserted per level from 2 up: 3 levels give the delete
    // plus inserts for 2 and 3; 1 level gives only the delete.
    QStringList statements{client::sql::deleteAuditLevelItems()};
    for (int level = 2; level <= levels; ++level)
        statements << client::sql::insertAuditLevelItem(level);
    return statements;
}

QList<remote::BatchStep> TSystemSetFrm::StepsSavedWith()
{
    QList<remote::BatchStep> steps = TfrmComEdit::StepsSavedWith();
    // An empty batch saves nothing, so no guard is added.
    if (steps.isEmpty())
        return steps;
    // The guard goes first in the batch with requireRows set; btnOk_NewClick turns the DataError
    // of a refusal into the audited-documents message.
    remote::BatchStep guard = client::executeSteps({client::sql::auditLevelGuard()}).constFirst();
    guard.requireRows = true;
    steps.prepend(guard);
    return steps;
}

void TSystemSetFrm::MyAfterApplyUpdates()
{
    client::ListPeriodSettings period;
    period.itemIndex = m_range->checkedId();
    period.day = m_day->value();
    period.dateA = m_dateA->value();
    period.dateB = m_dateB->value();
    const QString file = client::clientPaths().systemSetFile();
    // A failed write is reported but does not undo the saved row.
    if (!period.write(file))
        widgets::messageBox(QStringLiteral("无法写入文件 %1，单据列表的默认日期没有保存。").arg(QDir::toNativeSeparators(file)),
                            windowTitle(), widgets::MessageIcon::Error);
    try {
        // A failure here is shown on its own and does not hide the restart notice that follows.
        client::setReportDesignEnabled(m_reportDesign->isChecked());
    } catch (const DataError &e) {
        widgets::messageBox(QStringLiteral("“报表打印格式设计”没有保存：%1").arg(e.message()), windowTitle(),
                            widgets::MessageIcon::Error);
    }
    widgets::showMessage(QStringLiteral("修改系统设置后，请关闭软件重新登录！"));
}

void registerSettingsWindows(widgets::WindowRegistry &registry)
{
    // The window is created under this name, with the given parent.
    registry.add(QStringLiteral("TSystemSetFrm"), [](QWidget *parent) { return new TSystemSetFrm(parent); });
}

} // namespace lm::shell
