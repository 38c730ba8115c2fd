/*
 * Builds the staff edit page from staffFields(), one control per field bound to the staff dataset.
 * The controls sit in a grid of three label-and-control pairs per row, with the photo column at
 * the right. Photo changes take one of two paths, chosen by isNewRow. For an inserted row, the
 * picture waits in m_chosen and StepsSavedWith appends its store steps to the row's own save
 * batch. For a saved row, loadPicture sends the steps at once and clearPicture deletes at once.
 * dsAfterScroll drops m_chosen and reloads the shown photo, and sDataChange keeps the department
 * name aBMMC in step with BMID.
 */
#include "client/basedata/partners/TfrmEmployeeEdit.h"

#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Partners.h"
#include "client/data/ui/DataUiFunctions.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/Pinyin.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbCheckBox.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/DbMemo.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/Messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lm::client {

namespace {

const QString kStaffSet = QStringLiteral("Yg");
const QString kDepartmentSet = QStringLiteral("Bm");
// Drives the grid arithmetic in buildPage: each row holds 2 * kColumns grid columns, plus one more
// for the photo.
constexpr int kColumns = 3;   // label and control pairs per row

} // namespace

// m_photo is created in the initializer list because buildPage, called from the constructor body,
// sizes it and places it.
TfrmEmployeeEdit::TfrmEmployeeEdit(QWidget *parent)
    : TfrmComEdit(parent), m_photo(new QLabel)
{
    setObjectName(QStringLiteral("frmEmployeeEdit"));
    setWindowTitle(QStringLiteral("员工信息"));
    buildPage();
}

QWidget *TfrmEmployeeEdit::makeControl(const StaffField &field, DataSource *source)
{
    const QString name = QLatin1String(field.field);
    // Each control kind returns early. A Text field breaks out of the switch and falls through to
    // the line edit at the end.
    switch (field.control) {
    case StaffField::Date: {
        auto *edit = new widgets::DbDateEdit;
        edit->bind(source, name);
        return edit;
    }
    case StaffField::Choice:
    case StaffField::CodeList: {
        auto *combo = new widgets::DbComboBox;
        // Choice entries come from the field's ';'-separated list. A CodeList box instead stays
        // editable and reloads its entries from the named code list each time it drops down, so it
        // reflects the current list.
        if (field.control == StaffField::Choice) {
            combo->addItems(QString::fromUtf8(field.list).split(u';'));
        } else {
            combo->setEditable(true);
            combo->setObjectName(QLatin1String(field.list));
            on(combo, &widgets::DbComboBox::dropDown, [combo] {
                PooledDataSet list(Data());
                LoadCodeListFor(combo, *list);
            });
        }
        combo->bind(source, name);
        return combo;
    }
    // The lookup is wrapped in a cell together with its "新增部门" button. The lookup itself is
    // registered in m_controls under the field name, so control("BMID") returns the combo rather
    // than the cell; buildPage only inserts names that are not yet there.
    case StaffField::Department: {
        m_department = new widgets::DbLookupCombo;
        m_department->bind(source, name);
        m_department->setListSource(&Data().dataSource(kDepartmentSet), QStringLiteral("ID"), QStringLiteral("MC"));
        m_department->setObjectName(QStringLiteral("dbBMID"));
        auto *add = new QPushButton(QStringLiteral("新增部门"));
        add->setObjectName(QStringLiteral("btnAddDepartment"));
        add->setAutoDefault(false);
        on(add, &QPushButton::clicked, [this] { addDepartment(); });
        auto *cell = new QWidget;
        // The cell is given a name here, so buildPage does not rename it to "db" + field.
        cell->setObjectName(QStringLiteral("pnlBMID"));
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_department, 1);
        row->addWidget(add);
        m_controls.insert(name, m_department);
        return cell;
    }
    case StaffField::Check: {
        // A check box carries its own caption, so buildPage gives it no label cell.
        auto *box = new widgets::DbCheckBox(QString::fromUtf8(field.label));
        box->bind(source, name);
        return box;
    }
    case StaffField::Memo: {
        auto *memo = new widgets::DbMemo;
        memo->bind(source, name);
        memo->setFixedHeight(44);
        return memo;
    }
    case StaffField::Text:
        break;
    }
    // The code field reuses the base class's RzDBEdit_ID instead of creating a new edit. Leaving
    // the name edit fills an empty mnemonic code.
    widgets::DbEdit *edit = name == QLatin1String("BH") ? RzDBEdit_ID : new widgets::DbEdit;
    edit->bind(source, name);
    if (name == QLatin1String("XM"))
        on(edit, &QLineEdit::editingFinished, [this] { fillMnemonicCode(); });
    return edit;
}

