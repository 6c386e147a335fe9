#pragma once

// Every text the main window shows, in one place. The platform layer's own are beside it.

#include "platform/text/texts.h"

namespace quiltora::texts {

// A dropped photo whose time cannot be a caption, and one whose name a layout file cannot hold.
inline constexpr char16_t DateConversionFailed[] = u"日付に変換できない値が渡されました";
inline constexpr char16_t NameNotShiftJis[] =
    u"%1 の名前には、レイアウトファイルに保存できない文字が含まれています";

// What the user is asked when no mail program takes the message.
inline constexpr char16_t SetDefaultMailer[] =
    u"お使いのメーラーを｢通常使うメールソフト(規定のプログラム)｣に設定してください。";

// What a screen reader says of the controls that show no text of their own; %1 is a slot's number.
inline constexpr char16_t SlotName[] = u"スロット %1";
inline constexpr char16_t EmptySlot[] = u"写真なし";
inline constexpr char16_t BoardName[] = u"写真ボード";
inline constexpr char16_t ArrangementStripName[] = u"配置";
inline constexpr char16_t CommandStripName[] = u"操作";
inline constexpr char16_t LeftBarName[] = u"左の帯";
inline constexpr char16_t BottomBarName[] = u"下の帯";

// The drop hint, the strips' captions and buttons, the captions' first text.
inline constexpr char16_t DropHint[] = u"写真を好きな場所にドロップしてね♪";
inline constexpr char16_t NewButtonName[] = u"新規";
inline constexpr char16_t LoadLayoutButton[] = u"レイアウト読込み";
inline constexpr char16_t LoadLayoutTip[] = u"レイアウトの読み込み";
inline constexpr char16_t SaveLayoutButton[] = u"レイアウト保存";
inline constexpr char16_t SavePhotoButton[] = u"写真保存";
inline constexpr char16_t MailButton[] = u"メール";
inline constexpr char16_t InformationButtonName[] = u"情報";
inline constexpr char16_t Across[] = u"よこ";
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

} // namespace quiltora::texts
