#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// Shift-JIS is code page 932 as glibc's iconv knows it. A few of its codes stand for two Unicode
// characters (0x8160 is both WAVE DASH, which Linux input methods type, and FULLWIDTH TILDE; 0x5C
// is both "\" and the yen sign, ...): both forms encode to that code, and decoding gives the
// code page's own form.

namespace quiltora {

/// The Shift-JIS bytes of text, or nullopt when some character of it cannot be held.
std::optional<QByteArray> toShiftJis(QStringView text);

/// The text of Shift-JIS bytes; never fails: a byte that starts no valid character becomes U+FFFD.
QString fromShiftJis(QByteArrayView bytes);

/// Like fromShiftJis, but a path: where a code stands for two characters, the form that names an
/// existing file or folder is chosen, component by component from the left. When none exists,
/// the plain decoding is kept.
QString fromShiftJisAsPath(QByteArrayView bytes);

/// The first maxBytes bytes of bytes at most, never splitting a double-byte character.
QByteArray cutShiftJis(QByteArrayView bytes, qsizetype maxBytes);

/// Whether b starts a double-byte character.
bool isShiftJisLeadByte(unsigned char b);

} // namespace quiltora
