/*
 * Formats the compiled-in version numbers for display and reads the same six-field form back from
 * text. CurrentVersion supplies the list that the formatting and comparing functions take by
 * position, so field order matters throughout. Lists of another length get a fixed fallback
 * instead of being indexed.
 */
#include "system/AboutModule.h"

#include "formats/LeadingNumber.h"
#include "platform/Clock.h"
#include "platform/Seams.h"

#include <QStringList>
#include <QtGlobal>

namespace {

constexpr int kCopyrightFirstYear = 2025;

// Each trait brings its own leading comma, so VersionString can append the result directly; a
// processor that is neither x86 nor ARM adds no name.
QString aboutBuildTraits()
{
    QString traits;
#if QT_POINTER_SIZE == 8
    traits += QStringLiteral(", 64-bit");
#else
    traits += QStringLiteral(", 32-bit");
#endif
#if defined(Q_PROCESSOR_X86)
    traits += QStringLiteral(", x86");
#elif defined(Q_PROCESSOR_ARM)
    traits += QStringLiteral(", ARM");
#endif
    return traits;
}

} // namespace

namespace AboutModule {

Version CurrentVersion()
{
    return {MajorVersion, MinorVersion, BugVersion, StageCode, 0, NonReleaseVersion};
}

quint64 VersionNumber(const Version& v)
{
    if (v.size() != 6)
        return 0;
    quint64 n = 0;
    // 2, 4, 0, 3, 0, 1425 becomes 2004000003001425: the build exceeds 999, so it carries 1 into
    // the stage number's place.
    for (qint64 field : v)
        n = n * 1000u + quint64(field);
    return n;
}

QString VersionString(const Version& v, bool longForm)
{
    if (v.size() != 6)
        return QStringLiteral("Invalid Version");
    QString text = QStringLiteral("%1.%2.%3").arg(v[0]).arg(v[1]).arg(v[2]);
    // 2, 4, 0, 2, 5, 1425 gives "2.4.0b5 (Build 1425)"; stage 3 or an unknown stage adds nothing.
    switch (v[3]) {
    case 0: text += QStringLiteral(" Dev%1").arg(v[4]); break;
    case 1: text += QStringLiteral("a%1").arg(v[4]); break;
    case 2: text += QStringLiteral("b%1").arg(v[4]); break;
    default: break;
    }
    text += QStringLiteral(" (Build %1)").arg(v[5]);
    if (longForm)
        text += aboutBuildTraits();
    return text;
}

QString ShortVersionString()
{
    QStringList fields;
    for (qint64 f : CurrentVersion())
        fields << QString::number(f);
    return fields.join(QLatin1Char('.'));
}

void WriteVersionFile() {}

QString CopyrightString()
{
    const int year = seams().clock().now().date().year();
    const QString years = year > kCopyrightFirstYear
                              ? QStringLiteral("%1 - %2").arg(kCopyrightFirstYear).arg(year)
                              : QString::number(year);  // the first year, or a clock set before it
    return QStringLiteral("Copyright %1 The Quillmar Developers.\nDistributed without any warranty.").arg(years);
}

std::optional<Version> ParseVersionText(QByteArrayView body)
{
    const QString text = QString::fromUtf8(body).trimmed();
    // Empty parts are kept, so "2..0.3.0.1425" still counts as six fields and its second is read
    // as 0.
    const QStringList fields = text.split(QLatin1Char('.'));
    if (fields.size() != 6)
        return std::nullopt;
    Version v;
    for (const QString& f : fields)
        v << truncatedInteger(leadingNumber(f));
    return v;
}

} // namespace AboutModule
