#include "imgui_gallery.h"

#include <GL/glx.h>
#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

namespace {

const char kScrolledText[] =
    "A scrolling frame shows a content larger than its room and adds a scroll bar along "
    "each side that does not fit. Drag the tab, click the track or the arrows, turn the "
    "wheel or press Page Down while it has the focus.\n\n"
    "Line 1\nLine 2\nLine 3\nLine 4\nLine 5\nLine 6\nLine 7\nLine 8\nLine 9\nLine 10\n"
    "Line 11\nLine 12\nThe end.";

const char* const kDialogCaptions[] = {
    "Message", "Okay/Cancel", "Yes/No", "Yes/No/Cancel",
    "Name",    "Name/Cancel", "Number", "Number/Cancel",
};

const char* const kLevels[] = {"Easy", "Normal", "Hard"};

// The gallery's values, as its widgets start.
struct Values {
  char name[25] = "Edit me";
  char player[17] = "Ann";
  int number = 42, slider = 0, level = 1, volume = 80;
} values;

void Heading(const char* text) { ImGui::TextColored(ImVec4(0.1f, 0.1f, 0.4f, 1), "%s", text); }

// The left column: button, slider, text prompts, modal dialogs.
void LeftColumn(float scale) {
  Heading("Button");
  ImGui::Button("Press me");
  ImGui::SameLine();
  ImGui::TextUnformatted("Or press P");
  Heading("Slider");
  ImGui::SetNextItemWidth(256 * scale);
  ImGui::SliderInt("##slider", &values.slider, 0, 90);
  ImGui::SameLine();
  ImGui::Text("At %d of %d", values.slider, 90);
  Heading("Text prompts");
  ImGui::SetNextItemWidth(205 * scale);
  ImGui::InputText("##name", values.name, sizeof values.name);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(72 * scale);
  ImGui::InputInt("##number", &values.number, 0);
  ImGui::Text("Holding \"%s\" and %d", values.name, values.number);
  Heading("Modal dialogs");
  for (int i = 0; i < 8; i++) {
    if (i % 4) ImGui::SameLine();
    ImGui::Button(kDialogCaptions[i]);
  }
  ImGui::TextUnformatted("Click one to open it");
}

// The right column: menu, scrolling frame, window frame.
void RightColumn(float scale) {
  Heading("Menu");
  ImGui::BeginChild("menu", ImVec2(307 * scale, 130 * scale), true);
  ImGui::Selectable("Jump key  Space bar", true);
  ImGui::SetNextItemWidth(150 * scale);
  ImGui::Combo("Level", &values.level, kLevels, 3);
  ImGui::SetNextItemWidth(150 * scale);
  ImGui::InputText("Player", values.player, sizeof values.player);
  ImGui::SetNextItemWidth(150 * scale);
  ImGui::InputInt("Volume", &values.volume, 0);
  ImGui::EndChild();
  ImGui::Text("Space bar, level %d, %s, %d", values.level, values.player, values.volume);
  Heading("Scrolling frame");
  ImGui::BeginChild("scrolling", ImVec2(307 * scale, 154 * scale), true);
  ImGui::TextWrapped("%s", kScrolledText);
  ImGui::EndChild();
  Heading("Window frame");
  ImGui::BeginChild("window", ImVec2(360 * scale, 60 * scale), true, ImGuiWindowFlags_MenuBar);
  if (ImGui::BeginMenuBar()) {
    ImGui::TextUnformatted("A window frame");
    ImGui::EndMenuBar();
  }
  ImGui::TextUnformatted("Any frame, in a titled window");
  ImGui::EndChild();
}

}  // namespace

bool InitImGuiGallery(const char* font_file, float pixel_size) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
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
  io.DeltaTime = 1.0f / 60;
  ImGui_ImplOpenGL2_NewFrame();
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(16 * scale, 102 * scale));
  ImGui::SetNextWindowSize(ImVec2(990 * scale, 562 * scale));
  ImGui::Begin("Widget gallery", nullptr,
               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse);
  ImGui::Columns(2, nullptr, false);
  ImGui::SetColumnWidth(0, 590 * scale);
  LeftColumn(scale);
  ImGui::NextColumn();
  RightColumn(scale);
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
  ImGui_ImplOpenGL2_Shutdown();
  ImGui::DestroyContext();
}
