// The scroll-position rules of the maximum-size and scrolling frames, along one axis.
#include "Kest/SizingFrames.h"

int ComputeScrollPosition(int pos, int visible, int content, int lo, int hi, bool center) {
  if (content <= visible) return 0;
  if (center) return (lo + hi - visible) / 2;
  if (hi - lo >= visible) {  // the target fills the view: show as much of it as moves least
    if (pos + visible > hi) return hi - visible + 1;
    if (lo > pos) return lo;
    return pos;
  }
  if (lo < pos) return lo;
  if (pos + visible <= hi) return hi - visible + 1;
  return pos;
}

int RescaleScrollPosition(int pos, int old_visible, int old_content, int new_visible,
                          int new_content) {
  if (old_visible == new_visible) return pos;
  if (old_visible >= old_content) return 0;
  double before = double(pos) / old_content;
  double after = double(old_content - pos - old_visible) / old_content;
  return TruncToPixels((new_content - new_visible) * before / (before + after));
}
