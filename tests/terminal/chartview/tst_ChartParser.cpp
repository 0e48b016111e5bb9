// Received text to chart rows: fields and their cleaning, which lines count, X values from
// row numbers, a data column or time stamps, scaling by the stored exponents, bounds.
#include "TestRegistry.h"
#include "terminal/chartview/ChartParser.h"
#include "terminal/receive/CircularStringBuffer.h"

#include <QTest>
#include <cmath>

namespace {

using ChartRows = QList<QList<double>>;

// Checks how received text becomes rows and X values, and that a parse done in pieces ends up with
// the same result as one done at once. The first tests give short texts to parseChartText and
// compare with rows written out by hand. The later ones keep a ChartParseCache between calls, over
// a growing text or a ChartStream that reads a CircularStringBuffer, and take a parse without a
// cache as the reference. Since the parser stores columns, chartRowsOf turns them into rows, which
// makes two results comparable in one step.
ChartRows chartRowsOf(const ChartParse& p)
{
    ChartRows rows;
    // Every column must hold a value for every row. One that wasn't filled up with zeros after a
    // later line widened the table would be read past its end here.
    for (qsizetype r = 0; r < p.rows; ++r) {
        QList<double> row;
        for (int c = 0; c < p.columnCount; ++c)
            row << p.columns.at(c).at(r);
        rows << row;
    }
    return rows;
}

// Both clocks are fixed on the same day, so elapsed times count from 10:00 and don't depend on
// when the test runs. The C locale fixes the number format as well. Reference 0 means elapsed time
// and 1 means time of day.
ChartParseSettings chartStampSettings(int reference)
{
    ChartParseSettings s;
    s.xSource = 2;
    s.timeReference = reference;
    s.now = QDateTime(QDate(2026, 3, 4), QTime(15, 0));
    s.runTime = QDateTime(QDate(2026, 3, 4), QTime(10, 0));
    s.locale = QLocale::c();
    return s;
}

}  // namespace

// The order of the slots matters to a reader: the tables written by hand establish what the parse
// without a cache does, and the incremental tests then trust it as their reference. A mistake
// common to both ways would show just in the former.
class tst_ChartParser : public QObject {
    Q_OBJECT
private slots:
    void fields_data();
    void fields();
    void linesAndColumns_data();
    void linesAndColumns();
    void fullBufferLosesItsFirstLine();
    void xFromADataColumn();
    void timeStamps_data();
    void timeStamps();
    void elapsedTimeWithoutAConnection();
    void scalingFollowsTheStoredExponents();
    void boundsDropLines();
    void growingTextParsesLikeTheWhole_data();
    void growingTextParsesLikeTheWhole();
    void ringBufferParsesLikeItsText_data();
    void ringBufferParsesLikeItsText();
    void ringBufferPastTheBoundTakesLinesAsRowsLeave();
    void aSpentBudgetStopsAtASlice();
    void theLineLengthBound_data();
    void theLineLengthBound();
    void aLineThatNeverEndsCostsWhatItBrings_data();
    void aLineThatNeverEndsCostsWhatItBrings();
};

void tst_ChartParser::fields_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("comma blank tab") << QByteArray("1, 2\t3") << QList<double>{1, 2, 3};
    // A minus counts only at the front of its field, so after "U=" it is dropped with the letters.
    QTest::newRow("units and sign") << QByteArray("U=-4.5V") << QList<double>{4.5};
    QTest::newRow("plain negative") << QByteArray("-4.5") << QList<double>{-4.5};
    // A comma separates fields even between digits, so decimal commas can't be read as such.
    QTest::newRow("decimal comma splits") << QByteArray("3,14") << QList<double>{3, 14};
    QTest::newRow("word between") << QByteArray("12 V 3") << QList<double>{12, 3};
    QTest::newRow("no digits") << QByteArray("abc") << QList<double>{};
    QTest::newRow("exponent") << QByteArray("1.5e3 2E-2") << QList<double>{1500, 0.02};
    // Values that aren't finite give no field at all, not a zero or a gap: the 7 moves up to the
    // first column.
    QTest::newRow("not finite") << QByteArray("inf nan 1e999 -1e999 7") << QList<double>{7};
    // The stamp gives no field although it is full of digits, so stamped lines can also be charted
    // over row numbers.
    QTest::newRow("stamp and arrow") << QByteArray("12:34:56.789 --> 5") << QList<double>{5};
    QTest::newRow("suffix and prefix") << QByteArray("T=21.5C x17y") << QList<double>{21.5, 17};
}

