// Os: the game library's only contact with the operating system's window, GL, input,
// timing and thread services. Everything above (System, KestWindow, Input, Thread)
// reaches X11, GLX, evdev and pthreads only through these static functions.
//
// Implemented in: OsWindow.cpp (windows, messages, display modes, vertical sync, cursor),
// OsTime.cpp (time and sleep), OsFiles.cpp (directory listings), OsMessageBox.cpp,
// OsDisplayLost.cpp (a lost X server), OsInput.cpp (the polling thread and joysticks),
// OsThread.cpp (threads and mutexes), OsStandardFiles.cpp (descriptors 0, 1 and 2).
#ifndef KEST_OS_H
#define KEST_OS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Image;
struct OsWindowData;  // opaque: OsWindowData.h, private to the Os files
struct OsMutex;       // opaque: OsThread.cpp
struct OsThread;      // opaque: OsThread.cpp
struct OsKeyEvent;    // OsInput.h

class Os {
 public:
  // Start-up, messages and time.
  // Descriptors 0, 1 and 2 that are closed are opened on /dev/null (OsStandardFiles.cpp).
  static void OpenStandardFiles();
  static void Init();
  static void ShutDown();
  static void Think();
  static int GetTime();
  static int64_t GetTimeMicro();
  static void Sleep(int ms);
  static int GetRefreshRate();
  static std::vector<std::pair<int, int>> GetFullScreenModes();
  static void DisplayMessage(const std::string& title, const std::string& message);
  // Null: the library's fatal path (see SetDisplayLostHandler in Kest/System.h).
  static void SetDisplayLostHandler(void (*handler)(const char* display_name));
  // See LostDisplayName in Kest/System.h.
  static const char* LostDisplayName();

  // Windows.
  static OsWindowData* OpenWindow(const std::string& title, int x, int y, int width, int height,
                                  bool is_full_screen, int stencil_bits, const Image* icon,
                                  bool is_resizable);
  static void CloseWindow(OsWindowData* data);
  static void WindowThink(OsWindowData* data);
  static bool IsWindowMinimized(OsWindowData* data);
  static void GetWindowFocusState(OsWindowData* data, bool* is_in_focus, bool* focus_changed);
  // The client area, which the GL context draws in: its place on the screen, its size.
  static void GetWindowPosition(OsWindowData* data, int* x, int* y);
  static void GetWindowSize(OsWindowData* data, int* width, int* height);
  static void SetTitle(OsWindowData* data, const std::string& title);
  static void SetIcon(OsWindowData* data, const Image* icon);
  // The window's own size as the server last reported it: the client area is centred in
  // it, with black around.
  static void GetWindowArea(OsWindowData* data, int* width, int* height);
  // Whether the window cannot take another size now: its window manager holds it full
  // screen, or answered the size asked at its present size with another.
  static bool IsWindowSizeHeld(OsWindowData* data);
  // The client area takes the size at once; the window is asked for it too, unless it
  // is held, and only once for each size the server reports.
  static void SetWindowSize(OsWindowData* data, int width, int height);
  static void SwapBuffers(OsWindowData* data);
  static void EnableVSync(bool is_enabled);

  // Cursor.
  static void SetMousePosition(int x, int y);
  static void ShowMouseCursor(bool is_shown);

  // Files.
  static std::vector<std::string> ListFiles(const std::string& directory);
  static std::vector<std::string> ListSubdirectories(const std::string& directory);

  // Threads and mutexes.
  // A thread's end is waited for with JoinThread, which frees the handle: until then the
  // thread may still be on its way out after its function returned.
  static OsThread* StartThread(void (*thread_function)(void*), void* data);
  static void JoinThread(OsThread* thread);
  static void YieldThread();  // gives the processor away once (Sleep(0) without the timer)
  static OsMutex* NewMutex();
  static void DeleteMutex(OsMutex* mutex);
  static void AcquireMutex(OsMutex* mutex);
  static void ReleaseMutex(OsMutex* mutex);

  // Input.
  static std::vector<OsKeyEvent> GetInputEvents(OsWindowData* data);
  static void RefreshJoysticks(OsWindowData* data);
  static int GetNumJoysticks(OsWindowData* data);
};

#endif  // KEST_OS_H
