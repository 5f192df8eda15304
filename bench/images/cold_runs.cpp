// The child side of a cold run and the parent's call that starts one.
#include "cold_runs.h"

#include <GL/gl.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "Kest/Image.h"
#include "Kest/InputStream.h"
#include "Kest/OpenGl.h"
#include "caches.h"
#include "support/process.h"
#include "support/window.h"

namespace {

double Seconds(const std::function<void()>& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The second field of statm counts resident pages, hence the multiplication by the page size. A
// failed read gives 0, which as a baseline would charge the whole process to the measured work.
long long ResidentBytes() {
  long long pages = 0, resident = 0;
  FILE* f = fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  if (fscanf(f, "%lld %lld", &pages, &resident) != 2) resident = 0;
  fclose(f);
  return resident * sysconf(_SC_PAGESIZE);
}

// Linux gives ru_maxrss in kilobytes. It is the high-water mark of the whole process and never
// falls, so it yields a figure for one piece of work only in a process that does little else.
long long PeakResidentBytes() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return (long long)usage.ru_maxrss * 1024;
}

void DecodeOurs(const std::string& path) {
  Image* image = Image::Load(InputStream(path));
  if (image == nullptr) abort();
  delete image;
}

// libpng alone, to the same 8-bit RGBA.
void DecodeBarePng(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) abort();
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here; aborting ends the child abnormally, which RunCold
  // sees as a failed run.
  if (setjmp(png_jmpbuf(png))) abort();
  png_init_io(png, f);
  png_read_info(png, info);
  // These requests must come before png_read_update_info, which applies them to the row layout.
  // Palettes and low-depth greys expand to 8 bits, and pictures without alpha get 255, so each
  // pixel takes the 4 bytes allocated below.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 255, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  std::vector<unsigned char> pixels((size_t)w * h * 4);
  std::vector<png_bytep> rows(h);
  // In a picture 3000 pixels wide, row 2 starts at byte 2 * 3000 * 4 = 24000.
  for (png_uint_32 y = 0; y < h; y++) rows[y] = &pixels[(size_t)y * w * 4];
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  fclose(f);
}

// libjpeg alone, to the same 8-bit RGB; a file that ends early decodes to its end.
void DecodeBareJpeg(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) abort();
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  // Silences libjpeg's messages, such as the warning for a file that ends early. Fatal errors
  // still exit the process with a failure status.
  errors.output_message = [](j_common_ptr) {};
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  // The output size is set by jpeg_start_decompress; 3000 RGB pixels make rows of 9000 bytes.
  size_t row_bytes = (size_t)cinfo.output_width * cinfo.output_components;
  std::vector<unsigned char> pixels(row_bytes * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &pixels[cinfo.output_scanline * row_bytes];
    // Each call advances output_scanline, which both ends the loop and picks the next row.
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  fclose(f);
}

// What getTexture does with a file, phase by phase; the window exists, so the texture
// uploads as it is made.
ColdFigures ToTexture(const std::string& path) {
  ColdFigures figures;
  StartTestSystem();
  if (!window()->Create(64, 64, false, KestWindowSettings())) abort();
  // Finishes the window's own GL work first, so that it falls neither into the baseline nor into
  // the upload time.
  glFinish();
  long long before = ResidentBytes();
  Image* image = nullptr;
  Texture* texture = nullptr;
  figures.decode = Seconds([&] { image = Image::Load(InputStream(path)); });
  if (image == nullptr) abort();
  // The key step may hand back a different image, so its result replaces the pointer used for the
  // upload and the final delete.
  figures.key = Seconds([&] { image = applyColorKey(image); });
  figures.upload = Seconds([&] {
    texture = new Texture(image, GL_LINEAR, GL_LINEAR);
    // GL may queue the upload; waiting here counts its cost in this phase.
    glFinish();
  });
  figures.total = figures.decode + figures.key + figures.upload;
  figures.peak_rss = PeakResidentBytes() - before;
  delete texture;
  delete image;
  return figures;
}

ColdFigures Measure(const std::string& kind, const std::string& path) {
  if (kind == "texture") return ToTexture(path);
  ColdFigures figures;
  long long before = ResidentBytes();
  if (kind == "ours") {
    figures.total = Seconds([&] { DecodeOurs(path); });
  } else if (kind == "png") {
    figures.total = Seconds([&] { DecodeBarePng(path); });
  } else if (kind == "jpeg") {
    figures.total = Seconds([&] { DecodeBareJpeg(path); });
  } else {
    abort();
  }
  // The bare kinds have a single phase, so key and upload stay 0.
  figures.decode = figures.total;
  figures.peak_rss = PeakResidentBytes() - before;
  return figures;
}

std::string ThisProgram() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) abort();
  // readlink writes no terminating zero, so the length has to come from its result.
  return std::string(path, (size_t)n);
}

}  // namespace

// Any failure, including output without all five figures, stops the whole benchmark instead of
// letting zeros into the averages.
ColdFigures RunCold(const std::string& kind, const std::string& path) {
  ProcessOutput result = RunCollectingOutput({ThisProgram(), "--cold", kind, path});
  ColdFigures f;
  if (result.exit_code != 0 || sscanf(result.out.c_str(), "%lf %lf %lf %lf %lld", &f.total,
                                      &f.decode, &f.key, &f.upload, &f.peak_rss) != 5) {
    fprintf(stderr, "cold run %s %s failed (%d): %s\n", kind.c_str(), path.c_str(),
            result.exit_code, result.err.c_str());
    abort();
  }
  return f;
}

// Needs exactly the four arguments RunCold passes, and has to be asked before the benchmark
// library parses the command line.
bool IsColdRun(int argc, char** argv) {
  if (argc != 4 || strcmp(argv[1], "--cold") != 0) return false;
  ColdFigures f = Measure(argv[2], argv[3]);
  // The order must match the sscanf in RunCold: total, decode, key, upload, peak_rss. Nine
  // decimals keep nanoseconds.
  printf("%.9f %.9f %.9f %.9f %lld\n", f.total, f.decode, f.key, f.upload, f.peak_rss);
  fflush(stdout);
  return true;
}