void tst_ChartParser::fields()
{
    QFETCH(QByteArray, data);
    QFETCH(QList<double>, values);
    QCOMPARE(ChartParser::lineFields(data), values);
}

void tst_ChartParser::linesAndColumns_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("restrict");
    QTest::addColumn<ChartRows>("rows");
    QTest::addColumn<QList<double>>("xs");
    // LF, CR LF and a lone CR each end a line. "abc" has no field and uses up no row number, so X
    // runs 0, 1, 2 without a hole.
    QTest::newRow("numbered over accepted lines") << QByteArray("1\nabc\r\n2\r3\n") << false
                                                  << ChartRows{{1}, {2}, {3}} << QList<double>{0, 1, 2};
    // The third line widens the table to three columns, and the rows before it are filled up
    // afterwards: 1 2 becomes 1 2 0.
    QTest::newRow("shorter lines fill with 0") << QByteArray("1 2\n3\n4 5 6") << false
                                               << ChartRows{{1, 2, 0}, {3, 0, 0}, {4, 5, 6}} << QList<double>{0, 1, 2};
    // The count must match exactly: lines with one or three fields are dropped, and the rows left
    // are numbered on without gaps.
    QTest::newRow("two fields required") << QByteArray("1 2\n1 2 3\n1\n3 4") << true << ChartRows{{1, 2}, {3, 4}}
                                         << QList<double>{0, 1};
    QTest::newRow("blank runs and spaces") << QByteArray("   7     8   \n") << false << ChartRows{{7, 8}}
                                           << QList<double>{0};
    QTest::newRow("nothing") << QByteArray("") << false << ChartRows{} << QList<double>{};
}

void tst_ChartParser::linesAndColumns()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, restrict);
    QFETCH(ChartRows, rows);
    QFETCH(QList<double>, xs);
    ChartParseSettings s;
    s.restrictCount = restrict;
    // This is set for all rows of the table but has an effect just where restrictCount is on.
    s.requiredCount = 2;
    const ChartParse p = parseChartText(text, s);
    QCOMPARE(chartRowsOf(p), rows);
    QCOMPARE(p.x, xs);
    // There is a column even without rows, so a caller can take the first one without asking.
    QVERIFY(p.columnCount >= 1);
}

void tst_ChartParser::fullBufferLosesItsFirstLine()
{
    const QByteArray text("12\n3\n4\n");
    ChartParseSettings s;
    // Text that fills the buffer may have lost its beginning, so the first line could be half a
    // number and is left out. These 7 bytes give two rows in a buffer of 7 and three in one of 8.
    s.bufferSize = text.size();
    QCOMPARE(parseChartText(text, s).rows, 2);
    s.bufferSize = text.size() + 1;
    QCOMPARE(parseChartText(text, s).rows, 3);
}

void tst_ChartParser::xFromADataColumn()
{
    ChartParseSettings s;
    s.xSource = 1;
    // Columns count from 1. The line "5" has no second column and is dropped, while "a" is no
    // field, so 5 and 7 are the first two. The X column also stays among the charted ones.
    s.xColumn = 2;
    const ChartParse p = parseChartText("5 7 9\n5\na 5 7\n", s);
    QCOMPARE(chartRowsOf(p), ChartRows({{5, 7, 9}, {5, 7, 0}}));
    QCOMPARE(p.x, QList<double>({7, 7}));
    s.xColumn = 0;  // no such column: the first serves
    QCOMPARE(parseChartText("5 7", s).x, QList<double>({5}));
}

