#pragma once

#include "platform/remote/RemoteTypes.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace lm::client {

class TData;

// A staff member's photo as Yg_Pict keeps it: the picture file's bytes and its extension,
// lower case with the dot (".jpg").
struct StaffPhoto
{
    QByteArray bytes;
    QString ext;

    bool isEmpty() const { return bytes.isEmpty(); }
};

// The stored photo of a staff member (the first of its rows); empty when there is none.
StaffPhoto storedStaffPhoto(TData &data, qint64 staffId);

// A picture file as a photo. The file must be one the photo can show (staffPhotoImage):
// "不支持图片格式！" (DataError) otherwise, also when the file cannot be read.
StaffPhoto staffPhotoFromFile(const QString &path);

// The picture a photo shows: a bitmap for ".bmp", a JPEG image for ".jpg" and ".jpeg"; a null
// image for any other extension and for bytes that hold no such picture.
QImage staffPhotoImage(const StaffPhoto &photo);

// The steps that make the photo the staff member's only one: its stored photos deleted, the
// photo added under the next free photo ID. Sent in one batch (alone, or with the staff row's
// own changes) they are written together or not at all.
QList<remote::BatchStep> storeStaffPhotoSteps(TData &data, qint64 staffId, const StaffPhoto &photo);

} // namespace lm::client
