// Shared by the picture tests: running ImageMagick, loading files and bytes through
// Image::Load, patterns and hand-made files.
#ifndef IMAGE_TEST_SUPPORT_H
#define IMAGE_TEST_SUPPORT_H

#include <functional>
#include <string>
#include <vector>

#include "Kest/Image.h"
#include "support/files.h"

typedef std::vector<unsigned char> Bytes;

// Runs an ImageMagick command line (argv[0] "convert") on one thread, as the tests run
// side by side already; true when it exits 0.
bool RunMagick(const std::vector<std::string>& argv);

// The picture through Image::Load, from a file or from bytes in memory.
Image* LoadFile(const std::string& path);
Image* LoadBytes(const Bytes& bytes);

// A deterministic w x h RGBA pattern; with few_colors every channel takes one of a few
// values, so palette formats keep it exactly.
Bytes MakePattern(int width, int height, bool with_alpha, bool few_colors);

// ImageMagick's own decode of a file, as 8-bit RGBA rows; format is a prefix such as
// "TGA:" for files it cannot tell by content.
Bytes DecodeWithMagick(const std::string& path, const std::string& format = "");

// Our picture as 8-bit RGBA rows (the Convert reading of each format).
Bytes ToRgba(const Image& image);

// How far the process's peak resident memory rose above what it held before while work
// ran, in bytes; -1 where the system cannot reset the peak.
long long PeakMemoryGrowth(const std::function<void()>& work);

// Little-endian writers for hand-made files.
void Put16(Bytes* b, int v);
void Put32(Bytes* b, long long v);

#endif  // IMAGE_TEST_SUPPORT_H