void tst_ChartParser::timeStamps_data()
{
    QTest::addColumn<int>("reference");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<double>>("xs");  // empty: the line is dropped
    // The stamp becomes seconds since midnight: 12 * 3600 + 1 = 43201.
    QTest::newRow("time of day") << 1 << 1.0 << QByteArray("12:00:01 --> 5") << QList<double>{43201};
    QTest::newRow("no separator") << 1 << 1.0 << QByteArray("5") << QList<double>{};
    // The digits after the point are a count of milliseconds and not a decimal fraction: .5 is 5
    // ms, .250 is 250 ms.
    QTest::newRow("fraction in milliseconds") << 1 << 1.0 << QByteArray("12:00:00.5 --> 5") << QList<double>{43200.005};
    QTest::newRow("fraction 250") << 1 << 1.0 << QByteArray("12:00:00.250 --> 5") << QList<double>{43200.25};
    // The seconds are divided by the ratio: 90 / 60 = 1.5.
    QTest::newRow("minutes") << 1 << 60.0 << QByteArray("00:01:30 --> 5") << QList<double>{1.5};
    QTest::newRow("two pieces") << 1 << 1.0 << QByteArray("12:00 --> 5") << QList<double>{};
    QTest::newRow("two points") << 1 << 1.0 << QByteArray("1.2.3 --> 5") << QList<double>{};
    QTest::newRow("empty stamp") << 1 << 1.0 << QByteArray("--> 5") << QList<double>{};
    // For the time of day the date in front is ignored.
    QTest::newRow("sql form") << 1 << 1.0 << QByteArray("2025-05-19 12:00:00 --> 5") << QList<double>{43200};
    // Elapsed time is the stamp less the run time: 10:01:30.5 less 10:00:00 is 90.5 s.
    QTest::newRow("elapsed") << 0 << 1.0 << QByteArray("10:01:30.500 --> 5") << QList<double>{90.5};
    QTest::newRow("elapsed sql") << 0 << 1.0 << QByteArray("2026-03-04 10:00:10 --> 5") << QList<double>{10};
    // Hour 25 has the right form but is no time. The row stays and takes the X of the row before
    // it, 2.
    QTest::newRow("out of range keeps the line")
        << 1 << 1.0 << QByteArray("00:00:02 --> 1\n25:00:00 --> 2") << QList<double>{2, 2};
    // The line is split at the first separator; a second one belongs to the data and is passed
    // over there like any text without digits.
    QTest::newRow("separator inside the data") << 1 << 1.0 << QByteArray("12:00:01 --> 5 --> 6") << QList<double>{43201};
}

void tst_ChartParser::timeStamps()
{
    QFETCH(int, reference);
    QFETCH(double, ratio);
    QFETCH(QByteArray, line);
    QFETCH(QList<double>, xs);
    ChartParseSettings s = chartStampSettings(reference);
    s.scaleRatio = ratio;
    const ChartParse p = parseChartText(line, s);
    // The sizes are compared first because the loop indexes both lists with the same number.
    QCOMPARE(p.x.size(), xs.size());
    for (qsizetype i = 0; i < xs.size(); ++i)
        QVERIFY2(std::abs(p.x.at(i) - xs.at(i)) < 1e-6, qPrintable(QString::number(p.x.at(i), 'g', 17)));
    if (QTest::currentDataTag() == QLatin1String("separator inside the data"))
        QCOMPARE(chartRowsOf(p), ChartRows({{5, 6}}));
}

// Without a run time the first stamp serves as zero, so 10:00:05 after 10:00:00 is 5.
void tst_ChartParser::elapsedTimeWithoutAConnection()
{
    ChartParseSettings s = chartStampSettings(0);
    s.runTime = QDateTime();
    const ChartParse p = parseChartText("10:00:00 --> 1\n10:00:05 --> 2", s);
    QCOMPARE(p.x, QList<double>({0, 5}));
    s.separator = "  -->  ";  // two blanks never survive the reading
    QCOMPARE(parseChartText("10:00:00  -->  1", s).rows, 0);
}

// The exponents apply while the table is no wider than their list. The first line is scaled, 1 *
// 10^3 = 1000. The second brings a third column, one more than the two exponents, and from there
// on values stay as received, even for "4 5". The row already taken keeps its 1000, so the result
// depends on the order of the lines.
void tst_ChartParser::scalingFollowsTheStoredExponents()
{
    ChartParseSettings s;
    s.exponents = {3, -1};
    const ChartParse p = parseChartText("1\n1 2 3\n4 5", s);
    QCOMPARE(chartRowsOf(p), ChartRows({{1000, 0, 0}, {1, 2, 3}, {4, 5, 0}}));
    QCOMPARE(p.columnCount, 3);
    // 10^400 is beyond the range of a double; the cell holds NaN in place of an infinity.
    s.exponents = {400};
    const ChartParse huge = parseChartText("1", s);
    QVERIFY(std::isnan(huge.columns.at(0).at(0)));
}

