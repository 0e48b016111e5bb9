#include "system/BaudRateList.h"

#include "formats/LeadingNumber.h"

#include <algorithm>

QList<qint64> standardBaudRates()
{
    return {300, 600, 1200, 1800, 2400, 3600, 4800, 7200, 9600, 14400, 19200, 28800, 38400, 57600, 115200, 230400};
}

QList<qint64> baudRateList(const ListFileLocations& locations)
{
    QList<qint64> rates = standardBaudRates();
    for (const QString& line : readListFileLines(locations.find(QStringLiteral("baudrates.ini")))) {
        // A value below 1 ("0.5") would become a rate of 0, which no port can be set to.
        const qint64 rate = truncatedInteger(leadingNumber(line));
        if (rate > 0)
            rates.append(rate);
    }
    std::stable_sort(rates.begin(), rates.end());
    return rates;
}
