// The default frame style: the default text style and one default view of each kind
// (Kest/FrameViews.h). The System sets it up with no font and clears it at shutdown;
// the engine sets it up again with its font.
#ifndef KEST_FRAME_STYLE_H
#define KEST_FRAME_STYLE_H

class Font;

// Clears the style first, so widgets built with the previous views must be gone; the
// font may be null.
void InitDefaultFrameStyle(Font* font);
// Deletes every view there is, default or not; the default-view globals become null.
// gDefaultTextStyle is left as it was and so still names the last font: before that
// font is deleted, InitDefaultFrameStyle(nullptr) gives it none.
void ClearFrameStyle();

#endif
