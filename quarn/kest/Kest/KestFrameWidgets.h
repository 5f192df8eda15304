// The whole widget set in one include. Library sources include only the headers they
// use, so that a change to one widget does not rebuild the rest.
#ifndef KEST_KEST_FRAME_WIDGETS_H
#define KEST_KEST_FRAME_WIDGETS_H

#include "Kest/Buttons.h"
#include "Kest/Color.h"
#include "Kest/Dialogs.h"
#include "Kest/Font.h"
#include "Kest/FrameStyle.h"
#include "Kest/FrameViews.h"
#include "Kest/GuiTextStyle.h"
#include "Kest/KestFrameBase.h"
#include "Kest/MenuItems.h"
#include "Kest/Menus.h"
#include "Kest/ScrollingFrames.h"
#include "Kest/SimpleWidgets.h"
#include "Kest/SizingFrames.h"
#include "Kest/Sliders.h"
#include "Kest/TableFrame.h"
#include "Kest/TextFrames.h"
#include "Kest/TextPrompts.h"
#include "Kest/WindowFrame.h"

#endif  // KEST_KEST_FRAME_WIDGETS_H
