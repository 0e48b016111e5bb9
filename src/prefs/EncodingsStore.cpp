/*
 * Turns an encoding name into a Qt converter through a fixed table. The position of a row is the
 * encoding's index, shared by the name list, the cached encodings and the flags that say which of
 * them are resolved. A lookup goes from name to index to encodingAt(), which probes the row's
 * converters on first use and keeps the outcome. The resulting TextEncoding holds just a converter
 * name and makes a new decoder or encoder on request.
 */
#include "prefs/EncodingsStore.h"

#include <algorithm>

namespace {
// Name, then the converter names to try in order ("" is the system default). Where the exact
// classic character set is missing from ICU but a compatible one exists, it is listed.
struct EncodingRow {
    // An empty converter list means that no match is known, so the name always resolves to the
    // fallback.
    const char* name;
    std::initializer_list<const char*> converters;
};

// Row order is the index callers see, and row 0 has to stay "SystemDefault" because unknown names
// land there.
const EncodingRow encodingTable[] = {
    {"SystemDefault", {""}},
    {"MacRoman", {"macintosh"}},
    {"WindowsANSI", {"windows-1252"}},
    {"UTF8", {"UTF-8"}},
    {"ASCII", {"US-ASCII"}},
    {"DOSArabic", {"cp864"}},
    {"DOSBalticRim", {"cp775"}},
    {"DOSCanadianFrench", {"cp863"}},
    {"DOSChineseSimplif", {"windows-936", "GBK"}},
    {"DOSChineseTrad", {"windows-950", "Big5"}},
    {"DOSCyrillic", {"cp855"}},
    {"DOSGreek", {"cp737"}},
    {"DOSGreek1", {"cp851"}},
    {"DOSGreek2", {"cp869"}},
    {"DOSHebrew", {"cp862"}},
    {"DOSIcelandic", {"cp861"}},
    {"DOSJapanese", {"windows-31j", "Shift_JIS"}},
    {"DOSKorean", {"windows-949", "EUC-KR"}},
    {"DOSLatin1", {"cp850"}},
    {"DOSLatin2", {"cp852"}},
    {"DOSLatinUS", {"IBM437"}},
    {"DOSNordic", {"cp865"}},
    {"DOSPortuguese", {"cp860"}},
    {"DOSRussian", {"cp866"}},
    {"DOSThai", {"cp874", "windows-874"}},
    {"DOSTurkish", {"cp857"}},
    {"ISOLatin1", {"ISO-8859-1"}},
    {"ISOLatin2", {"ISO-8859-2"}},
    {"ISOLatin3", {"ISO-8859-3"}},
    {"ISOLatin4", {"ISO-8859-4"}},
    {"ISOLatin5", {"ISO-8859-9"}},
    {"ISOLatin6", {"ISO-8859-10"}},
    {"ISOLatin7", {"ISO-8859-13"}},
    {"ISOLatin8", {"ISO-8859-14"}},
    {"ISOLatin9", {"ISO-8859-15"}},
    {"ISOLatinArabic", {"ISO-8859-6"}},
    {"ISOLatinCyrillic", {"ISO-8859-5"}},
    {"ISOLatinGreek", {"ISO-8859-7"}},
    {"ISOLatinHebrew", {"ISO-8859-8"}},
    {"KOI8_R", {"KOI8-R"}},
    {"MacArabic", {"x-mac-arabic"}},
    {"MacArmenian", {}},
    {"MacBengali", {}},
    {"MacBurmese", {}},
    {"MacCeltic", {}},
    {"MacCentralEurRoman", {"x-mac-centraleurroman"}},
    {"MacChineseSimp", {"x-mac-chinesesimp", "GB2312"}},
    {"MacChineseTrad", {"x-mac-chinesetrad", "Big5"}},
    {"MacCroatian", {"x-mac-croatian"}},
    {"MacCyrillic", {"x-mac-cyrillic"}},
    {"MacDevanagari", {}},
    {"MacDingbats", {"x-mac-dingbats"}},
    {"MacEthiopic", {}},
    {"MacExtArabic", {}},
    {"MacGaelic", {}},
    {"MacGeorgian", {}},
    {"MacGreek", {"x-mac-greek"}},
    {"MacGujarati", {}},
    {"MacGurmukhi", {}},
    {"MacHebrew", {"x-mac-hebrew"}},
    {"MacIcelandic", {"x-mac-icelandic"}},
    {"MacJapanese", {"x-mac-japanese", "Shift_JIS"}},
    {"MacKannada", {}},
    {"MacKhmer", {}},
    {"MacKorean", {"x-mac-korean", "EUC-KR"}},
    {"MacLaotian", {}},
    {"MacMalayalam", {}},
    {"MacMongolian", {}},
    {"MacOriya", {}},
    {"MacRomanLatin1", {"ISO-8859-1"}},
    {"MacRomanian", {"x-mac-romanian"}},
    {"MacSinhalese", {}},
    {"MacSymbol", {"x-mac-symbol"}},
    {"MacTamil", {}},
    {"MacTelugu", {}},
    {"MacThai", {"x-mac-thai"}},
    {"MacTibetan", {}},
    {"MacTurkish", {"x-mac-turkish"}},
    {"MacVietnamese", {}},
    {"ShiftJIS", {"Shift_JIS"}},
    {"UTF16", {"UTF-16"}},
    {"UTF16BE", {"UTF-16BE"}},
    {"UTF16LE", {"UTF-16LE"}},
    {"UTF32", {"UTF-32"}},
    {"UTF32BE", {"UTF-32BE"}},
    {"UTF32LE", {"UTF-32LE"}},
    {"WindowsArabic", {"windows-1256"}},
    {"WindowsBalticRim", {"windows-1257"}},
    {"WindowsCyrillic", {"windows-1251"}},
    {"WindowsGreek", {"windows-1253"}},
    {"WindowsHebrew", {"windows-1255"}},
    {"WindowsKoreanJohab", {"johab"}},
    {"WindowsLatin1", {"windows-1252"}},
    {"WindowsLatin2", {"windows-1250"}},
    {"WindowsLatin5", {"windows-1254"}},
    {"WindowsVietnamese", {"windows-1258"}},
};

// Probes by building a decoder and asking whether it is valid. The empty name is accepted without
// a probe, as it selects the system encoding.
bool converterExists(const char* name)
{
    return *name == '\0' || QStringDecoder(name).isValid();
}
}

