#pragma once

namespace quiltora {

/// Makes the forms' own controls known to screen readers with a role, a name and a state: slot
/// pictures as images (their description says which file they show), captions, gradient boxes and
/// the rotated label as text, panels as the role their form gives them, forms as windows; shapes are
/// decorations under the pictures and left out of the tree. Latching
/// speed buttons are checkable buttons whose checked state is the latch. Safe to call again.
void installAccessibility();

} // namespace quiltora
