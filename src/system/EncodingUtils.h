// EncodingUtils: the reversible scrambler that keeps the proxy password out of plain sight
// in the preferences file. EncryptString XORs the bytes with a keystream of chained MD5
// digests of the key, so calling it again with the same key gives the input back.
//
//   QByteArray stored = EncodingUtils::EncryptString(password.toUtf8(), key).toBase64();
//
// It only obscures; anyone with the key (a preference, see AppContext::ProxyScrambleKey)
// can read it back.
#pragma once

#include <QByteArray>

namespace EncodingUtils {

// The key used when the preferences name no other; files written with it stay readable.
inline constexpr char kDefaultScrambleKey[] = "Qmlkeys";

// Returns exactly text.size() bytes; the empty text gives the empty result.
QByteArray EncryptString(const QByteArray& text, const QByteArray& key);

} // namespace EncodingUtils
