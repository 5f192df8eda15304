// Placeholders for focus frames and pings until they exist: no frame is ever in focus,
// and no ping is ever queued.
#include "Kest/KestFrameBase.h"
#include "Kest/KestWindow.h"

bool KestFrame::IsFocusFrame() const { return false; }
bool KestFrame::IsInFocus() const { return false; }
bool KestFrame::IsPrimaryFocus() const { return false; }
bool KestFrame::IsPointVisibleInFocusFrame(int x, int y) const { return IsPointVisible(x, y); }
void KestFrame::OnChildPing(KestFrame *, int, int, int, int, bool) {}

void KestWindow::OnWindowFocusChange() {}
void KestWindow::RunPingPass() {}
void KestWindow::DeletePings(KestFrame *) {}
