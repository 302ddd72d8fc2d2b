/*
 * Gives window tests a private X display and the means to look at what appears on it. An XServer
 * comes first, because everything else takes its display string: a WindowManager, commands run by
 * RunCommand(), and the functions that read or close a window. Server, window manager and commands
 * are forked children, all reaped through WaitChild() unless the window manager ends during its
 * own start. Windows are named by their id as decimal text, and pictures hold one 32-bit value per
 * pixel, row by row from the top.
 */
#include "window/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds on the steady clock, so a change of the system time can neither stretch nor
// cut a timeout.
long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Waits for the child up to timeout_ms; kills it when it has not ended by then.
int WaitChild(pid_t pid, int timeout_ms) {
  if (pid <= 0) return -1;  // no child: never wait for, or kill, every process
  const auto start = Clock::now();
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // A child ended by a signal gives 128 plus the signal's number, as in a shell: SIGTERM (15)
    // gives 143. This leaves -1 free to mean that no result came in time.
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (MsSince(start) > timeout_ms) {
      kill(pid, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait ends soon; without it the dead child would
      // stay a zombie.
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(2000);
  }
}

// Needs four bytes from at onward; callers check the size first. The cast to unsigned char
// matters: a negative char such as 0xFF would otherwise widen to 0xFFFFFFFF and overwrite the
// higher bytes.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Counts the zero bits below a colour mask's lowest set bit: 0xFF00 gives 8. An empty mask gives 0
// instead of looping forever.
int Shift(std::uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1U) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// In a child about to exec a helper program: its words go nowhere, not into the test's output.
void QuietStandardStreams() {
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, 0);
  dup2(null_fd, 1);
  dup2(null_fd, 2);
}

}  // namespace

// Runs argv[0], found through PATH, and collects its standard output; standard error still goes
// where the test's own goes. argv must hold at least the program's name. One time budget covers
// both reading the output and waiting for the end.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& display,
                         int timeout_ms) {
  CommandResult result;
  int out[2];
  if (pipe(out) != 0) return result;
  const pid_t pid = fork();
  if (pid < 0) {
    close(out[0]);
    close(out[1]);
    return result;
  }
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when exec fails. _exit skips the exit handlers and buffered output that the
    // child copied from the test process.
    _exit(127);
  }
  // The parent must drop its own write end, or read() would never report end of file after the
  // child closes its side.
  close(out[1]);
  const auto start = Clock::now();
  for (;;) {
    const long long left = timeout_ms - MsSince(start);
    if (left <= 0) break;
    pollfd fd{out[0], POLLIN, 0};
    // Zero means the time ran out and a negative value an error; either way the output read so far
    // is kept.
    if (poll(&fd, 1, static_cast<int>(left)) <= 0) break;
    char buffer[65536];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  // The child gets what is left of the budget: with 3000 ms allowed and output that ended after
  // 1200, it has about 1800 to exit. Past that, WaitChild() kills it and the exit code is -1.
  result.exit_code =
      WaitChild(pid, static_cast<int>(std::max<long long>(0, timeout_ms - MsSince(start))));
  return result;
}

// Starts the server and returns once it has named its display. If that fails, display_ is not set
// here and no child is left running.
XServer::XServer(int width, int height) {
  int ready[2];
  if (pipe(ready) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // Xvfb picks a free display number itself and writes it to the pipe.
    QuietStandardStreams();
    close(ready[0]);
    const std::string fd = std::to_string(ready[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With this end closed, a server that dies early shows up as end of file instead of a ten-second
  // wait. A failed fork takes the same path: number stays empty and Kill() returns at once.
  close(ready[1]);
  std::string number;
  const auto start = Clock::now();
  while (MsSince(start) < 10'000) {
    pollfd fd{ready[0], POLLIN, 0};
    if (poll(&fd, 1, 200) <= 0) continue;
    char c = 0;
    if (read(ready[0], &c, 1) != 1) break;
    // The newline ends the number: the bytes "99\n" give the display ":99".
    if (c == '\n') break;
    number.push_back(c);
  }
  close(ready[0]);
  if (number.empty()) {
    Kill();
    return;
  }
  display_ = ":" + number;
}

XServer::~XServer() {
  Kill();
}

void XServer::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  if (WaitChild(pid_, 5000) == -1) {
    // killed by WaitChild
  }
  // Makes a second call harmless, as when the constructor has already given up and the destructor
  // runs; the old pid may by then belong to another process.
  pid_ = -1;
}

WindowManager::WindowManager(const std::string& display) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zimrona-wm-XXXXXX").string();
  // mkdtemp fills in the X's in place. On failure home_ stays empty, which tells the destructor
  // there is no directory to remove.
  if (mkdtemp(pattern.data()) == nullptr) return;
  home_ = pattern;
  pid_ = fork();
  if (pid_ == 0) {
    QuietStandardStreams();
    setenv("DISPLAY", display.c_str(), 1);
    setenv("HOME", home_.c_str(), 1);  // its settings and log, never the tester's
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Ready once it has taken the screen: the supporting window it names on the root.
  const auto start = Clock::now();
  Display* x = XOpenDisplay(display.c_str());
  while (x != nullptr && MsSince(start) < 5000) {
    // True asks only for an atom that already exists, so None here means that nobody has named the
    // property yet and the loop tries again.
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", True);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (check != None &&
        XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
      XFree(data);
      if (count == 1) break;
    }
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
      // waitpid has already reaped it, so the destructor must not signal this pid.
      pid_ = -1;  // it ended: no window manager
      break;
    }
    usleep(20'000);
  }
  if (x != nullptr) XCloseDisplay(x);
}

WindowManager::~WindowManager() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    WaitChild(pid_, 5000);
  }
  // The error_code form keeps a failed removal from throwing out of the destructor. The directory
  // goes last, after the process that writes there has ended.
  std::error_code ignored;
  if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
}

