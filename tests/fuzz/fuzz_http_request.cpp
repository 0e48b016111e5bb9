// The HTTP command server's text side: the request reader over bytes that arrive in pieces,
// then the form fields of what it completes, the quoted splitting of their data and the
// hex escapes. A complete request never exceeds the reader's caps.
#include "FuzzSupport.h"
#include "remote/HTTPForm.h"
#include "remote/HTTPRequestReader.h"

namespace {

void parseForm(QByteArrayView text)
{
    const auto fields = HTTPForm::ParseData(text);
    if (!fields)
        return;
    (void)HTTPForm::windowIdNumber(fields->windowId);
    const QList<QByteArray> args = HTTPForm::SplitQuoted(fields->data, " ", true);
    qsizetype total = 0;
    for (const QByteArray& a : args)
        total += a.size();
    FUZZ_CHECK(total <= fields->data.size());
    (void)HTTPForm::ParseHex(fields->data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::Input in(data, size);
    const QByteArray whole = Fuzz::bytes(data, size);

    // The helpers on the raw bytes.
    parseForm(whole);
    const qsizetype at = HTTPForm::InStrQuoted(1, whole, "&");
    FUZZ_CHECK(at == 0 || (at >= 1 && at <= whole.size() && whole.at(at - 1) == '&'));
    (void)HTTPForm::SplitQuoted(whole, ",", false);

    HTTPRequestReader reader;
    while (!in.atEnd()) {
        const QByteArray piece = in.take(size_t(in.byte()) * 8 + 1);
        HTTPRequestReader::Status s = reader.append(piece);
        while (s == HTTPRequestReader::Complete) {
            const HTTPRequest r = reader.take();
            FUZZ_CHECK(r.head.size() <= HTTPRequestReader::MaxHeadBytes);
            FUZZ_CHECK(r.body.size() <= HTTPRequestReader::MaxBodyBytes);
            (void)r.header("Content-Length");
            parseForm(r.text());
            s = reader.append({});
        }
        if (s == HTTPRequestReader::TooLarge || s == HTTPRequestReader::Malformed)
            reader.clear();
    }
    return 0;
}
