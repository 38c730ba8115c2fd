#pragma once

#include "platform/core/DataTypes.h"

#include <QString>
#include <QVariant>

// How a dataset keeps the values of its fields. A null is an invalid QVariant. Integers are
// qint64, floats double, booleans bool, text QString, blobs QByteArray. Dates and date-times
// stay in their wire text ('yyyy-MM-dd', 'yyyy-MM-dd hh:mm:ss') so that the values sent back
// to locate a row are exactly those fetched; Field::value() hands them out as QDate/QDateTime.
namespace lm::fieldvalue {

bool isNumeric(FieldType type);
bool isInteger(FieldType type);
bool isText(FieldType type);      // String and Memo
bool isTemporal(FieldType type);  // Date and DateTime

// The kept form of any value assigned to a field of this type. Throws lm::DataError when the
// value cannot be read as that type. Empty text is null for every type but text.
QVariant toStored(FieldType type, const QVariant &value);

// Whether a non-null value already is in the kept form of the type (no conversion needed).
bool isKept(FieldType type, const QVariant &value);

// The value as callers see it: dates as QDate, date-times as QDateTime, the rest as kept.
QVariant toPublic(FieldType type, const QVariant &stored);

// The value as it travels to the server: booleans as 0/1, the rest as kept.
QVariant toWire(FieldType type, const QVariant &stored);

// The plain text of a value: floats with up to 15 significant digits, booleans "True" and
// "False", date-times without the time when it is midnight, blobs "(BLOB)"; "" for null.
QString toText(FieldType type, const QVariant &stored);

// Orders two kept values of the same type: null first, then by value (text by code points;
// callers that order text for people use a collator instead).
int compare(FieldType type, const QVariant &a, const QVariant &b);

// Equality for searching, both values in kept form: text optionally ignoring case or matching
// a leading part of the value; date-times compare as moments whatever their text form.
bool matches(FieldType type, const QVariant &stored, const QVariant &key, bool caseInsensitive, bool partial);

} // namespace lm::fieldvalue
