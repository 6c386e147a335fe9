#pragma once

// Every text the program shows or writes, in one place.

namespace quiltora::texts {

inline constexpr char16_t ApplicationTitle[] = u"Quiltora";

// Failures raised by the platform layer's own operations; %1 is a path.
inline constexpr char16_t CannotCreateFile[] = u"ファイル %1 を作成できません";
inline constexpr char16_t CannotWriteTo[] = u"%1 に書き込めません";
inline constexpr char16_t StreamReadError[] = u"ストリームからの読み込みエラー";
inline constexpr char16_t InvalidBitmap[] = u"ビットマップイメージが不正です";
inline constexpr char16_t JpegError[] = u"JPEG エラー #%1";
inline constexpr char16_t DateConversionFailed[] = u"日付に変換できない値が渡されました";

// Failures of our own where a name cannot be held in Shift-JIS, the form of layout files.
inline constexpr char16_t NameNotShiftJis[] =
    u"%1 の名前には、レイアウトファイルに保存できない文字が含まれています";
inline constexpr char16_t ValueNotShiftJis[] =
    u"「%1」には、レイアウトファイルに保存できない文字が含まれています";

// A picture file whose extension names no format the program reads.
inline constexpr char16_t UnknownPictureExtension[] = u"%1 は読み込めない種類のファイルです";

// Pictures too large to be a photo are refused before anything is decoded; %1 is megapixels.
inline constexpr char16_t PictureTooLarge[] = u"画像が大きすぎます (%1 メガピクセルまで)";
// A picture file too large to be read into memory at all; %1 is megabytes.
inline constexpr char16_t PictureFileTooLarge[] = u"画像ファイルが大きすぎます (%1 MB まで)";

// The board mail's subject, and what the user is asked when no mail program takes the message.
inline constexpr char16_t MailSubject[] = u"(添付画像あり)";
inline constexpr char16_t SetDefaultMailer[] =
    u"お使いのメーラーを｢通常使うメールソフト(規定のプログラム)｣に設定してください。";

} // namespace quiltora::texts
