/*
 * Reads the parameters whose stored type matters: the type is compared exactly, so a missing
 * keyword or another type gives none or false, not a converted value.
 */
#include "remote/AppleEvent.h"

#include <QDir>
#include <QFileInfo>

std::optional<AppleEventDescList> AppleEvent::DescListParam(const QString& keyword) const
{
    const QVariant value = param(keyword);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return AppleEventDescList(value.toList());
}

std::optional<QString> AppleEvent::FolderItemParam(const QString& keyword) const
{
    const QVariant value = param(keyword);
    if (value.typeId() != QMetaType::QString || !QDir::isAbsolutePath(value.toString()))
        return std::nullopt;
    // Only the last path part is returned: "/tmp/a.txt" gives "a.txt".
    return QFileInfo(value.toString()).fileName();
}

bool AppleEvent::RecordParam(const QString& keyword) const
{
    return param(keyword).typeId() == QMetaType::QVariantMap;
}
