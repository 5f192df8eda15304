/*
 * Holds the state of one ImGui window in file-level variables and draws it as a whole frame on
 * each call. Initialisation copies the caller's content into that state, creates the ImGui
 * context, adds the font and starts the OpenGL 2 backend, so it comes before the first frame. A
 * frame submits both columns from the shared state, renders them and swaps the current GLX
 * drawable. Nothing here passes mouse or keys to ImGui, so the widgets keep their starting values.
 */
#include "imgui_gallery.h"

#include <GL/glx.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

#include <cstdio>

namespace {

const char* const kLevels[] = {"Easy", "Normal", "Hard"};

ImGuiGalleryContent content;
char name[64], player[64];  // the prompts' fields, edited in place

// Text too long for the field is cut: 64 bytes hold 63 and the closing zero that InputText relies
// on.
void copyText(const std::string& text, char* field, size_t size) {
  snprintf(field, size, "%s", text.c_str());
}

void heading(const char* text) { ImGui::TextColored(ImVec4(0.1f, 0.1f, 0.4f, 1), "%s", text); }

// The left column: button, slider, text prompts, modal dialogs.
void leftColumn(float scale) {
  heading("Button");
  ImGui::Button("Press me");
  ImGui::SameLine();
  ImGui::TextUnformatted("Or press P");
  heading("Slider");
  // Sizes are pixels of a 1024 wide window: 256 is a quarter of it, and at width 2048 scale is 2
  // and the slider 512.
  ImGui::SetNextItemWidth(256 * scale);
  ImGui::SliderInt("##slider", &content.slider, 0, 90);
  ImGui::SameLine();
  ImGui::Text("At %d of %d", content.slider, 90);
  heading("Text prompts");
  ImGui::SetNextItemWidth(205 * scale);
  ImGui::InputText("##name", name, sizeof name);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(72 * scale);
  // A step of 0 leaves out the plus and minus buttons.
  ImGui::InputInt("##number", &content.number, 0);
  ImGui::Text("Holding \"%s\" and %d", name, content.number);
  heading("Modal dialogs");
  for (size_t i = 0; i < content.dialog_captions.size(); i++) {
    if (i % 2) ImGui::SameLine();
    ImGui::Button(content.dialog_captions[i].c_str());
  }
  ImGui::TextUnformatted(content.answer.c_str());
}

// The right column: menu, scrolling frame, window frame.
void rightColumn(float scale) {
  heading("Menu");
  ImGui::BeginChild("menu", ImVec2(307 * scale, 130 * scale), true);
  ImGui::Selectable(("Jump key  " + content.jump_key).c_str(), true);
  ImGui::SetNextItemWidth(150 * scale);
  ImGui::Combo("Level", &content.level, kLevels, 3);
  ImGui::SetNextItemWidth(150 * scale);
  ImGui::InputText("Player", player, sizeof player);
  ImGui::SetNextItemWidth(150 * scale);
  ImGui::InputInt("Volume", &content.volume, 0);
  ImGui::EndChild();
  ImGui::Text("%s, level %d, %s, %d", content.jump_key.c_str(), content.level, player,
              content.volume);
  heading("Scrolling frame");
  ImGui::BeginChild("scrolling", ImVec2(307 * scale, 154 * scale), true);
  ImGui::TextWrapped("%s", content.scrolled_text.c_str());
  ImGui::EndChild();
  heading("Window frame");
  ImGui::BeginChild("window", ImVec2(360 * scale, 72 * scale), true, ImGuiWindowFlags_MenuBar);
  // EndMenuBar() may be called only when BeginMenuBar() returned true, while EndChild() must
  // follow BeginChild() whatever that returned.
  if (ImGui::BeginMenuBar()) {
    ImGui::TextUnformatted("A window frame");
    ImGui::EndMenuBar();
  }
  ImGui::TextUnformatted("Any frame, in a titled window");
  ImGui::EndChild();
}

}  // namespace

bool InitImGuiGallery(const ImGuiGalleryContent& shown, const char* font_file, float pixel_size) {
  content = shown;
  copyText(content.name, name, sizeof name);
  copyText(content.player, player, sizeof player);
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Without a file name ImGui neither loads nor saves window settings, so no run depends on an
  // earlier one.
  io.IniFilename = nullptr;
  if (!io.Fonts->AddFontFromFileTTF(font_file, pixel_size)) return false;
  ImGui::StyleColorsLight();
  return ImGui_ImplOpenGL2_Init();
}

// Placed and sized as the gallery is in a 1024x768 window.
void DrawImGuiGalleryFrame(int width, int height) {
  float scale = float(width) / 1024;
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(width), float(height));
  // A fixed step, not the measured time; ImGui needs it above zero.
  io.DeltaTime = 1.0f / 60;
  ImGui_ImplOpenGL2_NewFrame();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(110 * scale, 102 * scale));
  ImGui::SetNextWindowSize(ImVec2(803 * scale, 562 * scale));
  ImGui::Begin("Widget gallery", nullptr,
               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse);
  ImGui::Columns(2, nullptr, false);
  ImGui::SetColumnWidth(0, 415 * scale);
  leftColumn(scale);
  ImGui::NextColumn();
  rightColumn(scale);
  ImGui::Columns(1);
  ImGui::End();
  ImGui::Render();
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  glXSwapBuffers(glXGetCurrentDisplay(), glXGetCurrentDrawable());
}

void ShutDownImGuiGallery() {
  // The backend goes first: it releases its font texture and detaches from the ImGui context, so
  // both contexts must still exist.
  ImGui_ImplOpenGL2_Shutdown();
  ImGui::DestroyContext();
}
