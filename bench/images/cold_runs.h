// Cold runs: each measured decode runs in a fresh process of this program, so it pays
// for fresh memory as a game loading its pictures once does, and no decoder gains from
// pages or heap that an earlier iteration left warm. The parent starts
// "<this program> --cold KIND PATH"; the child times its work and prints the figures.
#ifndef BENCH_IMAGES_COLD_RUNS_H
#define BENCH_IMAGES_COLD_RUNS_H

#include <string>

// What a child measured, in seconds and bytes.
struct ColdFigures {
  double total = 0;
  double decode = 0;       // "texture": Image::Load alone
  double key = 0;          // "texture": the engine's colour key
  double upload = 0;       // "texture": making and uploading the texture, to glFinish
  long long peak_rss = 0;  // how far the resident memory rose above where it started
};

// Kinds: "ours" (Image::Load), "png" and "jpeg" (the bare library decodes to the same
// pixels), "texture" (from file to an uploaded texture, the steps of the engine's
// getTexture, on a window of the X server in DISPLAY or a private one).
ColdFigures RunCold(const std::string& kind, const std::string& path);

// The child's side: true when argv asks for a cold run, which then has been done.
bool IsColdRun(int argc, char** argv);

#endif  // BENCH_IMAGES_COLD_RUNS_H
