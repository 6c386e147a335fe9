#pragma once

// The program's bundled icons, drawn in the classic 16-colour palette over a transparent background.

namespace quiltora {

/// Makes the bundled files visible under ":/". Call once, before the first icon is loaded.
void initResources();

} // namespace quiltora

namespace quiltora::icons {

inline constexpr char16_t Program[] = u":/icons/quiltora.xpm";         // 32 × 32
inline constexpr char16_t ProgramSmall[] = u":/icons/quiltora-16.xpm"; // the title bar's 16 × 16
inline constexpr char16_t NewBoard[] = u":/icons/new.xpm";             // the rest 16 × 16
inline constexpr char16_t LoadLayout[] = u":/icons/load-layout.xpm";
inline constexpr char16_t SaveLayout[] = u":/icons/save-layout.xpm";
inline constexpr char16_t SavePhoto[] = u":/icons/save-photo.xpm";
inline constexpr char16_t Mail[] = u":/icons/mail.xpm";
inline constexpr char16_t Information[] = u":/icons/info.xpm";

} // namespace quiltora::icons