// Three label and control pairs per row in the order of the fields, the photo at the right,
// the résumé across the foot.
void TfrmEmployeeEdit::buildPage()
{
    DataSource *source = &Data().dataSource(kStaffSet);
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(3);
    // cell counts label-and-control pairs placed so far. A pair goes to row cell / 3, with its
    // label at column 2 * (cell % 3). Example: cell 4 gives row 1, label at column 2, control at
    // column 3.
    int cell = 0;
    for (const StaffField &field : staffFields()) {
        QWidget *control = makeControl(field, source);
        const QString name = QLatin1String(field.field);
        // Controls that makeControl left unnamed are named "db" plus the field name, for example
        // "dbXM".
        if (control->objectName().isEmpty())
            control->setObjectName(QStringLiteral("db") + name);
        if (!m_controls.contains(name))
            m_controls.insert(name, control);
        if (field.control == StaffField::Memo) {
            // A memo starts on a fresh row and spans every pair column. Example: with cell 7, row
            // = (7 + 2) / 3 = 3; cell then becomes 12, so the next field starts on row 4. With
            // cell 6, the memo takes row 2 and cell becomes 9.
            const int row = (cell + kColumns - 1) / kColumns;
            grid->addWidget(new QLabel(QString::fromUtf8(field.label)), row, 0);
            grid->addWidget(control, row, 1, 1, 2 * kColumns);
            cell = (row + 1) * kColumns;
            continue;
        }
        const int row = cell / kColumns;
        const int column = 2 * (cell % kColumns);
        if (field.control != StaffField::Check)
            grid->addWidget(new QLabel(QString::fromUtf8(field.label)), row, column);
        grid->addWidget(control, row, column + 1);
        ++cell;
    }

    m_photo->setObjectName(QStringLiteral("imgPhoto"));
    // The photo is a fixed 120×150 boxed label that scales whatever pixmap it gets to that size.
    m_photo->setFixedSize(120, 150);
    m_photo->setFrameShape(QFrame::Box);
    m_photo->setScaledContents(true);
    auto *load = new QPushButton(QStringLiteral("载入图片"));
    load->setObjectName(QStringLiteral("btnLoadPicture"));
    auto *clear = new QPushButton(QStringLiteral("清空图片"));
    clear->setObjectName(QStringLiteral("btnClearPicture"));
    auto *photoColumn = new QVBoxLayout;
    photoColumn->addWidget(m_photo);
    for (QPushButton *button : {load, clear}) {
        button->setAutoDefault(false);
        photoColumn->addWidget(button);
    }
    photoColumn->addStretch();
    // The photo column goes in the grid column after the last pair column and spans seven rows.
    grid->addLayout(photoColumn, 0, 2 * kColumns, 7, 1);
    on(load, &QPushButton::clicked, [this] { loadPicture(); });
    on(clear, &QPushButton::clicked, [this] { clearPicture(); });

    // The whole grid page is added as one field with an empty label.
    addField(QString(), page);
}

void TfrmEmployeeEdit::FormShow()
{
    // These settings must be in place before the base FormShow, which uses them. The department
    // dataset is opened if needed, so the lookup has entries when the row shows.
    AutoIdOnInsert = true;
    RequiredFields = QStringLiteral("BH;XM;BMID");
    CaptionOverride = QStringLiteral("员工信息");
    ClientDataSet &departments = Data().dataSet(kDepartmentSet);
    if (!departments.isActive())
        departments.open();
    TfrmComEdit::FormShow();
    // Once the base class has set up EditDataSet, each staff field the dataset has gets its
    // caption; fields it lacks are skipped through findField.
    for (const StaffField &each : staffFields()) {
        if (Field *field = EditDataSet->findField(QLatin1String(each.field)))
            field->setDisplayLabel(staffFieldLabel(field->fieldName()));
    }
    // The photo is shown last, after the base FormShow has put the edit row in place.
    showStoredPhoto();
}

void TfrmEmployeeEdit::dsOnNewRecord(ClientDataSet &dataSet)
{
    // The base defaults come first, then these override them. Dates are written as yyyy-MM-dd
    // strings from Clock::today, so a pinned clock pins them too.
    TfrmComEdit::dsOnNewRecord(dataSet);
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    dataSet.fieldByName(QStringLiteral("RZRQ"))->setAsString(today);
    dataSet.fieldByName(QStringLiteral("QDRQ"))->setAsString(today);
    dataSet.fieldByName(QStringLiteral("MZ"))->setAsString(QStringLiteral("汉族"));
    dataSet.fieldByName(QStringLiteral("XB"))->setAsString(QStringLiteral("男"));
    // Each flag is set to false explicitly, so it holds a value from the start and its box shows
    // unchecked.
    for (const char *flag : {"YWYBZ", "LZ", "HF", "CB"})
        dataSet.fieldByName(QLatin1String(flag))->setAsBoolean(false);
}

void TfrmEmployeeEdit::dsAfterScroll(ClientDataSet &)
{
    // A picture chosen for the row being left must not be saved with another row, so it is dropped
    // before that row's stored photo is shown.
    m_chosen = {};
    showStoredPhoto();
}

