/*
 * Runs the dialog that lists, adds, copies, deletes, previews and prints a report window's print
 * layouts, and edits one layout on a second page of the same dialog. A stacked widget switches
 * between the list page and the designer. designLayout reads a layout file into the designer's
 * controls through showSettings, and saveDesign and previewDesign collect them back into a
 * PrintLayout through settings(). Preview and print on the list page read the saved file each
 * time, so designer edits reach them only after a save. reportGrid and openPrintLayouts describe a
 * data grid and run the dialog over it; the chosen default layout is handed back to m_files when
 * the dialog closes.
 */
#include "client/reports/layout/TfrmSetPrint.h"

#include "client/reports/layout/LayoutEditors.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "platform/print/BandedReport.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace lm::client {
namespace {

const QString kCaption = QStringLiteral("资料打印");
const QString kNamePrompt = QStringLiteral("报表名称");
// Appended to the auto-margin check box's caption while more than one table column is set, and
// removed again when the count drops back to 1.
const QString kAutoMarginsOff = QStringLiteral(" (设置分栏打印不能使用此功能)");

// Builds a millimetre spin box from 0 up to maximum with one decimal place; for example
// millimetres("edtPageTop", 200) accepts 0.0 to 200.0.
QDoubleSpinBox *millimetres(const QString &name, double maximum)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setRange(0, maximum);
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

// Wraps one widget in a titled group box; the box's layout reparents the widget, so the box owns
// it.
QGroupBox *group(const QString &title, QWidget *content)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(content);
    return box;
}

// Returns the item texts in row order; settings() uses it to store the printed and available
// column entries in list order.
QStringList entriesOf(const QListWidget *list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->item(i)->text();
    return entries;
}

// Clears first, so entries from a layout shown earlier never remain in the list.
void setEntries(QListWidget *list, const QStringList &entries)
{
    list->clear();
    list->addItems(entries);
}

// Removes a layout's file, or finds it gone already; false, after the message, when it stays.
bool removeLayoutFile(const QString &file, const QString &title)
{
    // QFile::remove also fails when the file does not exist, so the exists check separates the
    // cases: a missing file counts as removed and only a file that remains gives false.
    if (QFile::remove(file) || !QFile::exists(file))
        return true;
    widgets::messageBox(QStringLiteral("无法删除报表设置文件 %1").arg(QDir::toNativeSeparators(file)), title,
                        widgets::MessageIcon::Error);
    return false;
}

} // namespace

// The list page is the stacked widget's first page, so the dialog opens on it.
TfrmSetPrint::TfrmSetPrint(const ReportGrid &grid, QWidget *parent, const LayoutFiles &files)
    : widgets::Form(parent), m_grid(grid), m_files(files), m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("frmSetPrint"));
    setWindowTitle(kCaption);
    setEnterMovesFocus(false);
    // Both pages are built before anything is filled in, because fillLayouts, enableCommands and
    // the focus calls below use the widgets they create.
    m_listPage = buildListPage();
    m_designer = buildDesigner();
    m_pages->addWidget(m_listPage);
    m_pages->addWidget(m_designer);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    // Printers, the layouts of the window, the default layout.
    const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
    // For this non-editable combo box, setCurrentText only selects an existing entry, so an
    // unknown default printer leaves the first entry selected; with no printers the text stays
    // empty, which printLayout checks.
    cbPrinter->addItems(QPrinterInfo::availablePrinterNames());
    cbPrinter->setCurrentText(defaultPrinter);
    // An empty name matches no layout, so the first layout, if any, becomes current.
    fillLayouts(QString());
    // The leading blank entry stands for "no default layout"; deleteLayout and formClose rely on
    // it being index 0.
    cbDefault->addItem(QString());
    cbDefault->addItems(m_files.names(m_grid.windowName));
    const int chosen = cbDefault->findText(m_files.defaultLayout(m_grid.windowName));
    // findText gives -1 when the stored default is not among the names; both that and a match on
    // the blank entry end on index 0.
    cbDefault->setCurrentIndex(chosen > 0 ? chosen : 0);
    // With no layouts yet the only useful command is Add, so it gets the focus; otherwise Preview
    // does.
    if (lstReports->count() == 0)
        btnAdd->setFocus();
    else
        btnPreview->setFocus();
    resize(760, 560);
}

