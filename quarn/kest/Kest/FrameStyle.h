// The default frame style: the default text style (and, with the widgets, the default
// views). The System sets it up with no font and clears it at shutdown; the engine sets
// it up again with its font.
#ifndef KEST_FRAME_STYLE_H
#define KEST_FRAME_STYLE_H

class Font;

// Clears the style first; the font may be null.
void InitDefaultFrameStyle(Font *font);
void ClearFrameStyle();

#endif