void TfrmEmployeeEdit::sDataChange(Field *field)
{
    // Only a change to BMID (matched case-insensitively) refreshes the name. Department 0 clears
    // the name; any other ID looks up its name in BM.
    if (!field || field->fieldName().compare(QLatin1String("BMID"), Qt::CaseInsensitive) != 0)
        return;
    const qint64 department = field->asInteger();
    EditDataSet->fieldByName(QStringLiteral("aBMMC"))
        ->setAsString(department == 0 ? QString() : QueryScalar(Data(), sql::nameById(QStringLiteral("BM"), department)).toString());
}

QList<remote::BatchStep> TfrmEmployeeEdit::StepsSavedWith()
{
    QList<remote::BatchStep> steps = TfrmComEdit::StepsSavedWith();
    // Steps are added only for a new row with a chosen picture; a saved row's photo was already
    // stored when it was loaded. staffId() is read at save time, so the photo follows whatever ID
    // the row is saved under.
    if (!m_chosen.isEmpty() && isNewRow())
        steps += storeStaffPhotoSteps(Data(), staffId(), m_chosen);
    return steps;
}

bool TfrmEmployeeEdit::isNewRow() const
{
    // Inserted means the row has not yet been applied to the server, so nothing of it is stored.
    return EditDataSet->updateStatus() == UpdateStatus::Inserted;
}

qint64 TfrmEmployeeEdit::staffId() const
{
    return EditDataSet->fieldByName(QStringLiteral("ID"))->asInteger();
}

void TfrmEmployeeEdit::showPhoto(const StaffPhoto &photo)
{
    const QImage image = staffPhotoImage(photo);
    // A null image, from an empty photo or from bytes no format can read, sets an empty pixmap and
    // clears the label.
    m_photo->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void TfrmEmployeeEdit::showStoredPhoto()
{
    // A new row has nothing stored yet, so the server is not queried.
    showPhoto(isNewRow() ? StaffPhoto() : storedStaffPhoto(Data(), staffId()));
}

void TfrmEmployeeEdit::loadPicture()
{
    const QString path = widgets::fileDialogs().openFileName(
        this, {QStringLiteral("载入图片"), QString(), QString(),
               QStringLiteral("all(*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|*.jpg;*.jpeg|*.jpg;*.jpeg|*.bmp|*.bmp")});
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    StaffPhoto photo;
    // A file that cannot be read, or that staffPhotoFromFile refuses, raises DataError; its
    // message is shown and nothing changes.
    try {
        photo = staffPhotoFromFile(path);
    } catch (const DataError &error) {
        widgets::showMessage(error.message());
        return;
    }
    // For a new row the picture is only kept until the row is saved. For a saved row the store
    // steps go in one batch at once; if the batch is not committed, the error is reported and the
    // label keeps showing the old photo.
    if (isNewRow()) {
        m_chosen = photo;
    } else {
        const remote::BatchResult stored = Data().service().batch(storeStaffPhotoSteps(Data(), staffId(), photo));
        if (!stored.committed) {
            widgets::messageBox(QStringLiteral("保存图片失败！\n") + stored.error, widgets::applicationTitle(),
                                widgets::MessageIcon::Error);
            return;
        }
    }
    showPhoto(photo);
}

void TfrmEmployeeEdit::clearPicture()
{
    // A new row has nothing stored, so its picture is dropped without asking.
    if (isNewRow()) {
        m_chosen = {};
        showPhoto({});
        return;
    }
    if (widgets::messageBox(QStringLiteral("确实要删除图片吗？"), QStringLiteral("询问"), widgets::MessageIcon::Question,
                            widgets::MessageButton::Yes | widgets::MessageButton::No)
        != widgets::MessageButton::Yes)
        return;
    {
        // The delete runs at once in its own command, outside any row save. The scope returns the
        // pooled dataset before the label is cleared.
        PooledDataSet command(Data());
        command->setCommandText(sql::deleteStaffPhotos(staffId()));
        command->execute();
    }
    showPhoto({});
}

void TfrmEmployeeEdit::addDepartment()
{
    // The department catalogue runs modally. The department dataset is then reopened so a
    // department added there appears in the lookup.
    ShowModalForm(QStringLiteral("TDepartFrm"));
    ClientDataSet &departments = Data().dataSet(kDepartmentSet);
    departments.close();
    departments.open();
}

// On leaving the name: an empty mnemonic code becomes the name's pinyin initials.
void TfrmEmployeeEdit::fillMnemonicCode()
{
    // Without an edit dataset there is nothing to fill.
    if (!EditDataSet)
        return;
    const QString name = EditDataSet->fieldByName(QStringLiteral("XM"))->asString();
    Field *code = EditDataSet->fieldByName(QStringLiteral("S1"));
    // A code the user already typed is kept; an empty name yields nothing.
    if (name.isEmpty() || !code->asString().isEmpty())
        return;
    // The dataset is put into edit state before the field is written. Example: 周小明 gives ZXM.
    EditDataSet->edit();
    code->setAsString(PinyinInitials(name).trimmed());
}

} // namespace lm::client
