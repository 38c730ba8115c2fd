#pragma once

#include "client/reports/layout/LayoutFiles.h"
#include "client/reports/layout/PrintLayout.h"
#include "platform/widgets/Form.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableView;

namespace lm::widgets {
class DbGrid;
}

namespace lm::client {

class CellSectionEditor;
class ColorButton;
class FontEditor;
class PagePreview;
class TextSectionEditor;

// "资料打印": the print layouts of one report window. The list page keeps the named layouts
// (new, save as, delete, default layout), the printer, copies and page range, and previews or
// prints the grid's rows through the chosen layout; "设置(&S)" opens the designer page on the
// layout's file, where every setting is edited and written back by "保存(&S)".
class TfrmSetPrint : public widgets::Form
{
    Q_OBJECT

public:
    explicit TfrmSetPrint(const ReportGrid &grid, QWidget *parent = nullptr,
                          const LayoutFiles &files = LayoutFiles::standard());

    // List page.
    void addLayout();       // "新增(&A)"
    void designLayout();    // "设置(&S)"
    void saveLayoutAs();    // "另存为 "
    void deleteLayout();    // "删除(&D)"
    void previewLayout();   // "预览(&V)": the selected layout as saved
    void printLayout();     // "打印(&P)"
    // Designer page.
    void saveDesign();      // "保存(&S)"
    void resetDesign();     // "初始化 "
    void cancelDesign();    // "取消(&C)"
    void previewDesign();   // "预览(&V)": the settings as they stand
    void showColumnWidths();
    void confirmColumnWidths();

    QString selectedLayout() const;
    bool designing() const;
    // The designer's settings as they stand.
    PrintLayout settings() const;
    void showSettings(const PrintLayout &layout);

    QListWidget *lstReports;
    QComboBox *cbPrinter, *cbDefault;
    QSpinBox *edtCopies, *edtFromPage, *edtToPage;
    QRadioButton *rbAll, *rbPages;
    QPushButton *btnPreview, *btnPrint, *btnAdd, *btnSet, *btnSaveAs, *btnDelete, *btnClose;
    QPushButton *btnSave, *btnInit, *btnCancel, *btnDesignPreview;

    TextSectionEditor *pageHeader, *title, *tableHeader, *tableFooter, *pageFooter;
    CellSectionEditor *columnTitles, *rows, *subtotal, *total;
    QCheckBox *cbXh, *cbHh, *cbXj, *cbHj, *cbBj;
    QSpinBox *edtLmsl;
    QDoubleSpinBox *edtLf;
    QListWidget *DstList, *SrcList, *TotalList;
    QComboBox *cbPageSize, *cbYmfs;
    QDoubleSpinBox *edtPageWidth, *edtPageLength, *edtPageTop, *edtPageBottom, *edtPageLeft, *edtPageRight;
    QRadioButton *rbPortrait, *rbPortrait1;

protected:
    bool formKeyPress(QKeyEvent *event) override;
    void formClose(int result) override;

private:
    QWidget *buildListPage();
    QWidget *buildDesigner();
    QWidget *buildTablePage();
    QWidget *buildColumnsPage();
    QWidget *buildPaperPage();
    bool askName(const QString &title, const QString &proposal, QString &name);
    void fillLayouts(const QString &select);
    void enableCommands();
    void enableMargins();
    void showPage();
    void moveEntries(QListWidget *from, QListWidget *to);
    void moveEntry(int step);
    print::BandedLayout printed(const PrintLayout &layout) const;

    ReportGrid m_grid;
    LayoutFiles m_files;
    QString m_editing;  // the layout on the designer page
    QList<ColumnWidth> m_widths;
    QStackedWidget *m_pages;
    QWidget *m_listPage;
    QWidget *m_designer;
    QWidget *m_widthPanel;
    QTableView *m_widthGrid;
    QRadioButton *m_pageAlign[3];
    FontEditor *m_pageNumberFont;
    ColorButton *m_odd, *m_even;
    PagePreview *m_preview;
    QString m_autoMarginCaption;
};

// The grid of a report window as the print layouts see it.
ReportGrid reportGrid(const QWidget &window, const widgets::DbGrid &grid);
// Opens "资料打印" for a report window's grid, modally; the grid keeps its current row.
void openPrintLayouts(QWidget &window, widgets::DbGrid &grid);

} // namespace lm::client
