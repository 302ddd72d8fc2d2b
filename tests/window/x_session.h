// End-to-end harness for the window: a private X server (Xvfb, on a display number it picks
// itself), the game started in it, keys typed with xdotool, the window's pixels read back with
// xwd. Every wait has a timeout; the destructors end what is still running, so a test never hangs.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a command printed and how it ended (-1: it did not end in time and was killed).
struct CommandResult {
  int exit_code = -1;
  std::string output;
};

// Runs argv with DISPLAY set to display, standard input from /dev/null; waits at most timeout_ms.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& display,
                         int timeout_ms = 10'000);

class XServer {
 public:
  // Starts Xvfb with one screen of width x height at 24 bits; display() is empty when it failed.
  XServer(int width = 1600, int height = 1000);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::string& display() const { return display_; }
  // Ends the server at once, as a crashed or closed desktop session would.
  void Kill();

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A window manager (openbox, Debian package openbox) on the server, for full screen: without one
// nothing makes a window as large as the screen. running() is false when it did not start.
class WindowManager {
 public:
  explicit WindowManager(const std::string& display);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  std::string home_;
};

// An image read back from the X server, 0xRRGGBB a pixel.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The window's pixels through xwd; nullopt when xwd failed or wrote something unreadable.
std::optional<Picture> ReadWindow(const std::string& display, const std::string& window);
// The icon the window carries for its frame and the task bar (_NET_WM_ICON), 0xAARRGGBB a pixel;
// nullopt when it has none.
std::optional<Picture> ReadWindowIcon(const std::string& display, const std::string& window);
// Saves a picture as a binary PPM, for a person to look at when a test fails.
void SavePicture(const Picture& picture, const std::string& path);

// Asks the window to close, as a desktop's close button does (WM_DELETE_WINDOW).
bool CloseWindow(const std::string& display, const std::string& window);