void tst_ChartParser::boundsDropLines()
{
    QByteArray wide;
    // The loop runs one past the bound, so the line has kMaxColumns + 1 fields. It must be left
    // out whole and must not widen the table either.
    for (int i = 0; i <= ChartParser::kMaxColumns; ++i)
        wide += "1 ";
    const ChartParse p = parseChartText("1 2\n" + wide + "\n3 4", ChartParseSettings());
    QCOMPARE(p.rows, 2);
    QCOMPARE(p.columnCount, 2);
    QCOMPARE(p.linesDropped, 1);

    QByteArray many;
    const qsizetype perLine = 400;
    QByteArray line;
    for (int i = 0; i < perLine; ++i)
        line += "1 ";
    line += '\n';
    // Ten lines more than fit. The product below can equal kMaxCells just because 400 divides it
    // without a remainder.
    for (qsizetype r = 0; r < ChartParser::kMaxCells / perLine + 10; ++r)
        many += line;
    const ChartParse capped = parseChartText(many, ChartParseSettings());
    QCOMPARE(capped.rows * capped.columnCount, ChartParser::kMaxCells);
    QCOMPARE(capped.linesDropped, 10);
}

void tst_ChartParser::growingTextParsesLikeTheWhole_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QByteArray>("text");
    // The line with four fields goes past the three exponents set in the test, so a resumed parse
    // must also remember that scaling has ended.
    QTest::newRow("numbered, widening, scaled")
        << 0 << QByteArray("1\r\n2 3\r\n4 5 6\r7\n\n8 9 10 11\r\n12,13\n  14   15 \n");
    QTest::newRow("stamps from the first")
        << 2 << QByteArray("10:00:00 --> 1\n10:00:01 --> 2\n99:00:00 --> 3\n10:00:02.5 --> 4 5\nx --> 6\n");
    QTest::newRow("data column") << 1 << QByteArray("5 1\n6 2\n7\n8 3 9\n");
}

void tst_ChartParser::growingTextParsesLikeTheWhole()
{
    QFETCH(int, source);
    QFETCH(QByteArray, text);
    ChartParseSettings s = chartStampSettings(0);
    s.xSource = source;
    s.runTime = QDateTime();
    s.exponents = {1, 2, 3};
    // The size is far above the text's, so no first line is dropped as cut off.
    s.bufferSize = 1 << 20;
    ChartParseCache cache;
    // Every split of the text, as a buffer that fills in pieces of any size.
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        // One cache serves all cuts, and each cut comes after the full text. The text therefore
        // shrinks as often as it grows, and the parse must notice that its stored rows reach too
        // far. Some cuts fall between CR and LF or inside a number, where the last row has to be
        // taken back and read again.
        for (qsizetype end : {cut, text.size()}) {
            const QByteArray part = text.left(end);
            const ChartParse& resumed = parseChartText(part, s, cache);
            const ChartParse whole = parseChartText(part, s);
            QCOMPARE(chartRowsOf(resumed), chartRowsOf(whole));
            QCOMPARE(resumed.x, whole.x);
            QCOMPARE(resumed.columnCount, whole.columnCount);
        }
    }
    // Rows in the cache are already scaled, so with new exponents they can't be kept.
    s.exponents = {};  // other settings: parsed anew
    QCOMPARE(chartRowsOf(parseChartText(text, s, cache)), chartRowsOf(parseChartText(text, s)));
}

namespace {

// A parse of the buffer's range through the stream parse, counting the bytes it read.
const ChartParse& chartParseBuffer(const CircularStringBuffer& buffer, const ChartParseSettings& s,
                                   ChartParseCache& cache, qint64& bytesRead)
{
    // The stream describes the buffer for one call and is gone afterwards. What the next parse
    // builds on is in the cache alone.
    ChartStream stream;
    stream.read = [&](qint64 from, qint64 count) {
        const QByteArray bytes = buffer.copy(from, count);
        bytesRead += bytes.size();
        return bytes;
    };
    stream.start = buffer.startPosition();
    stream.end = buffer.endPosition();
    stream.id = buffer.id();
    return parseChartStream(stream, s, cache);
}

}  // namespace