QWidget *TfrmSetPrint::buildListPage()
{
    auto *page = new QWidget;
    lstReports = new QListWidget;
    lstReports->setObjectName(QStringLiteral("lstReports"));
    cbPrinter = new QComboBox;
    cbPrinter->setObjectName(QStringLiteral("cbPrinter"));
    cbDefault = new QComboBox;
    cbDefault->setObjectName(QStringLiteral("cbDefault"));
    edtCopies = new QSpinBox;
    edtCopies->setObjectName(QStringLiteral("edtCopies"));
    // The copy count from 1 to 100 is passed to the engine by printed(), for both preview and
    // print.
    edtCopies->setRange(1, 100);
    rbAll = new QRadioButton(QStringLiteral("全部"));
    rbPages = new QRadioButton(QStringLiteral("页数"));
    rbAll->setChecked(true);
    edtFromPage = new QSpinBox;
    edtToPage = new QSpinBox;
    // Page numbers run from 1 to 9999 and stay disabled until the page-range radio button is
    // chosen.
    for (QSpinBox *pageNumber : {edtFromPage, edtToPage}) {
        pageNumber->setRange(1, 9999);
        pageNumber->setEnabled(false);
    }
    // Only toggles of rbPages are watched; selecting rbAll unchecks rbPages, which disables both
    // boxes again.
    on(rbPages, &QRadioButton::toggled, [this](bool on) {
        edtFromPage->setEnabled(on);
        edtToPage->setEnabled(on);
    });

    auto *settings = new QFormLayout;
    settings->addRow(QStringLiteral("打印机:"), cbPrinter);
    settings->addRow(QStringLiteral("默认报表:"), cbDefault);
    settings->addRow(QStringLiteral("份数:"), edtCopies);
    auto *range = new QHBoxLayout;
    range->addWidget(rbAll);
    range->addWidget(rbPages);
    range->addWidget(edtFromPage);
    range->addWidget(new QLabel(QStringLiteral("至")));
    range->addWidget(edtToPage);
    range->addStretch();
    settings->addRow(QStringLiteral("范围:"), range);

    // Each button calls a member function through a member pointer, so the same helper wires every
    // command.
    auto button = [this](const QString &name, const QString &text, void (TfrmSetPrint::*slot)()) {
        auto *b = new QPushButton(text);
        b->setObjectName(name);
        on(b, &QPushButton::clicked, [this, slot] { (this->*slot)(); });
        return b;
    };
    btnPreview = button(QStringLiteral("btnPreview"), QStringLiteral("预览(&V)"), &TfrmSetPrint::previewLayout);
    // As the default button, Preview is what Enter triggers on the list page.
    btnPreview->setDefault(true);
    btnPrint = button(QStringLiteral("btnPrint"), QStringLiteral("打印(&P)"), &TfrmSetPrint::printLayout);
    btnAdd = button(QStringLiteral("btnAdd"), QStringLiteral("新增(&A)"), &TfrmSetPrint::addLayout);
    btnSet = button(QStringLiteral("btnSet"), QStringLiteral("设置(&S)"), &TfrmSetPrint::designLayout);
    btnSaveAs = button(QStringLiteral("btnSaveAs"), QStringLiteral("另存为 "), &TfrmSetPrint::saveLayoutAs);
    btnDelete = button(QStringLiteral("btnDelete"), QStringLiteral("删除(&D)"), &TfrmSetPrint::deleteLayout);
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    on(btnClose, &QPushButton::clicked, [this] { reject(); });
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnPreview, btnPrint, btnAdd, btnSet, btnSaveAs, btnDelete, btnClose})
        buttons->addWidget(b);
    buttons->addStretch();

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("报表格式:")));
    left->addWidget(lstReports, 1);
    left->addLayout(settings);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    // Every change of the current row re-evaluates which commands need a selected layout.
    on(lstReports, &QListWidget::currentRowChanged, [this] { enableCommands(); });
    on(lstReports, &QListWidget::itemDoubleClicked, [this] { previewLayout(); });
    return page;
}

// Builds the designer: three tabs of settings on the left, and on the right the page preview with
// Save, Initialise, Cancel and Preview.
QWidget *TfrmSetPrint::buildDesigner()
{
    auto *page = new QWidget;
    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("pcDesign"));
    tabs->addTab(buildTablePage(), QStringLiteral("表格"));
    tabs->addTab(buildColumnsPage(), QStringLiteral("栏目"));
    tabs->addTab(buildPaperPage(), QStringLiteral("纸张及页码"));

    auto button = [this](const QString &name, const QString &text, void (TfrmSetPrint::*slot)()) {
        auto *b = new QPushButton(text);
        b->setObjectName(name);
        on(b, &QPushButton::clicked, [this, slot] { (this->*slot)(); });
        return b;
    };
    btnSave = button(QStringLiteral("btnSave"), QStringLiteral("保存(&S)"), &TfrmSetPrint::saveDesign);
    btnInit = button(QStringLiteral("btnInit"), QStringLiteral("初始化 "), &TfrmSetPrint::resetDesign);
    btnCancel = button(QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"), &TfrmSetPrint::cancelDesign);
    btnDesignPreview = button(QStringLiteral("btnDesignPreview"), QStringLiteral("预览(&V)"), &TfrmSetPrint::previewDesign);
    // m_preview draws the page outline; enableMargins is what feeds it size, orientation, margins
    // and the table-column count.
    m_preview = new PagePreview;
    auto *side = new QVBoxLayout;
    side->addWidget(m_preview);
    for (QPushButton *b : {btnSave, btnInit, btnCancel, btnDesignPreview})
        side->addWidget(b);
    side->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(tabs, 1);
    layout->addLayout(side);
    return page;
}