std::optional<Picture> ReadWindowIcon(const std::string& display, const std::string& window) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return std::nullopt;
  std::optional<Picture> icon;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom name = XInternAtom(x, "_NET_WM_ICON", False);
  if (XGetWindowProperty(x, std::strtoul(window.c_str(), nullptr, 10), name, 0, 1 << 20, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32 && count >= 2) {
    // Xlib hands 32-bit items as longs: width, height, then the pixels.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    const auto width = static_cast<int>(items[0]), height = static_cast<int>(items[1]);
    // The property may hold several icons in a row; only the first is taken. A 16 by 16 icon needs
    // 2 + 256 = 258 items, and a shorter property gives no picture.
    if (width > 0 && height > 0 && count >= 2 + static_cast<unsigned long>(width) * height) {
      Picture picture;
      picture.width = width;
      picture.height = height;
      for (unsigned long i = 0; i < static_cast<unsigned long>(width) * height; ++i)
        picture.pixels.push_back(static_cast<std::uint32_t>(items[2 + i]));
      icon = picture;
    }
  }
  if (data != nullptr) XFree(data);
  XCloseDisplay(x);
  return icon;
}

std::optional<Picture> ReadWindow(const std::string& display, const std::string& window) {
  const CommandResult xwd = RunCommand({"xwd", "-silent", "-id", window}, display);
  const std::string& bytes = xwd.output;
  // The fixed part of an xwd header is 25 fields of four bytes, so with 100 bytes present every
  // field() below stays inside the output.
  if (xwd.exit_code != 0 || bytes.size() < 100) return std::nullopt;
  const std::uint32_t header_size = BigEndian(bytes, 0);
  const auto field = [&bytes](int i) { return BigEndian(bytes, static_cast<std::size_t>(4 * i)); };
  const std::uint32_t width = field(4), height = field(5), byte_order = field(7);
  const std::uint32_t bits_per_pixel = field(11), bytes_per_line = field(12);
  const std::uint32_t red = field(14), green = field(15), blue = field(16), colours = field(19);
  // Pixels follow the header, whose size includes the window's name, and a colour table of 12
  // bytes per entry: a header of 107 bytes with 256 colours puts them at 107 + 3072 = 3179.
  const std::size_t data = header_size + static_cast<std::size_t>(colours) * 12;
  if (bits_per_pixel != 32 || width == 0 || height == 0 ||
      bytes.size() < data + static_cast<std::size_t>(bytes_per_line) * height) {
    return std::nullopt;
  }
  Picture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Rows are stepped by bytes_per_line, not by 4 * width, because a row may end in padding.
      const std::size_t at = data + static_cast<std::size_t>(y) * bytes_per_line + 4 * x;
      std::uint32_t p = 0;
      for (std::size_t i = 0; i < 4; ++i) {
        const std::uint32_t b = static_cast<unsigned char>(bytes[at + i]);
        // Order 0 means the lowest byte comes first: 33 22 11 00 gives 0x00112233. With a red mask
        // of 0xFF0000 the next step then takes 0x11 as red.
        p |= byte_order == 0 ? b << (8 * i) : b << (8 * (3 - i));
      }
      const std::uint32_t r = (p & red) >> Shift(red), g = (p & green) >> Shift(green),
                          b = (p & blue) >> Shift(blue);
      picture.pixels[static_cast<std::size_t>(y) * width + x] = (r << 16) | (g << 8) | b;
    }
  }
  return picture;
}

// Writes a binary PPM, three bytes per pixel in the order red, green, blue. The top byte, which
// holds an icon's alpha, is dropped.
void SavePicture(const Picture& picture, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
  for (std::uint32_t p : picture.pixels) {
    const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                         static_cast<char>(p)};
    out.write(rgb, 3);
  }
}

// Asks the window to close as its close button would, leaving the decision to the program. True
// means only that the request was sent, not that the window has gone.
bool CloseWindow(const std::string& display, const std::string& window) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return false;
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = std::strtoul(window.c_str(), nullptr, 10);
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the X server delivers the event to the client that created the
  // window.
  const Status sent = XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
  XFlush(x);
  XCloseDisplay(x);
  return sent != 0;
}