void tst_ChartParser::ringBufferParsesLikeItsText_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("runTime");
    QTest::addColumn<QByteArray>("text");
    const QByteArray numbers("1\r\n2 3\r\n4 5 6\r7\n\nnoise\n8 9 10 11\r\n12,13\n  14   15 \n16\n");
    const QByteArray stamps("10:00:00 --> 1\r\n10:00:01 --> 2\n99:00:00 --> 3\n10:00:02.5 --> 4 5\nx --> 6\n");
    QTest::newRow("row numbers, widening") << 0 << true << numbers;
    QTest::newRow("data column") << 1 << true << QByteArray("5 1\n6 2\n7\n8 3 9\r\n10 4\n");
    QTest::newRow("stamps since the run time") << 2 << true << stamps;
    // Here the first stamp in the buffer is the zero of X. When it drops out, the X values of all
    // rows left change, although their lines did not.
    QTest::newRow("stamps since the first") << 2 << false << stamps;
}

void tst_ChartParser::ringBufferParsesLikeItsText()
{
    // A small ring buffer filled in pieces that split records, CR LF pairs and numbers and
    // then drop the buffer's front: after every piece the stream parse equals a parse of the
    // buffer's text, and reads no more than what came since (and the last line again).
    QFETCH(int, source);
    QFETCH(bool, runTime);
    QFETCH(QByteArray, text);
    // The 60 pieces add up to 361 bytes: 1000 holds them all, while 29 and 53 overflow again and
    // again and cut the front at changing places within a line.
    for (const qsizetype capacity : {qsizetype(1000), qsizetype(29), qsizetype(53)}) {
        ChartParseSettings s = chartStampSettings(0);
        s.xSource = source;
        if (!runTime)
            s.runTime = QDateTime();
        // Six exponents are more than the widest line of four fields needs, so scaling doesn't
        // hang on whether a wide line is still in the buffer.
        s.exponents = {1, 2, 3, 0, 0, 0};
        s.bufferSize = capacity;
        CircularStringBuffer buffer(capacity);
        ChartParseCache cache;
        qsizetype at = 0;
        for (int step = 0; step < 60; ++step) {
            // The lengths run through 1 to 11 in mixed order (1, 8, 4, 11, 7 and so on), which
            // moves the splits along the text.
            const qsizetype piece = 1 + (step * 7) % 11;
            QByteArray bytes;
            for (qsizetype i = 0; i < piece; ++i)
                bytes += text.at((at + i) % text.size());
            at += piece;
            buffer.append(bytes);
            // The parse right after this sees an empty buffer. The position in the text isn't
            // reset, so the following pieces can begin in the middle of a line.
            if (step == 40)
                buffer.clear();
            qint64 read = 0;
            const ChartParse& streamed = chartParseBuffer(buffer, s, cache, read);
            const ChartParse whole = parseChartText(buffer.data(), s);
            const QByteArray where = QByteArray::number(capacity) + " step " + QByteArray::number(step);
            QVERIFY2(chartRowsOf(streamed) == chartRowsOf(whole), where);
            QVERIFY2(streamed.x == whole.x, where);
            QCOMPARE(streamed.columnCount, whole.columnCount);
            // The longest line in the tables has 19 bytes, so the allowance covers two lines
            // beside the piece. The first step is left out, and so are stamps counted from the
            // first one, whose zero moves when the front is dropped.
            if (step > 0 && !(source == 2 && !runTime))
                QVERIFY2(read <= piece + 2 * 20, where + " read " + QByteArray::number(read));
        }
    }
}

void tst_ChartParser::aSpentBudgetStopsAtASlice()
{
    // A parse whose time is spent stops after a slice, with the rows of the lines so far;
    // the parses after it go on from there to the rows a parse without a bound gives.
    QByteArray text;
    // A third of the lines end in three CRs, which gives empty lines and runs of line ends that a
    // slice may cut through.
    for (int i = 0; text.size() < 5 * ChartParser::kStreamSliceBytes; ++i)
        text += QByteArray::number(i) + ' ' + QByteArray::number(i % 7) + (i % 3 ? "\r\n" : "\r\r\r");
    text += "1 2";  // the last line, still growing
    // One byte more than the text keeps the buffer from being full, so the first line counts.
    CircularStringBuffer buffer(text.size() + 1);
    buffer.append(text);
    ChartParseSettings s;
    s.bufferSize = buffer.capacity();
    ChartParseCache cache;
    ChartStream stream;
    stream.read = [&](qint64 from, qint64 count) { return buffer.copy(from, count); };
    stream.start = buffer.startPosition();
    stream.end = buffer.endPosition();
    stream.id = buffer.id();
    // A nanosecond is over by the end of the first slice, so a call gets one slice done and
    // returns.
    stream.budgetNs = 1;
    qsizetype rows = 0;
    int parses = 0;
    do {
        const ChartParse& part = parseChartStream(stream, s, cache);
        // Each call must add rows. One that returned without progress would keep a caller that
        // waits for cache.behind in a loop; the limit of 100 stops the test in that case.
        QVERIFY(part.rows > rows);
        rows = part.rows;
        ++parses;
    } while (cache.behind && parses < 100);
    QVERIFY2(parses >= 5 && parses <= 7, QByteArray::number(parses));  // a slice each
    const ChartParse whole = parseChartText(buffer.data(), s);
    QCOMPARE(chartRowsOf(cache.result), chartRowsOf(whole));
    QCOMPARE(cache.result.x, whole.x);
}

