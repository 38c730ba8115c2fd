/*
 * Reads, loads, decodes and stores a staff member's photo, carried as its bytes plus a lower-case
 * extension with a leading dot. storedStaffPhoto and staffPhotoFromFile each produce a StaffPhoto.
 * staffPhotoImage decodes one, and storeStaffPhotoSteps turns one into batch steps that replace
 * what was stored for that staff ID.
 */
#include "client/basedata/partners/StaffPhotos.h"

#include "client/basedata/framework/ApplyChanges.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Partners.h"
#include "client/data/sql/Tables.h"
#include "platform/core/Errors.h"
#include "platform/core/Value.h"

#include <QFile>
#include <QFileInfo>

namespace lm::client {

StaffPhoto storedStaffPhoto(TData &data, qint64 staffId)
{
    // Only the first row is read, even when several exist.
    PooledDataSet rows(data);
    rows->setCommandText(sql::staffPhotos(staffId));
    rows->open();
    // No stored row gives an empty photo.
    if (rows->isEmpty())
        return {};
    return {rows->fieldByName(QStringLiteral("pict"))->value().toByteArray(),
            rows->fieldByName(QStringLiteral("Ext"))->asString().toLower()};
}

StaffPhoto staffPhotoFromFile(const QString &path)
{
    QFile file(path);
    StaffPhoto photo;
    // A file that cannot be opened leaves the photo empty. Decoding then fails, and the same error
    // is thrown as for an unknown format.
    if (file.open(QIODevice::ReadOnly))
        photo = {file.readAll(), QLatin1Char('.') + QFileInfo(path).suffix().toLower()};
    if (staffPhotoImage(photo).isNull())
        throw DataError(QStringLiteral("不支持图片格式！"));
    return photo;
}

QImage staffPhotoImage(const StaffPhoto &photo)
{
    // Only .bmp, .jpg and .jpeg are decoded. The extension, not the bytes, chooses the decoder.
    const char *format = nullptr;
    if (photo.ext == QLatin1String(".bmp"))
        format = "BMP";
    else if (photo.ext == QLatin1String(".jpg") || photo.ext == QLatin1String(".jpeg"))
        format = "JPEG";
    if (!format || photo.isEmpty())
        return {};
    return QImage::fromData(photo.bytes, format);
}

QList<remote::BatchStep> storeStaffPhotoSteps(TData &data, qint64 staffId, const StaffPhoto &photo)
{
    // The delete step comes first and the insert second, so the batch replaces earlier photos
    // instead of adding another.
    QList<remote::BatchStep> steps = executeSteps({sql::deleteStaffPhotos(staffId)});
    remote::BatchStep add;
    add.kind = remote::BatchStep::Apply;
    add.delta.provider = QStringLiteral("pYg_Pict");
    add.delta.columns = {QStringLiteral("ID"), QStringLiteral("YGID"), QStringLiteral("Ext"), QStringLiteral("pict")};
    remote::RowChange row;
    row.kind = remote::ChangeKind::Insert;
    // The new row's ID is queried from the server while the steps are being built, not when the
    // steps are applied.
    row.newValues = {VarToInt64Def(QueryScalar(data, sql::nextFreeId(QStringLiteral("Yg_Pict")))), staffId, photo.ext,
                     photo.bytes};
    add.delta.changes = {row};
    steps << add;
    return steps;
}

} // namespace lm::client
