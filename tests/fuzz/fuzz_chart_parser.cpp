// The chart parser over received text with settings taken from the input: the result keeps
// its bounds and every value is finite, and a text that grows (the receive buffer filling)
// parsed through the cache gives what a parse from scratch gives.
#include "FuzzSupport.h"
#include "terminal/chartview/ChartParser.h"

#include <cmath>

namespace {

bool sameResult(const ChartParse& a, const ChartParse& b)
{
    return a.columns == b.columns && a.x == b.x && a.rows == b.rows && a.columnCount == b.columnCount
           && a.linesDropped == b.linesDropped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    ChartParseSettings s;
    s.xSource = in.byte() % 3;
    s.xColumn = int(in.byte()) - 2;
    s.timeReference = in.bit();
    s.scaleRatio = in.bit() ? 1.0 : 0.001 * in.byte();
    s.restrictCount = in.bit();
    s.requiredCount = in.byte() % 8;
    for (int i = in.byte() % 4; i > 0; --i)
        s.exponents.append(int(in.byte()) - 128);
    s.now = QDateTime(QDate(2024, 6, 11), QTime(12, 0));
    if (in.bit())
        s.runTime = QDateTime(QDate(2024, 6, 11), QTime(11, 0));
    s.locale = QLocale::c();
    const qsizetype cut = in.word();
    const QByteArray text = in.rest();

    const ChartParse whole = parseChartText(text, s);
    FUZZ_CHECK(whole.columnCount >= 1 && whole.columnCount <= ChartParser::kMaxColumns);
    FUZZ_CHECK(whole.columns.size() <= ChartParser::kMaxColumns);
    FUZZ_CHECK(whole.x.size() == whole.rows);
    for (const QList<double>& column : whole.columns) {
        FUZZ_CHECK(column.size() == whole.rows);
        for (double v : column)
            FUZZ_CHECK(std::isfinite(v));
    }
    for (double v : whole.x)
        FUZZ_CHECK(std::isfinite(v));

    ChartParseCache cache;
    (void)parseChartText(text.left(std::min(cut, text.size())), s, cache);
    FUZZ_CHECK(sameResult(parseChartText(text, s, cache), whole));

    for (const QByteArray& line : text.split('\n'))
        (void)ChartParser::lineFields(line);
    return 0;
}
