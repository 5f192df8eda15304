// The picture readers behind Image::Load, one file each. Each takes a stream at the
// start of its file and returns a new image or null.
#ifndef KEST_IMAGE_READERS_H
#define KEST_IMAGE_READERS_H

#include "Kest/Image.h"

Image* LoadBmp(InputStream& input);
Image* LoadGif(InputStream& input);
Image* LoadTga(InputStream& input);
Image* LoadJpeg(InputStream& input);
Image* LoadPng(InputStream& input);  // a damaged file is fatal

bool IsBmp(InputStream& input);
bool IsGif(InputStream& input);
bool IsJpeg(InputStream& input);
bool IsTga(InputStream& input);
bool IsPng(InputStream& input);

// Whether a reader may make a picture of this size: both sides 1..65536 and the padded
// buffer within kMaxImageBytes. Files claiming more are refused as damaged; this also
// keeps every size product inside int.
constexpr long long kMaxImageBytes = 1LL << 28;
bool IsImageSizeReadable(long long width, long long height, int bpp);

// A new zeroed image of that size, or null when the size is not readable.
Image* NewReadableImage(long long width, long long height, int bpp);

// Moves the stream to an absolute position.
bool SeekTo(InputStream& input, long long position);

// Whether n more bytes can be there, so that a file too short for what its header
// claims is refused before its picture is allocated.
bool MayHaveBytes(InputStream& input, long long n);

#endif  // KEST_IMAGE_READERS_H
