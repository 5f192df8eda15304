// The engine's main routine: start-up, the frame loop and shutdown.
#include "core.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Kest/Base.h"
#include "Kest/Font.h"
#include "Kest/FrameStyle.h"
#include "Kest/Input.h"
#include "Kest/InputStream.h"
#include "Kest/KestFrameBase.h"
#include "Kest/KestWindow.h"
#include "Kest/System.h"
#include "args.h"
#include "caches.h"
#include "debug.h"
#include "init.h"
#include "keys.h"
#include "lua_host.h"
#include "objects.h"
#include "os.h"
#include "perfbar.h"

bool editor = false;
TableauFrame* root_tableau = nullptr;

namespace {

int editor_set_by = 0;
FlagDeclaration editor_flag("editor", &editor, &editor_set_by, false, "Ingame editor");

void openWindow(const std::string& title, int width, int height) {
  window()->SetTitle(title);
  KestWindowSettings kws;
  kws.is_resizable = false;
  kws.min_aspect_ratio = float(width) / float(height);
  kws.min_inverse_aspect_ratio = float(height) / float(width);
  ASSERT(window()->Create(width, height, false, kws));
  window()->SetVSync(true);
}

// Started in a folder that is not a game's, the engine finds no font: the failure
// names the file, the folder it was looked for in, and whether it was there at all.
void sayWhyTheFontFailed(const std::string& font_file, int open_error) {
  char folder[4096];
  if (!getcwd(folder, sizeof(folder))) snprintf(folder, sizeof(folder), "the working directory");
  const char* why = open_error == 0        ? "not a readable scalable font face"
                    : open_error == EINVAL ? "not a regular file"
                                           : strerror(open_error);
  LOG("Cannot load the font %s in %s: %s", font_file.c_str(), folder, why);
}

void loadFont(const std::string& font_file) {
  Font* font = nullptr;
  int open_error = 0;
  {
    InputStream stream(font_file);
    if (!stream.IsValid()) open_error = errno;
    font = ShadowFont::Load(stream, 0.05f, 0.05f, 0);
  }
  if (!font) sayWhyTheFontFailed(font_file, open_error);
  ENGINE_ASSERT(font);
  InitDefaultFrameStyle(font);
}

ListId perfbar_id;

// Every child of root_tableau but the perf bar belongs to Lua or to the render layers.
// A fatal error of the library exits with Lua still open, and the library's at-exit
// shutdown then deletes the window's frames: this runs before it and takes those
// children out, so that the tree deletes only what it owns.
void releaseScriptObjects() {
  deleteRenderLayers();
  std::vector<ListId> script_objects;
  for (auto it = root_tableau->ChildrenBegin(); it != root_tableau->ChildrenEnd(); ++it)
    if (ListId(it) != perfbar_id) script_objects.push_back(ListId(it));
  for (ListId id : script_objects) root_tableau->DetachChild(id);
}

void buildFrames() {
  root_tableau = new RootTableau();
  perfbar_id = root_tableau->AddChild(new Perfbar(), 0);
  root_tableau->SetChildDepth(perfbar_id, 100000);
  window()->AddFrame(new FocusFrame(root_tableau), 0);
  atexit(releaseScriptObjects);  // after System::Init's, so it runs first
}

// The X server went away under the game: the library calls this once, on the first of
// its threads to find out, and holds the others.
[[noreturn]] void onDisplayLost(const char* display_name) {
  ENGINE_FAIL_DISPLAY_LOST(display_name);
}

std::unique_ptr<KeyList> key_list;
int last_frame_time = 0;

}  // namespace

void engineStart(const std::string& title, const std::string& font_file, int width, int height,
                 int argc, char** argv) {
  // Called, not left to static objects: the linker drops unreferenced objects of the
  // engine's library, and the handlers with them.
  installSegfaultHandler();
  installTerminateHandler();
  SetDisplayLostHandler(onDisplayLost);
  prepareCrashPath();
  SetLogFunction(debugLogSink, false);
  System::Init();
  setSettingsPath("quarn/settings");
  const char** args = const_cast<const char**>(argv);
  runInitCallbacks(&argc, &args);

  openWindow(title, width, height);
  loadFont(font_file);
  buildFrames();
  initLua();
  key_list.reset(new KeyList());
  last_frame_time = system()->GetTime();
}

bool engineFrame() {
  if (!window()->IsCreated()) return false;
  system()->Think();
  {
    PerfBarScope scope(0, 0, 0.5f);
    int now = system()->GetTime();
    // Each call fails at a place of its own, which the log and the reporter name.
    beginScriptCall("UI_Loop");
    lua_pushnumber(lua_state, now - last_frame_time);
    FINISH_SCRIPT_CALL_OR_CRASH(1, "Crash\n");
    last_frame_time = now;
  }
  if (input()->IsKeyDownFrame(kKeyF12)) {
    saveScriptState();
    closeLua();
    initLua();
  }
  {
    PerfBarScope scope(0, 0.5f, 0);
    beginScriptCall("gcstep");
    FINISH_SCRIPT_CALL_OR_CRASH(0, "Crash\n");
  }
  return true;
}

void engineStop() {
  saveScriptState();
  closeLua();
  deleteTextureCache();
  LOG("exiting");
  key_list.reset();
}

void engineMain(const std::string& title, const std::string& font_file, int width, int height,
                int argc, char** argv) {
  engineStart(title, font_file, width, height, argc, argv);
  while (engineFrame()) {
  }
  engineStop();
}