// Builds the table tab with one sub-tab per band: five text-section editors, the content tab with
// column titles and rows, and the sums tab with subtotal, total and the sum columns.
QWidget *TfrmSetPrint::buildTablePage()
{
    auto *sections = new QTabWidget;
    sections->setObjectName(QStringLiteral("pcTable"));
    pageHeader = new TextSectionEditor(QStringLiteral("Ym"));
    title = new TextSectionEditor(QStringLiteral("Bt"));
    tableHeader = new TextSectionEditor(QStringLiteral("Bgbt"));
    tableFooter = new TextSectionEditor(QStringLiteral("Bw"));
    pageFooter = new TextSectionEditor(QStringLiteral("Yj"));

    // 内容: column titles and rows.
    auto *content = new QWidget;
    columnTitles = new CellSectionEditor(QStringLiteral("Lm"));
    rows = new CellSectionEditor(QStringLiteral("Ny"));
    m_odd = new ColorButton(QStringLiteral("单行颜色"));
    m_odd->setObjectName(QStringLiteral("pnlOdd"));
    m_even = new ColorButton(QStringLiteral("双行颜色"));
    m_even->setObjectName(QStringLiteral("pnlEven"));
    cbXh = new QCheckBox(QStringLiteral("打印序号"));
    cbXh->setObjectName(QStringLiteral("cbXh"));
    cbHh = new QCheckBox(QStringLiteral("未页空行"));
    cbHh->setObjectName(QStringLiteral("cbHh"));
    edtLmsl = new QSpinBox;
    edtLmsl->setObjectName(QStringLiteral("edtLmsl"));
    // The table-column count runs from 1 to 20; any value above 1 switches the margin controls
    // over in enableMargins.
    edtLmsl->setRange(1, 20);
    // The gap between table columns, 0 to 200 mm, is editable only while more than one table
    // column is set.
    edtLf = millimetres(QStringLiteral("edtLf"), 200);
    auto *rowOptions = new QGridLayout;
    rowOptions->addWidget(m_odd, 0, 0);
    rowOptions->addWidget(m_even, 0, 1);
    rowOptions->addWidget(cbXh, 0, 2);
    rowOptions->addWidget(cbHh, 0, 3);
    rowOptions->addWidget(new QLabel(QStringLiteral("分栏")), 1, 0);
    rowOptions->addWidget(edtLmsl, 1, 1);
    rowOptions->addWidget(new QLabel(QStringLiteral("栏宽")), 1, 2);
    rowOptions->addWidget(edtLf, 1, 3);
    auto *rowsBox = new QGroupBox(QStringLiteral("正文"));
    auto *rowsLayout = new QVBoxLayout(rowsBox);
    rowsLayout->addWidget(rows);
    rowsLayout->addLayout(rowOptions);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(group(QStringLiteral("栏目标题"), columnTitles));
    contentLayout->addWidget(rowsBox);
    contentLayout->addStretch();
    // Changing the table-column count re-evaluates the margin controls and redraws the preview.
    on(edtLmsl, &QSpinBox::valueChanged, [this] { enableMargins(); });

    // 合计: page subtotal and total with the sum columns.
    auto *sums = new QWidget;
    subtotal = new CellSectionEditor(QStringLiteral("Xj"));
    total = new CellSectionEditor(QStringLiteral("Hj"));
    cbXj = new QCheckBox(QStringLiteral("页小计"));
    cbXj->setObjectName(QStringLiteral("cbXj"));
    cbHj = new QCheckBox(QStringLiteral("合计"));
    cbHj->setObjectName(QStringLiteral("cbHj"));
    // Its items become checkable in showSettings; settings() turns each item's text and check
    // state into a SumColumn.
    TotalList = new QListWidget;
    TotalList->setObjectName(QStringLiteral("TotalList"));
    auto *sumsLayout = new QVBoxLayout(sums);
    sumsLayout->addWidget(cbXj);
    sumsLayout->addWidget(subtotal);
    sumsLayout->addWidget(cbHj);
    sumsLayout->addWidget(total);
    sumsLayout->addWidget(new QLabel(QStringLiteral("合计栏目:")));
    sumsLayout->addWidget(TotalList, 1);

    // The sub-tabs follow the order of the printed page, from page header down to page footer.
    sections->addTab(pageHeader, QStringLiteral("页眉"));
    sections->addTab(title, QStringLiteral("标题"));
    sections->addTab(tableHeader, QStringLiteral("表头"));
    sections->addTab(content, QStringLiteral("内容"));
    sections->addTab(sums, QStringLiteral("合计"));
    sections->addTab(tableFooter, QStringLiteral("表尾"));
    sections->addTab(pageFooter, QStringLiteral("页脚"));
    return sections;
}

// Builds the columns tab: available and printed entries side by side, move buttons with Ctrl+arrow
// shortcuts, and a hidden panel for setting column widths.
QWidget *TfrmSetPrint::buildColumnsPage()
{
    auto *page = new QWidget;
    DstList = new QListWidget;
    DstList->setObjectName(QStringLiteral("DstList"));
    SrcList = new QListWidget;
    SrcList->setObjectName(QStringLiteral("SrcList"));
    // Both lists allow several selected entries and moving them between each other by dragging.
    // The fixed-width font is there because columnEntry pads each caption with blanks to 50
    // display cells before its field, so the fields line up only in a monospace font.
    for (QListWidget *list : {DstList, SrcList}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setDragDropMode(QAbstractItemView::DragDrop);
        list->setDefaultDropAction(Qt::MoveAction);
        QFont fixed = list->font();
        fixed.setFamily(QStringLiteral("monospace"));
        fixed.setStyleHint(QFont::TypeWriter);
        list->setFont(fixed);
    }
    // Connects the same action to both the button and a keyboard shortcut created on the page, so
    // clicking and pressing the keys do the same thing.
    auto button = [this, page](const QString &name, const QString &text, const QKeySequence &key, auto action) {
        auto *b = new QPushButton(text);
        b->setObjectName(name);
        on(b, &QPushButton::clicked, action);
        auto *shortcut = new QShortcut(key, page);
        on(shortcut, &QShortcut::activated, action);
        return b;
    };
    // Add appends the selected available entries to the end of the printed list; Remove below
    // moves selected printed entries back the same way.
    auto *add = button(QStringLiteral("btnAddColumn"), QStringLiteral("增加一个打印栏目 (Ctrl+Right)"), QKeySequence(Qt::CTRL | Qt::Key_Right),
                       [this] { moveEntries(SrcList, DstList); });
    auto *remove = button(QStringLiteral("btnRemoveColumn"), QStringLiteral("取消当前所选定的打印栏目 (Ctrl+Left)"), QKeySequence(Qt::CTRL | Qt::Key_Left),
                          [this] { moveEntries(DstList, SrcList); });
    // Up and Down move the current printed entry by one row, which changes the print order.
    auto *up = button(QStringLiteral("btnColumnUp"), QStringLiteral("将栏目上移一行 (Ctrl+Up)"), QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { moveEntry(-1); });
    auto *down = button(QStringLiteral("btnColumnDown"), QStringLiteral("将栏目下移一行 (Ctrl+Down)"), QKeySequence(Qt::CTRL | Qt::Key_Down),
                        [this] { moveEntry(1); });
    auto *widths = new QPushButton(QStringLiteral("设置栏目宽度"));
    widths->setObjectName(QStringLiteral("btnColWidth"));
    on(widths, &QPushButton::clicked, [this] { showColumnWidths(); });
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {add, remove, up, down, widths})
        buttons->addWidget(b);
    buttons->addStretch();

    // The column-width panel: the report's rows with only the printed columns.
    m_widthPanel = new QWidget;
    // The width grid shows the report's own rows without editing; dragging its header sections is
    // how widths are set, and confirmColumnWidths reads the resulting section widths.
    m_widthGrid = new QTableView;
    m_widthGrid->setObjectName(QStringLiteral("dbgColWidth"));
    m_widthGrid->setModel(m_grid.model);
    m_widthGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *confirm = new QPushButton(QStringLiteral("确认"));
    confirm->setObjectName(QStringLiteral("btnConfirmWidth"));
    on(confirm, &QPushButton::clicked, [this] { confirmColumnWidths(); });
    auto *panelLayout = new QVBoxLayout(m_widthPanel);
    panelLayout->addWidget(new QLabel(QStringLiteral("提示: 用鼠标拖动栏目标题间的坚线，即可调整宽度。")));
    panelLayout->addWidget(m_widthGrid, 1);
    panelLayout->addWidget(confirm, 0, Qt::AlignRight);
    // Hidden until showColumnWidths opens it; confirmColumnWidths, Escape and Cancel close it
    // again.
    m_widthPanel->hide();

    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("可选栏目")), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("打印栏目及打印顺序")), 0, 2);
    lists->addWidget(SrcList, 1, 0);
    lists->addLayout(buttons, 1, 1);
    lists->addWidget(DstList, 1, 2);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(lists, 1);
    layout->addWidget(m_widthPanel, 1);
    return page;
}

