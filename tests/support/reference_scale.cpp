/*
 * Makes reference pictures with an outside program and measures how far another picture is from
 * them. ReferenceScale writes the picture as a PPM file, runs convert on it in a child process and
 * loads the file that comes out. Compare then gives the largest channel difference and the number
 * of pixels beyond a tolerance.
 */
#include "support/reference_scale.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/temp_folder.h"

namespace {

constexpr const char* kConvert = "/usr/bin/convert";

// Starts the program directly, without a shell, so paths need no quoting. The result is its exit
// code, or -1 when it could not be forked or waited for, or was ended by a signal. The arguments
// come by value because execv wants writable char pointers.
int Run(std::vector<std::string> argv) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffered output that the
    // child inherited from the test program; 127 is the shell's usual code for a command not
    // found.
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

RgbPicture FromCardPixels(const std::uint32_t* pixels, int width, int height) {
  RgbPicture picture{width, height, {}};
  picture.pixels.reserve(static_cast<std::size_t>(width * height));
  for (int i = 0; i < width * height; ++i) {
    // Reading single bytes gives red, green and blue in memory order whatever the machine's byte
    // order; the fourth byte, alpha, is dropped.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels + i);
    picture.pixels.push_back((std::uint32_t{bytes[0]} << 16) | (std::uint32_t{bytes[1]} << 8) |
                             bytes[2]);
  }
  return picture;
}

bool SavePpm(const RgbPicture& picture, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
  for (const std::uint32_t p : picture.pixels) {
    const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                         static_cast<char>(p)};
    out.write(rgb, 3);
  }
  return static_cast<bool>(out);
}

std::optional<RgbPicture> LoadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, most = 0;
  // Only a maximum of 255 is accepted, because the code below reads one byte for each channel. A
  // header with a comment line fails too, as the numbers cannot be parsed.
  if (!(in >> magic >> width >> height >> most) || magic != "P6" || most != 255 || width <= 0 ||
      height <= 0)
    return std::nullopt;
  // Exactly one byte is taken: skipping all white space could swallow pixel bytes that happen to
  // have the value of a space or line end.
  in.get();  // the one white space after the header
  std::string bytes(static_cast<std::size_t>(width * height * 3), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  RgbPicture picture{width, height, {}};
  picture.pixels.reserve(static_cast<std::size_t>(width * height));
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    picture.pixels.push_back((std::uint32_t{static_cast<std::uint8_t>(bytes[i])} << 16) |
                             (std::uint32_t{static_cast<std::uint8_t>(bytes[i + 1])} << 8) |
                             static_cast<std::uint8_t>(bytes[i + 2]));
  }
  return picture;
}

std::optional<RgbPicture> ReferenceScale(const RgbPicture& picture, int factor, int width,
                                         int height, std::string& error) {
  if (access(kConvert, X_OK) != 0) {
    error = std::string(kConvert) + " is missing (Debian package imagemagick)";
    return std::nullopt;
  }
  TempFolder folder;
  const std::string in = folder / "in.ppm", out = folder / "out.ppm";
  if (!SavePpm(picture, in)) {
    error = "cannot write " + in;
    return std::nullopt;
  }
  // The "!" makes ImageMagick take the size exactly instead of keeping the proportions. A 320 x
  // 200 picture with factor 3 gives "960x600!".
  const std::string whole =
      std::to_string(picture.width * factor) + "x" + std::to_string(picture.height * factor) + "!";
  const std::string size = std::to_string(width) + "x" + std::to_string(height) + "!";
  // The order matters, as each -filter holds for the -resize after it.
  const int code = Run({kConvert, in, "-filter", "point", "-resize", whole, "-filter", "triangle",
                        "-resize", size, out});
  if (code != 0) {
    error = "convert ended with " + std::to_string(code);
    return std::nullopt;
  }
  auto scaled = LoadPpm(out);
  if (!scaled) error = "convert wrote no picture";
  return scaled;
}

// Only the area both pictures share is compared, so a difference in size goes unnoticed here and
// the caller has to check it. For 0x102030 and 0x102838 the channels differ by 0, 8 and 8: the
// pixel counts with over = 7 but not with 8.
PictureDifference Compare(const RgbPicture& a, const RgbPicture& b, int over) {
  PictureDifference difference;
  for (int y = 0; y < std::min(a.height, b.height); ++y) {
    for (int x = 0; x < std::min(a.width, b.width); ++x) {
      const std::uint32_t p = a.At(x, y), q = b.At(x, y);
      int largest = 0;
      for (int shift : {16, 8, 0}) {
        const int d =
            std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF));
        largest = std::max(largest, d);
      }
      difference.largest = std::max(difference.largest, largest);
      if (largest > over) {
        // The old count is tested, so the position is stored once, for the first such pixel from
        // the top, row by row.
        if (difference.pixels_over++ == 0) {
          difference.first_x = x;
          difference.first_y = y;
        }
      }
    }
  }
  return difference;
}
