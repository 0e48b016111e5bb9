// The HTTP command server's text side: the form fields of a request's text, the quoted
// splitting of their data, the hex escapes, and a page made of a fuzzed template and reply,
// whole and in its pieces.
#include "FuzzSupport.h"
#include "remote/HTTPForm.h"
#include "remote/HTTPPage.h"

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

    parseForm(whole);
    const qsizetype at = HTTPForm::InStrQuoted(1, whole, "&");
    FUZZ_CHECK(at == 0 || (at >= 1 && at <= whole.size() && whole.at(at - 1) == '&'));
    (void)HTTPForm::SplitQuoted(whole, ",", false);

    // The first part is the page, the rest the reply.
    const QByteArray page = in.take(size_t(in.byte()) * 4);
    const QByteArray reply = in.take(size);
    const HTTPForm::Tags tags{"v", "p", reply, "e"};
    const HTTPPage made(page, tags, "n");
    const QByteArray all = made.all();
    FUZZ_CHECK(all.size() == made.size());
    QByteArray joined;
    for (const QByteArray& piece : made.pieces()) {
        FUZZ_CHECK(!piece.isEmpty());
        joined.append(piece);
    }
    FUZZ_CHECK(joined == all);
    // The reply shown holds none of the three bytes but in their entities.
    qsizetype escapes = 0;
    for (const char c : reply)
        escapes += c == '&' ? 4 : (c == '<' || c == '>') ? 3 : 0;
    FUZZ_CHECK(HTTPPage("<response>", tags).size() == reply.size() + escapes);
    return 0;
}
