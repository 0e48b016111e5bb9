/*
 * Composes the system description and the feedback mail link as text, and hands the link to the
 * desktop to open. The address sits in one function-local static shared by its getter and setter,
 * so a change affects the links built afterwards.
 */
#include "system/SystemModule.h"

#include "platform/Desktop.h"
#include "platform/Seams.h"

#include <QSysInfo>

namespace {

QString& feedbackAddress()
{
    static QString address = QStringLiteral("feedback@example.invalid");
    return address;
}

// The pair of line feeds ends the last line and adds an empty one: "a" and "b" become a%0Ab%0A%0A.
QByteArray encodedPart(const QStringList& lines, bool lineEndsAfter)
{
    QString text = lines.join(QLatin1Char('\n'));
    if (lineEndsAfter)
        text += QStringLiteral("\n\n");
    return QUrl::toPercentEncoding(text);
}

} // namespace

namespace SystemModule {

// The service pack goes inside the bracket: "X 1", "6.1" and "SP2" give "X 1 (Build 6.1 SP2)".
QString SystemVersionText(const QString& platformText, const QString& build, const QString& servicePack)
{
    QString text = platformText.trimmed() + QStringLiteral(" (Build ")
                   + (build.trimmed().isEmpty() ? QStringLiteral("0") : build.trimmed());
    const QString sp = servicePack.trimmed();
    if (!sp.isEmpty())
        text += QLatin1Char(' ') + sp;
    return text.trimmed() + QLatin1Char(')');
}

QString SystemVersion()
{
    // Read once: the system does not change under a running program.
    static const QString version = SystemVersionText(QSysInfo::prettyProductName(), QSysInfo::kernelVersion(), QString());
    return version;
}

QString FeedbackAddress()
{
    return feedbackAddress();
}

void SetFeedbackAddress(const QString& address)
{
    feedbackAddress() = address;
}

QUrl FeedbackLink(const QString& subject, const QStringList& part1, const QStringList& part2,
                  const QStringList& part3)
{
    // Each piece is encoded by itself, so an & or ? in the subject or body cannot start a new
    // field; the @ of the address stays as it is.
    const QByteArray link = "mailto:" + QUrl::toPercentEncoding(FeedbackAddress(), "@") + "?Subject="
                            + QUrl::toPercentEncoding(subject) + "&body=" + encodedPart(part1, true)
                            + encodedPart(part2, true) + encodedPart(part3, false);
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

void SendFeedback(const QString& subject, const QStringList& part1, const QStringList& part2,
                  const QStringList& part3, std::function<void(bool opened)> done)
{
    seams().desktop().openUrl(FeedbackLink(subject, part1, part2, part3), std::move(done));
}

} // namespace SystemModule
