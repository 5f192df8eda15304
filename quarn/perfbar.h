// Performance bars: timed sections of each frame, drawn as coloured bars at the
// window's right edge in editor mode.
#ifndef QUARN_PERFBAR_H
#define QUARN_PERFBAR_H

#include <vector>

#include "Kest/KestFrameBase.h"

struct PerfRecord {
  float start;  // microseconds since the System started
  float end;
  float r, g, b;
  int depth;  // sections open when this one opened
};

// Keeps a section open for its lifetime; sections close in reverse order of opening.
class PerfBarScope {
 public:
  PerfBarScope(float r, float g, float b);
  ~PerfBarScope();
  PerfBarScope(const PerfBarScope&) = delete;
  PerfBarScope& operator=(const PerfBarScope&) = delete;
};

// The scripts' handle on a section ("Perfbar_Init").
class PerfBarManager {
 public:
  PerfBarManager(float r, float g, float b) : scope_(new PerfBarScope(r, g, b)) {}
  void Destroy();

 private:
  PerfBarScope* scope_;
};

void beginPerfFrame();
void drawPerfBars();
const std::vector<PerfRecord>& perfRecords();

class Perfbar : public KestFrame {
 public:
  void Render() override;
};

#endif  // QUARN_PERFBAR_H
