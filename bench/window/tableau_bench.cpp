// A tableau of many children, some re-depthed each frame, then laid out and walked as
// the window does; no drawing, so only the tree's own cost shows.
#include <benchmark/benchmark.h>

#include "Kest/KestFrameBase.h"

namespace {

class NullFrame : public KestFrame {
 public:
  void Render() override {}
};

void TableauFrameWithRelayering(benchmark::State& state) {
  int children = int(state.range(0)), relayered = int(state.range(1));
  TableauFrame tableau;
  std::vector<ListId> ids;
  for (int i = 0; i < children; i++)
    ids.push_back(tableau.AddChild(new NullFrame, i % 7, i % 5, 0.5f, 0.5f, i % 100));
  int next = 0, frame = 0;
  for (auto _ : state) {
    for (int i = 0; i < relayered; i++, next = (next + 7919) % children)
      tableau.SetChildDepth(ids[next], (frame + i) % 100);
    tableau.Think(16);
    tableau.UpdateSize(1024, 768 + (frame & 1));
    tableau.SetPosition(0, 0, 0, 0, 1023, 767);
    tableau.Render();
    frame++;
  }
  state.SetItemsProcessed(state.iterations() * children);
}

BENCHMARK(TableauFrameWithRelayering)->Args({1000, 0})->Args({1000, 100})->Args({10000, 1000});

}  // namespace