// Each call gives a decoder with fresh state, so keep one for a whole stream.
QStringDecoder TextEncoding::decoder() const
{
    return m_converter.isEmpty() ? QStringDecoder(QStringConverter::System) : QStringDecoder(m_converter.constData());
}

QStringEncoder TextEncoding::encoder() const
{
    return m_converter.isEmpty() ? QStringEncoder(QStringConverter::System) : QStringEncoder(m_converter.constData());
}

// Nothing carries over between calls. The UTF-8 bytes C3 A9 give one character when passed
// together, but not when split over two calls; a kept decoder() joins them.
QString TextEncoding::decode(QByteArrayView bytes) const
{
    QStringDecoder d = decoder();
    return d.decode(bytes);
}

QByteArray TextEncoding::encode(QStringView text) const
{
    QStringEncoder e = encoder();
    return e.encode(text);
}

// Gives the three lists the same length, which encodingAt() relies on. No converter is probed yet.
EncodingsStore::EncodingsStore()
{
    for (const EncodingRow& row : encodingTable)
        mNames.append(QString::fromLatin1(row.name));
    mEncodings.resize(mNames.size());
    mResolved.fill(false, mNames.size());
}

// The index must lie within the table. The reference points into mEncodings, which keeps its size
// after construction; GetEncodingFromName hands out a copy.
const TextEncoding& EncodingsStore::encodingAt(qsizetype index) const
{
    if (!mResolved.at(index)) {
        const EncodingRow& row = encodingTable[index];
        // The first converter that exists wins: "DOSChineseSimplif" tries windows-936 and takes
        // GBK only if that is missing.
        const auto found = std::find_if(row.converters.begin(), row.converters.end(), converterExists);
        const bool missing = found == row.converters.end();
        // A fallback keeps its own name but has an empty converter, which decoder() and encoder()
        // read as the system encoding. found is dereferenced only when it isn't the end.
        mEncodings[index] = TextEncoding(mNames.at(index), missing ? QByteArray() : QByteArray(*found), missing);
        mResolved[index] = true;
    }
    return mEncodings.at(index);
}

// indexOf gives -1 for an unknown name, which becomes 0. The comparison is case-sensitive: "UTF8"
// gives 3, "utf8" gives 0.
qint64 EncodingsStore::GetIndexFromName(const QString& name) const
{
    return qMax<qint64>(0, mNames.indexOf(name));
}

TextEncoding EncodingsStore::GetEncodingFromName(const QString& name) const
{
    return encodingAt(GetIndexFromName(name));
}

// Resolves all rows, so the first call probes every converter not yet looked up.
QStringList EncodingsStore::fallbackNames() const
{
    QStringList names;
    for (qsizetype i = 0; i < mNames.size(); ++i)
        if (encodingAt(i).isFallback())
            names.append(mNames.at(i));
    return names;
}
