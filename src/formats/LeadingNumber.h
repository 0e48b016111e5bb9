// leadingNumber(): reads the number a text begins with, the way the program's list files and
// TCP port names are read: blanks and tabs before it are skipped, then an optional sign,
// decimal digits with an optional fraction and an optional exponent. Text that does not begin
// with a number gives 0; anything after the number is ignored.
//
//   leadingNumber(u"  -80.9xyz") == -80.9
//   truncatedInteger(leadingNumber(u"1e30")) == the largest qint64
#pragma once

#include <QStringView>
#include <QtGlobal>

double leadingNumber(QStringView text);

// Drops the fraction (towards zero) and saturates at the range of qint64; NaN gives 0.
qint64 truncatedInteger(double value);
