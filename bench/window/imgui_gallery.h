// The widget gallery's content as a Dear ImGui window, drawn by ImGui's OpenGL 2 backend
// into the current context: what the gallery's idle frame is compared with.
#ifndef BENCH_WINDOW_IMGUI_GALLERY_H
#define BENCH_WINDOW_IMGUI_GALLERY_H

// Needs a current context; false when the font cannot be read.
bool InitImGuiGallery(const char* font_file, float pixel_size);
// One frame of the window at rest: clear, lay out and draw, swap.
void DrawImGuiGalleryFrame(int width, int height);
void ShutDownImGuiGallery();

#endif  // BENCH_WINDOW_IMGUI_GALLERY_H
