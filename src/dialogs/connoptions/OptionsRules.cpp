/*
 * Converts between the values behind a connection options dialog and the rows, labels and field
 * texts shown for them. The functions keep no state, so calls need no set order, except that a row
 * lookup needs the same list that was built for display. Several have to agree with each other,
 * such as portRows with portRowFor and storedPortName, forwardRows with forwardLists, and
 * toolbarRowText with spacerStyle. Number fields go through leadingNumber and are then truncated
 * and limited, while delays are parsed digit by digit to stay exact.
 */
#include "dialogs/connoptions/OptionsRules.h"

#include "connection/PortName.h"
#include "formats/LeadingNumber.h"
#include "system/PortObject.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace OptionsRules {

namespace {

struct PageInfo {
    const char* row;
    const char* help;
};
// The position in the table is the page number, so entries must stay in page order. A null help
// entry marks a page without a help topic.
constexpr PageInfo kPageInfo[kPageCount] = {
    {"Serial Port", "SerialPort"}, {"Terminal", "Terminal"},  {"Data Handling", "SpecialCharacterHandling"},
    {"Receive", "Receive"},        {"File Capture", "FileCapture"}, {"Transmit", "Transmit"},
    {"Forwarding", nullptr},       {"Macros", "Macros"},      {"Fonts", "Fonts"},
    {"Toolbar", "Toolbar"},        {"Miscellaneous", "Miscellaneous"}, {"Advanced", nullptr},
};

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Limits before narrowing, since a plain cast would lose the high bits: 3000000000 becomes
// 2147483647.
int saturatedInt(qint64 v)
{
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

QString pageName(int page)
{
    return page >= 0 && page < kPageCount ? QString::fromLatin1(kPageInfo[page].row) : QString();
}

// An empty result stands both for a page number out of range and for a page without help.
QString helpTopic(int page)
{
    if (page < 0 || page >= kPageCount || !kPageInfo[page].help)
        return QString();
    return QString::fromLatin1(kPageInfo[page].help);
}

int indexOfText(const QStringList& rows, const QString& name)
{
    for (int i = 0; i < rows.size(); ++i)
        if (sameText(rows.at(i), name))
            return i;
    return -1;
}

// Searches from the end, so among rows that differ only in case the last one wins, where
// indexOfText picks the first.
int lastIndexOfText(const QStringList& rows, const QString& name)
{
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        if (sameText(rows.at(i), name))
            return i;
    return -1;
}

QString titleFor(const QString& base, const QString& terminalName)
{
    QString name = terminalName;
    // Asterisks go before the trim, so a blank next to one disappears too: "vt100 *" gives
    // "vt100".
    name.remove(QLatin1Char('*'));
    return base + QStringLiteral(" (") + name.trimmed() + QLatin1Char(')');
}

// ---- Serial port list ----

QList<PortRow> portRows(const QList<std::pair<QString, QString>>& ports, const QString& customPortName,
                        const QString& tcpConfigStr)
{
    QList<PortRow> rows;
    bool tcpListed = false, customListed = false;
    for (const auto& [name, description] : ports) {
        const QString text = description.isEmpty() ? name : name + QStringLiteral(" (") + description + u')';
        rows.append({text, name, PortRow::Port});
        // Matches are noted while the ports are added, because the custom and TCP rows below
        // appear only when no port already has that name.
        tcpListed = tcpListed || (!tcpConfigStr.isEmpty() && sameText(name, tcpConfigStr));
        customListed = customListed || sameText(name, customPortName);
    }
    const bool tcpRow = !tcpListed && !tcpConfigStr.isEmpty();
    // Each port once: a custom name that another row stands for has no row of its own.
    if (!customPortName.isEmpty() && !customListed && !(tcpRow && sameText(customPortName, tcpConfigStr))
        && !sameText(customPortName, PortName::null()))
        rows.append({customPortName, customPortName, PortRow::Custom});
    // Action rows have no port name of their own. The lookups below skip them, so they cannot be
    // taken for a stored port.
    rows.append({kCustomRow, QString(), PortRow::CustomAction});
    if (tcpRow)
        rows.append({tcpConfigStr, tcpConfigStr, PortRow::Tcp});
    rows.append({kTcpRow, QString(), PortRow::TcpAction});
    rows.append({kNullRow, PortName::null(), PortRow::Null});
    return rows;
}

int portRowFor(const QList<PortRow>& rows, const QString& name)
{
    // Stops an empty name from matching a port row whose own name is empty.
    if (name.isEmpty())
        return -1;
    for (int i = 0; i < rows.size(); ++i)
        if (!rows.at(i).isAction() && sameText(rows.at(i).portName, name))
            return i;
    return -1;
}

// No value means that the selection names no port (nothing selected, out of range, or an action
// row), which differs from a row whose name is an empty string.
std::optional<QString> storedPortName(const QList<PortRow>& rows, int selected)
{
    if (selected < 0 || selected >= rows.size() || rows.at(selected).isAction())
        return std::nullopt;
    return rows.at(selected).portName;
}

// Cuts at the first space, so a port row such as "COM3 (USB)" gives back "COM3". Text without a
// space is returned whole.
QString firstField(const QString& text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

QStringList portInfoRows(const PortObject* port)
{
    if (!port)
        return {QStringLiteral("Serial Port information unavailable")};
    const QString unavailable = QStringLiteral("unavailable");
    auto textOr = [&](const QString& s) { return s.isEmpty() ? unavailable : s; };
    auto speedOr = [&](qint64 s) { return s > 0 ? QString::number(s) : unavailable; };
    // The two speed labels are also what portInfoSpeed searches for, so a change to either wording
    // must be made in both places.
    QStringList rows{QStringLiteral("Input Driver Name: ") + textOr(port->InputDriverName),
                     QStringLiteral("Output Driver Name: ") + textOr(port->OutputDriverName),
                     QStringLiteral("Rated Speed: ") + speedOr(port->RatedSpeed),
                     QStringLiteral("Maximum Speed: ") + speedOr(port->MaximumSpeed)};
    if (!port->DeviceName.isEmpty())
        rows << QStringLiteral("Description: ") + port->DeviceName;
    if (!port->Manufacturer.isEmpty())
        rows << QStringLiteral("Manufacturer: ") + port->Manufacturer;
    return rows;
}

// The row text only decides which speed is meant. The number comes from the port itself, so a row
// showing "unavailable" gives no value.
std::optional<qint64> portInfoSpeed(const PortObject& port, const QString& row)
{
    qint64 speed = 0;
    if (row.contains(QLatin1String("Rated Speed: ")))
        speed = port.RatedSpeed;
    else if (row.contains(QLatin1String("Maximum Speed: ")))
        speed = port.MaximumSpeed;
    if (speed <= 0)
        return std::nullopt;
    return speed;
}

// ---- Baud rates, data format and flow control ----

QStringList baudRows(const QList<int>& rates)
{
    QStringList rows;
    for (int r : rates)
        rows << QString::number(r);
    rows << QStringLiteral("-") << kCustomRow;
    return rows;
}

int rowNumber(const QString& text)
{
    return saturatedInt(truncatedInteger(leadingNumber(text)));
}

// Box 2 excludes boxes 0 and 1, which may be on together. Only switching a box on clears others:
// with all three on, a change to 2 leaves just 2, and a change to 0 leaves 0 and 1.
std::array<bool, 3> flowControlAfter(std::array<bool, 3> boxes, int changed)
{
    if (changed < 0 || changed > 2 || !boxes[size_t(changed)])
        return boxes;
    if (changed == 2)
        boxes[0] = boxes[1] = false;
    else
        boxes[2] = false;
    return boxes;
}

// ---- Number fields ----

int clampedWhole(const QString& text, int lo, int hi)
{
    // Limiting while still a double keeps the conversion to int within range, as converting a
    // double too large for int is undefined. Callers must pass lo no greater than hi.
    const double v = std::clamp(leadingNumber(text), double(lo), double(hi));
    return int(std::trunc(v));
}

int wholeNumber(const QString& text)
{
    return saturatedInt(truncatedInteger(leadingNumber(text)));
}

QString millisecondsText(qint64 microseconds)
{
    const bool negative = microseconds < 0;
    // Unsigned negation gives the right magnitude even for the smallest qint64, whose positive
    // counterpart does not fit in a qint64.
    const quint64 magnitude = negative ? quint64(0) - quint64(microseconds) : quint64(microseconds);
    QString text = QString::number(magnitude / 1000);
    if (const quint64 fraction = magnitude % 1000) {
        // Padding to three digits keeps the place value: 50 microseconds becomes "050", then "05"
        // once trailing zeros go, and so "0.05".
        QString digits = QStringLiteral("%1").arg(fraction, 3, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

// Works on decimal digits rather than a double, so no binary rounding can shift the result. "1.5"
// gives digits 15 and exponent 3 - 1 = 2, hence 1500. Text without a leading number gives 0.
qint64 microsecondsFromText(const QString& milliseconds)
{
    // The number the text begins with, read as digits and a decimal exponent.
    qsizetype i = 0;
    const qsizetype n = milliseconds.size();
    while (i < n && (milliseconds[i] == u' ' || milliseconds[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < n && (milliseconds[i] == u'+' || milliseconds[i] == u'-'))
        negative = milliseconds[i++] == u'-';
    QString digits;
    qint64 exponent = 3;  // milliseconds to microseconds
    // isDigit also accepts digits of other scripts, so the code check keeps this to ASCII.
    while (i < n && milliseconds[i].isDigit() && milliseconds[i].unicode() < 128)
        digits += milliseconds[i++];
    if (i < n && milliseconds[i] == u'.') {
        ++i;
        while (i < n && milliseconds[i].isDigit() && milliseconds[i].unicode() < 128) {
            digits += milliseconds[i++];
            --exponent;
        }
    }
    if (digits.isEmpty())
        return 0;
    if (i < n && (milliseconds[i] == u'e' || milliseconds[i] == u'E')) {
        qsizetype j = i + 1;
        bool negativeExponent = false;
        if (j < n && (milliseconds[j] == u'+' || milliseconds[j] == u'-'))
            negativeExponent = milliseconds[j++] == u'-';
        qint64 e = 0;
        bool any = false;
        while (j < n && milliseconds[j].isDigit() && milliseconds[j].unicode() < 128) {
            // The cap keeps a long exponent from overflowing and is still far larger than any
            // exponent that matters.
            e = std::min<qint64>(e * 10 + milliseconds[j++].digitValue(), 100000);
            any = true;
        }
        // An "e" with no digits after it is ignored, so "5e" reads as 5.
        if (any)
            exponent += negativeExponent ? -e : e;
    }
    // Leading zeros would otherwise count towards the length test below and make a small number
    // look huge.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // Drop the fraction, or append the zeros; anything past 19 digits is far beyond the cap.
    if (exponent < 0)
        digits.chop(std::min<qint64>(-exponent, digits.size()));
    else if (digits != QLatin1String("0"))
        digits += QString(qsizetype(std::min<qint64>(exponent, 20)), QLatin1Char('0'));
    qint64 value = 0;
    // Any 18 digits fit in a qint64, so the conversion cannot overflow. Digits are empty when the
    // whole number was below one microsecond, as with "0.0005", and the value stays 0.
    if (digits.size() > 18)
        value = std::numeric_limits<qint64>::max();
    else if (!digits.isEmpty())
        value = digits.toLongLong();
    // The negative side stops at the int minimum instead of the delay cap. Negating is fine
    // because value is at most the qint64 maximum.
    if (negative)
        return std::max<qint64>(-value, std::numeric_limits<int>::min());
    return std::min(value, kMaxDelayMicroseconds);
}

// Returns a usable size together with a message, which is empty when the entry was accepted. With
// a maximum of 4096, an entry of 5000 gives 4096 and the message, and 0 gives 1.
CheckedSize receiveBufferSize(const QString& text, double maxVal)
{
    qint64 n = truncatedInteger(leadingNumber(text));
    if (n <= 0)
        return {1, QStringLiteral("The size of the receive buffer must be larger than zero.")};
    const qint64 max = truncatedInteger(maxVal);
    if (n > max)
        return {max, QStringLiteral("The size of the receive buffer must not exceed the maximum of %1.")
                         .arg(groupedNumber(max))};
    return {n, QString()};
}

// Follows the same contract as receiveBufferSize, with its own wording.
CheckedSize packetSize(const QString& text, double maxVal)
{
    qint64 n = truncatedInteger(leadingNumber(text));
    if (n <= 0)
        return {1, QStringLiteral("The transmit packet size must be larger than zero.")};
    const qint64 max = truncatedInteger(maxVal);
    if (n > max)
        return {max, QStringLiteral("The transmit packet size must not exceed the maximum of %1.")
                         .arg(groupedNumber(max))};
    return {n, QString()};
}

int refreshInterval(const QString& text)
{
    return clampedWhole(text, 10, 10000);
}

QString groupedNumber(qint64 n)
{
    QLocale c(QLocale::C);
    // Qt's C locale leaves out group separators by default. Resetting the options brings them
    // back, so 1048576 reads "1,048,576".
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(n);
}

// ---- Fonts ----

QList<int> fontSizes(const QList<int>& extra)
{
    QList<int> sizes(kStandardFontSizes.begin(), kStandardFontSizes.end());
    for (int s : extra)
        if (!sizes.contains(s))
            sizes << s;
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

QStringList fontNames(const QStringList& families)
{
    QStringList names = families;
    names << QStringLiteral("SmallSystem") << QStringLiteral("System");
    // The stable sort keeps names that differ only in case in their incoming order.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// ---- Macros ----

QStringList macroLabels(const QStringList& records)
{
    QStringList labels;
    for (const QString& record : records) {
        const QStringList parts = record.split(QLatin1Char('\t'));
        // A record of exactly two tab-separated parts shows its second part, and anything else is
        // shown whole. Each record yields one label, so positions match.
        labels << (parts.size() == 2 ? parts.at(1) : record);
    }
    return labels;
}

// The offset of 2 leaves room for two rows above the labels, in line with the "None" and "-" that
// macroChoice turns into an empty choice. A match at index 0 gives row 2, and no match gives row
// 0.
int macroChoiceRow(const QStringList& labels, const QString& stored)
{
    const int last = lastIndexOfText(labels, stored);
    return last < 0 ? 0 : last + 2;
}

QString macroChoice(const QString& rowText)
{
    if (sameText(rowText, QStringLiteral("None")) || rowText == QLatin1String("-"))
        return QString();
    return rowText;
}

// ---- Forwarding ----

QList<ForwardRow> forwardRows(const QStringList& terminals, const QStringList& sources,
                              const QStringList& destinations)
{
    QList<ForwardRow> rows;
    for (qsizetype i = 0; i < terminals.size(); ++i) {
        // value() returns an empty string past the end, so lists shorter than terminals leave the
        // direction flags off.
        const QString source = sources.value(i);
        const QString destination = destinations.value(i);
        rows.append({source.contains(QLatin1Char('R')), source.contains(QLatin1Char('T')), terminals.at(i),
                     destination.contains(QLatin1Char('R')), destination.contains(QLatin1Char('T'))});
    }
    return rows;
}

// Reverses forwardRows and always writes R before T, so a stored "TR" comes back as "RT". The
// three lists keep equal length and order.
ForwardLists forwardLists(const QList<ForwardRow>& rows)
{
    ForwardLists lists;
    for (const ForwardRow& row : rows) {
        lists.sources << directionText(row.sourceR, row.sourceT);
        lists.terminals << row.terminal;
        lists.destinations << directionText(row.destinationR, row.destinationT);
    }
    return lists;
}

QString directionText(bool r, bool t)
{
    QString s;
    if (r)
        s += QLatin1Char('R');
    if (t)
        s += QLatin1Char('T');
    return s;
}

// ---- Toolbar ----

QString toolbarRowText(int buttonStyle, const QString& name)
{
    switch (buttonStyle) {
    case 1: return QStringLiteral("Separator");
    case 5: return QStringLiteral("Space");
    case 6: return QStringLiteral("FlexSpace");
    default: return name;
    }
}

// Reverses toolbarRowText for its three fixed texts, so numbers and spellings must match there.
// The comparison is case-sensitive, and 0 means an ordinary button name.
int spacerStyle(const QString& text)
{
    if (text == QLatin1String("Separator"))
        return 1;
    if (text == QLatin1String("Space"))
        return 5;
    if (text == QLatin1String("FlexSpace"))
        return 6;
    return 0;
}

}  // namespace OptionsRules
