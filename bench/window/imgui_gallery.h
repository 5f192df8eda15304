// The widget gallery's content as a Dear ImGui window, drawn by ImGui's OpenGL 2 backend
// into the current context: what the gallery's idle frame is compared with.
#ifndef BENCH_WINDOW_IMGUI_GALLERY_H
#define BENCH_WINDOW_IMGUI_GALLERY_H

#include <string>
#include <vector>

// What the window shows: the gallery's texts and its widgets' starting values. Plain
// values, as this side knows X11 and the gallery's side the library, whose names clash.
struct ImGuiGalleryContent {
  std::vector<std::string> dialog_captions;
  std::string scrolled_text, name, player, jump_key, answer;
  int number = 0, slider = 0, level = 0, volume = 0;
};

// Needs a current context; false when the font cannot be read.
bool InitImGuiGallery(const ImGuiGalleryContent& content, const char* font_file, float pixel_size);
// One frame of the window at rest: clear, lay out and draw, swap.
void DrawImGuiGalleryFrame(int width, int height);
void ShutDownImGuiGallery();

#endif  // BENCH_WINDOW_IMGUI_GALLERY_H
