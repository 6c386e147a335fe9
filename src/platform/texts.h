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
// A mail program that takes no attachment from outside: %1 is the picture's copy, kept a day.
inline constexpr char16_t AttachByHand[] =
    u"お使いのメーラーには画像を添付できません。\n"
    u"次のファイルをメッセージに添付してください (1 日後に削除されます)。\n%1";

// What a screen reader says of the controls that show no text of their own; %1 is a slot's number.
inline constexpr char16_t SlotName[] = u"スロット %1";
inline constexpr char16_t EmptySlot[] = u"写真なし";
inline constexpr char16_t BoardName[] = u"写真ボード";
inline constexpr char16_t ArrangementStripName[] = u"配置";
inline constexpr char16_t CommandStripName[] = u"操作";
inline constexpr char16_t LeftBarName[] = u"左の帯";
inline constexpr char16_t BottomBarName[] = u"下の帯";

// The main window: the drop hint, the strips' captions and buttons, the captions' first text.
inline constexpr char16_t DropHint[] = u"写真を好きな場所にドロップしてね♪";
inline constexpr char16_t NewButtonName[] = u"新規";
inline constexpr char16_t LoadLayoutButton[] = u"レイアウト読込み";
inline constexpr char16_t LoadLayoutTip[] = u"レイアウトの読み込み";
inline constexpr char16_t SaveLayoutButton[] = u"レイアウト保存";
inline constexpr char16_t SavePhotoButton[] = u"写真保存";
inline constexpr char16_t MailButton[] = u"メール";
inline constexpr char16_t InformationButtonName[] = u"情報";
inline constexpr char16_t Across[] = u"よこ";
inline constexpr char16_t TwoByTwo[] = u"2x2";
inline constexpr char16_t TwoByThree[] = u"2x3";
inline constexpr char16_t ThreeByTwo[] = u"3x2";
inline constexpr char16_t Upright[] = u"たて";
inline constexpr char16_t AcrossName[] = u"よこ %1";
inline constexpr char16_t UprightName[] = u"たて %1";
inline constexpr char16_t NoDateYet[] = u"0000/00/00 00:00:00";

// The file dialogs and the question before a file is replaced; %1 is a path.
inline constexpr char16_t LoadLayoutTitle[] = u"レイアウトの読み込み";
inline constexpr char16_t SaveLayoutTitle[] = u"レイアウトの保存";
inline constexpr char16_t LayoutFilter[] = u"レイアウトファイル (*.plo)";
inline constexpr char16_t PictureFilter[] = u"JPEG ファイル (*.jpg;*.jpeg)";
inline constexpr char16_t AlreadyExists[] = u"%1 は既に存在します。\n上書きしますか？";
inline constexpr char16_t ConfirmCaption[] = u"確認";
inline constexpr char16_t Yes[] = u"はい(&Y)";
inline constexpr char16_t No[] = u"いいえ(&N)";
inline constexpr char16_t Ok[] = u"OK";

// A slot whose photo a layout names cannot be shown; %1 is the path.
inline constexpr char16_t NotFound[] = u"%1 が見つかりませんでした.";

// The designators of a twelve-hour clock where the system gives none.
inline constexpr char16_t Am[] = u"午前";
inline constexpr char16_t Pm[] = u"午後";

} // namespace quiltora::texts