void tst_ChartParser::ringBufferPastTheBoundTakesLinesAsRowsLeave()
{
    // Past kMaxCells the rows are the buffer's oldest lines that fit; as the buffer drops its
    // front, the lines after them come in, as from a parse of the buffer's text.
    const qsizetype perLine = 400;
    // Each line gets a digit after its 400 ones, so it has 401 fields and fewer rows fit than the
    // division below says. More lines than the bound allows are thus present from the start.
    QByteArray line;
    for (int i = 0; i < perLine; ++i)
        line += "1 ";
    const qsizetype lines = ChartParser::kMaxCells / perLine;
    const qsizetype capacity = (lines + 20) * (line.size() + 4);
    CircularStringBuffer buffer(capacity);
    ChartParseSettings s;
    s.bufferSize = capacity;
    ChartParseCache cache;
    qint64 read = 0;
    qsizetype next = 0;
    // next runs on over all calls, so the final digits continue from one append to the next and
    // tell neighbouring lines apart.
    const auto append = [&](qsizetype count) {
        QByteArray bytes;
        for (qsizetype i = 0; i < count; ++i, ++next)
            bytes += line + QByteArray::number(next % 10) + '\n';
        buffer.append(bytes);
    };
    append(lines + 10);
    for (int round = 0; round < 3; ++round) {
        const ChartParse& streamed = chartParseBuffer(buffer, s, cache, read);
        const ChartParse whole = parseChartText(buffer.data(), s);
        QCOMPARE(streamed.rows, whole.rows);
        QCOMPARE(streamed.columnCount, whole.columnCount);
        // The other columns hold nothing but ones. Just the last can show that rows and lines were
        // matched up wrongly.
        QCOMPARE(streamed.columns.last(), whole.columns.last());
        QVERIFY(streamed.linesDropped > 0);
        append(25);
    }
}

void tst_ChartParser::theLineLengthBound_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<ChartRows>("rows");
    QTest::newRow("the longest line is charted") << ChartParser::kMaxLineBytes << ChartRows{{7, 8}, {9, 0}};
    QTest::newRow("a byte longer is left out") << ChartParser::kMaxLineBytes + 1 << ChartRows{{9}};
}

void tst_ChartParser::theLineLengthBound()
{
    // The bound counts the line's bytes as received (blanks before their runs are made
    // one), without its line end; the text and the stream parse agree on it at every step,
    // also while the line is still open.
    QFETCH(qsizetype, length);
    QFETCH(ChartRows, rows);
    // Three characters and length - 3 blanks make a line of exactly length bytes, with just two
    // fields once the blanks are reduced.
    const QByteArray text = "7 8" + QByteArray(length - 3, ' ') + "\r\n9\n";
    const ChartParse whole = parseChartText(text, ChartParseSettings());
    QCOMPARE(chartRowsOf(whole), rows);
    QCOMPARE(whole.linesDropped, rows.size() == 1 ? 1 : 0);
    // The last size ends the first piece after the CR, so the LF of the same line end arrives
    // alone.
    for (const qsizetype piece : {qsizetype(1000), qsizetype(10000), length + 1}) {
        CircularStringBuffer buffer(2 * length);
        ChartParseCache cache;
        for (qsizetype at = 0; at < text.size(); at += piece) {
            buffer.append(text.mid(at, piece));
            qint64 read = 0;
            const ChartParse& streamed = chartParseBuffer(buffer, ChartParseSettings(), cache, read);
            const QByteArray where = "piece " + QByteArray::number(piece) + " at " + QByteArray::number(at);
            // While the line is short enough it is charted though still open. When it grows past
            // the bound its row must go again, along with the second column it brought; otherwise
            // 9 would be followed by a 0.
            QVERIFY2(chartRowsOf(streamed) == chartRowsOf(parseChartText(buffer.data(), ChartParseSettings())), where);
        }
        QCOMPARE(chartRowsOf(cache.result), rows);
    }
}