QWidget *TfrmSetPrint::buildPaperPage()
{
    auto *page = new QWidget;
    cbPageSize = new QComboBox;
    cbPageSize->setObjectName(QStringLiteral("cbPageSize"));
    cbPageSize->addItems(paperNames());
    // Paper width is allowed up to 2000 mm and length up to 5000 mm; margins below go up to 200 mm
    // each.
    edtPageWidth = millimetres(QStringLiteral("edtPageWidth"), 2000);
    edtPageLength = millimetres(QStringLiteral("edtPageLength"), 5000);
    rbPortrait = new QRadioButton(QStringLiteral("纵向(&O)"));
    rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
    rbPortrait1 = new QRadioButton(QStringLiteral("横向(&A)"));
    rbPortrait1->setObjectName(QStringLiteral("rbPortrait1"));
    edtPageTop = millimetres(QStringLiteral("edtPageTop"), 200);
    edtPageBottom = millimetres(QStringLiteral("edtPageBottom"), 200);
    edtPageLeft = millimetres(QStringLiteral("edtPageLeft"), 200);
    edtPageRight = millimetres(QStringLiteral("edtPageRight"), 200);
    cbBj = new QCheckBox(QStringLiteral("自动调整左右边距"));
    cbBj->setObjectName(QStringLiteral("cbBj"));
    // The plain caption is kept so enableMargins can add or drop kAutoMarginsOff without the
    // suffix stacking up on repeated calls.
    m_autoMarginCaption = cbBj->text();
    cbYmfs = new QComboBox;
    cbYmfs->setObjectName(QStringLiteral("cbYmfs"));
    cbYmfs->addItems(pageNumberFormats());
    m_pageNumberFont = new FontEditor;
    m_pageNumberFont->setObjectName(QStringLiteral("YmdyFont"));

    auto *paper = new QGroupBox(QStringLiteral("纸张"));
    auto *paperLayout = new QFormLayout(paper);
    paperLayout->addRow(QStringLiteral("纸张大小"), cbPageSize);
    paperLayout->addRow(QStringLiteral("宽度"), edtPageWidth);
    paperLayout->addRow(QStringLiteral("长度"), edtPageLength);
    auto *orientation = new QHBoxLayout;
    orientation->addWidget(rbPortrait);
    orientation->addWidget(rbPortrait1);
    paperLayout->addRow(QStringLiteral("方向"), orientation);
    auto *margins = new QGroupBox(QStringLiteral("页边距"));
    auto *marginLayout = new QFormLayout(margins);
    marginLayout->addRow(QStringLiteral("上"), edtPageTop);
    marginLayout->addRow(QStringLiteral("下"), edtPageBottom);
    marginLayout->addRow(QStringLiteral("左"), edtPageLeft);
    marginLayout->addRow(QStringLiteral("右"), edtPageRight);
    marginLayout->addRow(cbBj);
    auto *numbers = new QGroupBox(QStringLiteral("页码"));
    auto *numberLayout = new QFormLayout(numbers);
    numberLayout->addRow(QStringLiteral("格式"), cbYmfs);
    numberLayout->addRow(QStringLiteral("字体"), m_pageNumberFont);
    auto *align = new QHBoxLayout;
    // The three radio buttons are indexed 0 left, 1 centre, 2 right, the same numbers
    // PrintLayout::pageNumberAlignment stores.
    const QStringList alignments = {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")};
    for (int i = 0; i < 3; ++i) {
        m_pageAlign[i] = new QRadioButton(alignments.at(i));
        align->addWidget(m_pageAlign[i]);
    }
    numberLayout->addRow(QStringLiteral("位置"), align);
    auto *layout = new QGridLayout(page);
    layout->addWidget(paper, 0, 0);
    layout->addWidget(margins, 0, 1);
    layout->addWidget(numbers, 1, 0, 1, 2);
    layout->setRowStretch(2, 1);

    // When paperSize reports a valid size, width and length take it and are locked; otherwise they
    // keep their values and stay editable. Setting them fires their valueChanged connections,
    // which call enableMargins.
    on(cbPageSize, &QComboBox::currentIndexChanged, [this](int index) {
        const QSizeF size = paperSize(index);
        if (size.isValid()) {
            edtPageWidth->setValue(size.width());
            edtPageLength->setValue(size.height());
        }
        edtPageWidth->setEnabled(!size.isValid());
        edtPageLength->setEnabled(!size.isValid());
    });
    on(cbBj, &QCheckBox::toggled, [this] { enableMargins(); });
    // Any change of paper size, margins, auto-margin choice or orientation re-evaluates the margin
    // controls and redraws the preview.
    for (QDoubleSpinBox *box : {edtPageWidth, edtPageLength, edtPageTop, edtPageBottom, edtPageLeft, edtPageRight})
        on(box, &QDoubleSpinBox::valueChanged, [this] { enableMargins(); });
    on(rbPortrait1, &QRadioButton::toggled, [this] { enableMargins(); });
    return page;
}

// Reloads the names from m_files and selects select, matched as a whole string without regard to
// case; when it is not found, the first row becomes current, or none (-1) when the list is empty.
void TfrmSetPrint::fillLayouts(const QString &select)
{
    lstReports->clear();
    lstReports->addItems(m_files.names(m_grid.windowName));
    const QList<QListWidgetItem *> found = lstReports->findItems(select, Qt::MatchFixedString);
    lstReports->setCurrentRow(found.isEmpty() ? (lstReports->count() > 0 ? 0 : -1) : lstReports->row(found.first()));
    enableCommands();
}

// Preview, Print, Set, Save As and Delete need a selected layout; Add and Close are always
// available.
void TfrmSetPrint::enableCommands()
{
    const bool selected = lstReports->currentItem() != nullptr;
    for (QPushButton *b : {btnPreview, btnPrint, btnSet, btnSaveAs, btnDelete})
        b->setEnabled(selected);
}

// With more than one table column, automatic margins are switched off and captioned so, and the
// gap box is enabled. For example, a count of 2 leaves left and right margins editable even when
// cbBj is checked; a count of 1 with cbBj checked disables them and the gap. The preview then gets
// the page size, orientation, margins in left, top, right, bottom order, and the column count.
void TfrmSetPrint::enableMargins()
{
    const bool columns = edtLmsl->value() > 1;
    cbBj->setEnabled(!columns);
    cbBj->setText(columns ? m_autoMarginCaption + kAutoMarginsOff : m_autoMarginCaption);
    edtLf->setEnabled(columns);
    const bool automatic = cbBj->isChecked() && !columns;
    edtPageLeft->setEnabled(!automatic);
    edtPageRight->setEnabled(!automatic);
    m_preview->setPage({edtPageWidth->value(), edtPageLength->value()}, rbPortrait1->isChecked(),
                       {edtPageLeft->value(), edtPageTop->value(), edtPageRight->value(), edtPageBottom->value()},
                       edtLmsl->value());
}

// An empty result means no selection; every command that uses it returns early then.
QString TfrmSetPrint::selectedLayout() const
{
    const QListWidgetItem *item = lstReports->currentItem();
    return item ? item->text() : QString();
}

// True while the designer page is shown; showPage and formKeyPress depend on it.
bool TfrmSetPrint::designing() const
{
    return m_pages->currentWidget() == m_designer;
}

void TfrmSetPrint::showPage()
{
    // In the designer the title carries m_editing, so designLayout must set that name before
    // calling showPage.
    setWindowTitle(designing() ? QStringLiteral("打印设置 - [%1]").arg(m_editing) : kCaption);
}

// Returns true only with an accepted, trimmed, non-empty name that isPlainLayoutName accepts; on
// Cancel, or after the warning for a refused name, it returns false and the caller stops without
// asking again.
bool TfrmSetPrint::askName(const QString &dialogTitle, const QString &proposal, QString &name)
{
    QInputDialog input(this);
    input.setObjectName(QStringLiteral("InputQuery"));
    input.setWindowTitle(dialogTitle);
    input.setLabelText(kNamePrompt);
    input.setTextValue(proposal);
    if (input.exec() != QDialog::Accepted)
        return false;
    name = input.textValue().trimmed();
    if (name.isEmpty()) {
        widgets::messageBox(kNamePrompt + QStringLiteral("不能为空, 请重输入!"), dialogTitle, widgets::MessageIcon::Warning);
        return false;
    }
    if (!isPlainLayoutName(name)) {
        widgets::messageBox(layoutNameRefusal(), dialogTitle, widgets::MessageIcon::Warning);
        return false;
    }
    return true;
}

// Asks for a name, refuses one already listed, writes a fresh default layout to its file at once,
// then selects it and offers it as a default.
void TfrmSetPrint::addLayout()
{
    const int count = lstReports->count();
    QString name;
    // The proposal is the window caption plus the current count: with two layouts and caption "X"
    // it proposes "X2", with none just "X".
    if (!askName(QStringLiteral("新增"), m_grid.caption + (count > 0 ? QString::number(count) : QString()), name))
        return;
    // MatchFixedString compares without regard to case, so "X2" and "x2" count as the same name.
    if (!lstReports->findItems(name, Qt::MatchFixedString).isEmpty()) {
        widgets::messageBox(QStringLiteral("此报表名称已存在, 请重新新增."), QStringLiteral("新增"), widgets::MessageIcon::Warning);
        return;
    }
    // writeLayout throws DataError when the file cannot be written, which skips the list refresh
    // below, so no entry appears for a file that was never written.
    writeLayout(defaultLayout(m_grid, widgets::applicationTitle(), font()), m_files.fileName(m_grid.windowName, name));
    fillLayouts(name);
    cbDefault->addItem(name);
}

// Loads the selected layout's file into the designer controls, remembers its name in m_editing for
// saving and the title, then switches pages.
void TfrmSetPrint::designLayout()
{
    const QString name = selectedLayout();
    if (name.isEmpty())
        return;
    showSettings(readLayout(m_files.fileName(m_grid.windowName, name), m_grid));
    m_editing = name;
    m_pages->setCurrentWidget(m_designer);
    showPage();
}

// Copies the selected layout's file under a new name and selects the copy.
void TfrmSetPrint::saveLayoutAs()
{
    const QString from = selectedLayout();
    if (from.isEmpty())
        return;
    QString name;
    if (!askName(QStringLiteral("另存 ") + from + QStringLiteral(" 为"), from, name))
        return;
    if (!lstReports->findItems(name, Qt::MatchFixedString).isEmpty()) {
        widgets::messageBox(QStringLiteral("此报表名称已存在, 请重新另存."), QStringLiteral("另存为"), widgets::MessageIcon::Warning);
        return;
    }
    const QString target = m_files.fileName(m_grid.windowName, name);
    // Any file already at the target is removed first, because QFile::copy does not overwrite an
    // existing file.
    if (!removeLayoutFile(target, QStringLiteral("另存为")))
        return;
    if (!QFile::copy(m_files.fileName(m_grid.windowName, from), target))
        throw DataError(QStringLiteral("无法另存报表设置文件 %1").arg(target));
    fillLayouts(name);
    cbDefault->addItem(name);
}

void TfrmSetPrint::deleteLayout()
{
    const QString name = selectedLayout();
    if (name.isEmpty())
        return;
    // The confirmation defaults to No, so Enter alone deletes nothing.
    if (widgets::messageBox(QStringLiteral("确定要删除此份报表吗?"), QStringLiteral("资料删除"), widgets::MessageIcon::Question,
                            widgets::MessageButton::Yes | widgets::MessageButton::No,
                            widgets::MessageButton::No) != widgets::MessageButton::Yes)
        return;
    // The file goes first; the list and default entries are removed only once the file is gone.
    if (!removeLayoutFile(m_files.fileName(m_grid.windowName, name), QStringLiteral("资料删除")))
        return;
    const int row = lstReports->currentRow();
    delete lstReports->takeItem(row);
    // A deleted default leaves no default rather than another layout.
    const int asDefault = cbDefault->findText(name);
    if (asDefault == cbDefault->currentIndex())
        cbDefault->setCurrentIndex(0);
    cbDefault->removeItem(asDefault);
    // The neighbouring row takes the selection: deleting row 2 of 3 selects row 1, and deleting
    // the only layout gives -1, no selection.
    lstReports->setCurrentRow(std::min(row, lstReports->count() - 1));
    enableCommands();
}

// The engine layout for a PrintLayout plus the copy count from the list page; the designer preview
// uses it as well.
print::BandedLayout TfrmSetPrint::printed(const PrintLayout &layout) const
{
    print::BandedLayout banded = bandedLayout(layout, m_grid);
    banded.copies = edtCopies->value();
    return banded;
}

void TfrmSetPrint::previewLayout()
{
    const QString name = selectedLayout();
    if (name.isEmpty())
        return;
    // Reads the saved file each time, so designer changes that were not saved are not shown.
    print::previewReport(*m_grid.model, printed(readLayout(m_files.fileName(m_grid.windowName, name), m_grid)), this);
}

void TfrmSetPrint::printLayout()
{
    const QString name = selectedLayout();
    if (name.isEmpty())
        return;
    // An empty printer name means the combo box has no printers at all.
    if (cbPrinter->currentText().isEmpty()) {
        widgets::messageBox(QStringLiteral("没有可用的打印机，请先安装打印机。"), kCaption, widgets::MessageIcon::Warning);
        return;
    }
    const print::BandedLayout banded = printed(readLayout(m_files.fileName(m_grid.windowName, name), m_grid));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(cbPrinter->currentText());
    if (rbPages->isChecked()) {
        printer.setPrintRange(QPrinter::PageRange);
        // The upper page is never below the lower one: from 5 to 3 prints page 5 only.
        printer.setFromTo(edtFromPage->value(), std::max(edtFromPage->value(), edtToPage->value()));
    }
    print::printReport(*m_grid.model, banded, printer);
}

// Takes widths from an open width panel first so they are saved too. writeLayout throws on
// failure, so the confirmation appears only after a successful write, and the designer stays open.
void TfrmSetPrint::saveDesign()
{
    confirmColumnWidths();
    writeLayout(settings(), m_files.fileName(m_grid.windowName, m_editing));
    widgets::messageBox(QStringLiteral("已保存对此报表设置的修改。"), QStringLiteral("保存设置"), widgets::MessageIcon::Information);
}

// Replaces the controls with a default layout only; nothing is written until Save.
void TfrmSetPrint::resetDesign()
{
    if (widgets::messageBox(QStringLiteral("确定初始化此份报表的设置吗?"), QStringLiteral("初始化"), widgets::MessageIcon::Question,
                            widgets::MessageButton::Yes | widgets::MessageButton::No,
                            widgets::MessageButton::No) == widgets::MessageButton::Yes)
        showSettings(defaultLayout(m_grid, widgets::applicationTitle(), font()));
}

// Leaves the designer without writing; unsaved edits stay in the controls until the next
// designLayout overwrites them through showSettings.
void TfrmSetPrint::cancelDesign()
{
    m_widthPanel->hide();
    m_pages->setCurrentWidget(m_listPage);
    showPage();
}

// Previews the unsaved controls; bandedLayout throws DataError with the spacing problem when a
// typed spacing cannot be used.
void TfrmSetPrint::previewDesign()
{
    confirmColumnWidths();
    print::previewReport(*m_grid.model, printed(settings()), this);
}

// Shows only the printed columns in the width grid and sizes each from its stored width, or from
// its screen width when none is stored.
void TfrmSetPrint::showColumnWidths()
{
    QStringList fields;
    for (const QString &entry : entriesOf(DstList))
        fields << entryField(entry);
    QHeaderView *header = m_widthGrid->horizontalHeader();
    for (const ReportGridColumn &column : std::as_const(m_grid.columns)) {
        // Grid columns without a model column have nothing to show in the grid and are skipped.
        if (column.modelColumn < 0)
            continue;
        const bool printedColumn = fields.contains(column.field, Qt::CaseInsensitive);
        m_widthGrid->setColumnHidden(column.modelColumn, !printedColumn);
        int width = column.width;
        // The loop does not stop at a match, so with duplicate stored fields the last width wins.
        for (const ColumnWidth &w : std::as_const(m_widths)) {
            if (w.field.compare(column.field, Qt::CaseInsensitive) == 0)
                width = w.width;
        }
        header->resizeSection(column.modelColumn, width);
    }
    // Model columns that are not among the grid's visible columns, such as ones hidden on the
    // screen, are hidden as well.
    for (int c = 0; c < m_grid.model->columnCount(); ++c) {
        bool known = false;
        for (const ReportGridColumn &column : std::as_const(m_grid.columns))
            known = known || column.modelColumn == c;
        if (!known)
            m_widthGrid->setColumnHidden(c, true);
    }
    m_widthPanel->show();
}

// Does nothing while the panel is hidden, so Save and Preview take widths from the grid only when
// the panel is open.
void TfrmSetPrint::confirmColumnWidths()
{
    if (m_widthPanel->isHidden())
        return;
    QList<ColumnWidth> widths;
    // Columns shown in the width grid take their current section width; the others keep any width
    // stored earlier, so removing a column from print does not lose its width. A column with
    // neither is dropped, and the result follows the grid's column order.
    for (const ReportGridColumn &column : std::as_const(m_grid.columns)) {
        if (column.modelColumn >= 0 && !m_widthGrid->isColumnHidden(column.modelColumn))
            widths.append({column.field, column.caption, m_widthGrid->columnWidth(column.modelColumn)});
        else {
            for (const ColumnWidth &w : std::as_const(m_widths)) {
                if (w.field.compare(column.field, Qt::CaseInsensitive) == 0)
                    widths.append(w);
            }
        }
    }
    m_widths = widths;
    m_widthPanel->hide();
}

void TfrmSetPrint::moveEntries(QListWidget *from, QListWidget *to)
{
    const QList<QListWidgetItem *> selected = from->selectedItems();
    // An empty selection only beeps.
    if (selected.isEmpty()) {
        QApplication::beep();
        return;
    }
    // takeItem removes the item from the source list without deleting it, and addItem appends it
    // to the end of the target, which then owns it.
    for (QListWidgetItem *item : selected)
        to->addItem(from->takeItem(from->row(item)));
}

void TfrmSetPrint::moveEntry(int step)
{
    const int row = DstList->currentRow();
    const int target = row + step;
    // Beeps when there is no current row or the move would leave the list: row 0 with step -1
    // gives target -1.
    if (row < 0 || target < 0 || target >= DstList->count()) {
        QApplication::beep();
        return;
    }
    // The item is taken out before it is inserted, so the target index refers to the shortened
    // list: row 1 with step 1 in four entries lands at row 2.
    DstList->insertItem(target, DstList->takeItem(row));
    DstList->setCurrentRow(target);
}

// Collects every designer control into a PrintLayout; showSettings does the reverse.
PrintLayout TfrmSetPrint::settings() const
{
    PrintLayout layout;
    layout.gridName = m_grid.gridName;
    layout.pageHeader = pageHeader->section();
    layout.title = title->section();
    layout.tableHeader = tableHeader->section();
    layout.tableFooter = tableFooter->section();
    layout.pageFooter = pageFooter->section();
    layout.columnTitles = columnTitles->section();
    layout.rows = rows->section();
    layout.subtotal = subtotal->section();
    layout.total = total->section();
    layout.oddRows = m_odd->color();
    layout.evenRows = m_even->color();
    layout.sequenceNumbers = cbXh->isChecked();
    layout.blankFill = cbHh->isChecked();
    layout.tableColumns = edtLmsl->value();
    layout.tableGap = edtLf->value();
    layout.subtotals = cbXj->isChecked();
    layout.totals = cbHj->isChecked();
    layout.printed = entriesOf(DstList);
    layout.available = entriesOf(SrcList);
    for (int i = 0; i < TotalList->count(); ++i)
        layout.sumColumns.append({TotalList->item(i)->text(), TotalList->item(i)->checkState() == Qt::Checked});
    layout.widths = m_widths;
    layout.paper = cbPageSize->currentIndex();
    layout.paperWidth = edtPageWidth->value();
    layout.paperLength = edtPageLength->value();
    layout.landscape = rbPortrait1->isChecked();
    layout.top = edtPageTop->value();
    layout.bottom = edtPageBottom->value();
    layout.left = edtPageLeft->value();
    layout.right = edtPageRight->value();
    layout.autoMargins = cbBj->isChecked();
    layout.pageNumberFormat = cbYmfs->currentIndex();
    layout.pageNumberFont = m_pageNumberFont->setting();
    // When no alignment button is checked, the field keeps its default, 2 (right).
    for (int i = 0; i < 3; ++i) {
        if (m_pageAlign[i]->isChecked())
            layout.pageNumberAlignment = i;
    }
    return layout;
}

// Puts every value of a layout into the designer controls.
void TfrmSetPrint::showSettings(const PrintLayout &layout)
{
    pageHeader->setSection(layout.pageHeader);
    title->setSection(layout.title);
    tableHeader->setSection(layout.tableHeader);
    tableFooter->setSection(layout.tableFooter);
    pageFooter->setSection(layout.pageFooter);
    columnTitles->setSection(layout.columnTitles);
    rows->setSection(layout.rows);
    subtotal->setSection(layout.subtotal);
    total->setSection(layout.total);
    m_odd->setColor(layout.oddRows);
    m_even->setColor(layout.evenRows);
    cbXh->setChecked(layout.sequenceNumbers);
    cbHh->setChecked(layout.blankFill);
    edtLmsl->setValue(layout.tableColumns);
    edtLf->setValue(layout.tableGap);
    cbXj->setChecked(layout.subtotals);
    cbHj->setChecked(layout.totals);
    setEntries(DstList, layout.printed);
    setEntries(SrcList, layout.available);
    TotalList->clear();
    for (const SumColumn &sum : layout.sumColumns) {
        auto *item = new QListWidgetItem(sum.entry, TotalList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(sum.checked ? Qt::Checked : Qt::Unchecked);
    }
    m_widths = layout.widths;
    // Width and length are set after the index, so the stored custom size wins over anything the
    // combo box's change signal put there, and a layout whose index did not change still gets its
    // sizes. Index 5 is the custom size and the only one left editable.
    cbPageSize->setCurrentIndex(layout.paper);
    edtPageWidth->setEnabled(layout.paper == 5);
    edtPageLength->setEnabled(layout.paper == 5);
    edtPageWidth->setValue(layout.paper < 5 ? paperSize(layout.paper).width() : layout.paperWidth);
    edtPageLength->setValue(layout.paper < 5 ? paperSize(layout.paper).height() : layout.paperLength);
    (layout.landscape ? rbPortrait1 : rbPortrait)->setChecked(true);
    edtPageTop->setValue(layout.top);
    edtPageBottom->setValue(layout.bottom);
    edtPageLeft->setValue(layout.left);
    edtPageRight->setValue(layout.right);
    cbBj->setChecked(layout.autoMargins);
    cbYmfs->setCurrentIndex(layout.pageNumberFormat);
    m_pageNumberFont->setSetting(layout.pageNumberFont);
    // An out-of-range alignment from a file is clamped, so 7 selects right and -1 selects left.
    m_pageAlign[std::clamp(layout.pageNumberAlignment, 0, 2)]->setChecked(true);
    // Called at the end because the change signals fire only when a value actually changes, so the
    // enabled states and the preview would otherwise stay stale.
    enableMargins();
}

// In the designer, an unmodified Escape first closes an open width panel, then on a second press
// leaves the designer; the key is consumed there. Elsewhere the base form handles it.
bool TfrmSetPrint::formKeyPress(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && designing()) {
        if (!m_widthPanel->isHidden())
            m_widthPanel->hide();
        else
            cancelDesign();
        return true;
    }
    return widgets::Form::formKeyPress(event);
}

void TfrmSetPrint::formClose(int result)
{
    // The blank first entry stores an empty name, that is, no default layout.
    Q_UNUSED(result)
    m_files.setDefaultLayout(m_grid.windowName, cbDefault->currentText());
}

// Describes a data grid for the layouts: window and grid names, caption, model, font and the
// visible columns.
ReportGrid reportGrid(const QWidget &window, const widgets::DbGrid &grid)
{
    ReportGrid info;
    info.windowName = window.objectName();
    info.caption = window.windowTitle();
    info.gridName = grid.objectName();
    info.model = grid.model();
    info.font = grid.font();
    const QHeaderView *header = grid.horizontalHeader();
    const widgets::DataSetModel *model = grid.dataSetModel();
    // Walking visual positions and mapping each to its logical index keeps the columns in screen
    // order even after the user reordered them.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        // Hidden and zero-width columns are not printable and are left out.
        if (header->isSectionHidden(logical) || header->sectionSize(logical) <= 0)
            continue;
        ReportGridColumn column;
        column.modelColumn = logical;
        column.caption = model->headerData(logical, Qt::Horizontal).toString();
        column.width = header->sectionSize(logical);
        // Columns backed by a field take its name, alignment, numeric flag and display format.
        if (const Field *field = model->fieldAt(logical)) {
            column.field = field->fieldName();
            column.alignment = field->alignment();
            column.numeric = field->isNumeric();
            column.displayFormat = field->displayFormat();
        } else {
            // Columns without a field get a generated name, e.g. logical column 3 becomes
            // "Column3".
            column.field = QStringLiteral("Column%1").arg(logical);
        }
        info.columns.append(column);
    }
    return info;
}

void openPrintLayouts(QWidget &window, widgets::DbGrid &grid)
{
    widgets::DataSetModel *model = grid.dataSetModel();
    // Remembers the current row so it can be put back after the dialog.
    const int row = model->currentRow();
    {
        // The inner block destroys the dialog before the row is restored.
        TfrmSetPrint dialog(reportGrid(window, grid), &window);
        dialog.exec();
    }
    // The row is restored only while it still exists in the model.
    if (row >= 0 && row < model->rowCount())
        model->setCurrentRow(row);
}

} // namespace lm::client
