#pragma once

// The texts the platform layer shows of its own: its failures and its standard boxes.

namespace quiltora::texts {

// The title of the program's windows and plain boxes.
inline constexpr char16_t ApplicationTitle[] = u"Quiltora";

// Failures raised by the platform layer's own operations; %1 is a path.
inline constexpr char16_t CannotCreateFile[] = u"ファイル %1 を作成できません";
inline constexpr char16_t CannotWriteTo[] = u"%1 に書き込めません";
inline constexpr char16_t StreamReadError[] = u"ストリームからの読み込みエラー";
inline constexpr char16_t InvalidBitmap[] = u"ビットマップイメージが不正です";
inline constexpr char16_t JpegError[] = u"JPEG エラー #%1";

// A value an INI file in Shift-JIS cannot hold; %1 is the value.
inline constexpr char16_t ValueNotShiftJis[] =
    u"「%1」には、レイアウトファイルに保存できない文字が含まれています";

// A picture file whose extension names no format the program reads.
inline constexpr char16_t UnknownPictureExtension[] = u"%1 は読み込めない種類のファイルです";

// Pictures too large to be a photo are refused before anything is decoded; %1 is megapixels.
inline constexpr char16_t PictureTooLarge[] = u"画像が大きすぎます (%1 メガピクセルまで)";
// A picture file too large to be read into memory at all; %1 is megabytes.
inline constexpr char16_t PictureFileTooLarge[] = u"画像ファイルが大きすぎます (%1 MB まで)";

// The question before a file is replaced, and its buttons.
inline constexpr char16_t ConfirmCaption[] = u"確認";
inline constexpr char16_t Yes[] = u"はい(&Y)";
inline constexpr char16_t No[] = u"いいえ(&N)";
inline constexpr char16_t Ok[] = u"OK";

// The designators of a twelve-hour clock where the system gives none.
inline constexpr char16_t Am[] = u"午前";
inline constexpr char16_t Pm[] = u"午後";

} // namespace quiltora::texts