void tst_ChartParser::aLineThatNeverEndsCostsWhatItBrings_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QByteArray>("pattern");  // the open line, repeated
    QTest::addColumn<qsizetype>("capacity");
    QTest::addColumn<ChartRows>("rows");
    const qsizetype roomy = 4 << 20;
    // The same rows hold for all three X sources, because with row numbers or a data column the
    // stamp and its arrow give no field.
    const ChartRows all{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    QTest::newRow("numbers") << 0 << QByteArray("1,") << roomy << all;
    QTest::newRow("no digits") << 0 << QByteArray("a") << roomy << all;
    // A single number that gets longer with each piece has no separator inside it where a resumed
    // parse could pick up.
    QTest::newRow("one number growing") << 1 << QByteArray("0") << roomy << all;
    QTest::newRow("after a time stamp") << 2 << QByteArray("1 ") << roomy << all;
    // The line pushes the lines before it out of the buffer and loses its own front.
    QTest::newRow("numbers past a full buffer") << 0 << QByteArray("1,") << qsizetype(1 << 20)
                                                << ChartRows{{5, 6}, {7, 8}};
}

void tst_ChartParser::aLineThatNeverEndsCostsWhatItBrings()
{
    // Lines, then one that does not end, 2 MB in pieces of 16 KB with a draw after each,
    // then its end and more lines. No draw reads more than the piece that came and one
    // slice (the open line, while it may still be charted): the work stays linear in the
    // bytes received. The long line is left out; the lines around it are charted as a parse
    // of the buffer's text charts them.
    QFETCH(int, source);
    QFETCH(QByteArray, pattern);
    QFETCH(qsizetype, capacity);
    QFETCH(ChartRows, rows);
    ChartParseSettings s = chartStampSettings(0);
    s.xSource = source;
    s.bufferSize = capacity;
    CircularStringBuffer buffer(capacity);
    ChartParseCache cache;
    qint64 read = 0;
    // The result refers to the parse in the cache and is overwritten by the next draw. The count
    // starts anew each time, so it is the cost of this draw alone.
    const auto draw = [&](const QByteArray& bytes) -> const ChartParse& {
        buffer.append(bytes);
        read = 0;
        return chartParseBuffer(buffer, s, cache, read);
    };
    draw("10:00:00 --> 1 2\r\n10:00:01 --> 3 4\r\n10:00:02 --> ");
    const qsizetype piece = 16 << 10;
    QByteArray bytes;
    while (bytes.size() < piece)
        bytes += pattern;
    bytes.truncate(piece);
    qint64 total = 0;
    for (int i = 0; i < 128; ++i) {
        draw(bytes);
        total += read;
        QVERIFY2(read <= piece + ChartParser::kStreamSliceBytes,
                 "draw " + QByteArray::number(i) + " read " + QByteArray::number(read));
    }
    // The bound on a single draw would allow 128 extra slices in total; this one allows four.
    // Going back over the open line must therefore end soon after it has become too long to chart.
    QVERIFY2(total <= 128 * piece + 4 * ChartParser::kStreamSliceBytes, QByteArray::number(total));
    // This ends the long line. The last line has no end of its own and is charted all the same.
    const ChartParse& p = draw("\r\n10:00:03 --> 5 6\r\n10:00:04 --> 7 8");
    const ChartParse whole = parseChartText(buffer.data(), s);
    QCOMPARE(chartRowsOf(p), rows);
    QCOMPARE(chartRowsOf(p), chartRowsOf(whole));
    QCOMPARE(p.x, whole.x);
    // In the smaller buffer the long line has lost its front and is what the full buffer begins
    // with, so the count is checked just where all lines are still present.
    if (rows.size() == 4)
        QCOMPARE(p.linesDropped, 1);
}

QUILLMAR_TEST_GUILESS_MAIN(tst_ChartParser)
#include "tst_ChartParser.moc"
