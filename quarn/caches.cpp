// The texture cache.
#include "caches.h"

#include <cstring>
#include <map>
#include <memory>

#include "Kest/Base.h"
#include "Kest/Image.h"
#include "Kest/InputStream.h"
#include "Kest/OpenGl.h"
#include "debug.h"
#include "lua_host.h"
#include "lua_interface.h"

namespace {

std::map<std::string, std::unique_ptr<Texture>> texture_cache;

bool isKeyColor(const unsigned char* pixel) {
  return pixel[0] == 0xD7 && pixel[1] == 0x7E && pixel[2] == 0x7E;
}

bool hasKeyColor(const Image* image) {
  for (int y = 0; y < image->GetHeight(); y++)
    for (int x = 0; x < image->GetWidth(); x++)
      if (isKeyColor(image->GetPixel(x, y))) return true;
  return false;
}

// The library's PNG reader ends the program itself on a damaged file, through the
// fatal-error handler: while a picture is read, the handler names the file first, as a
// picture that does not load at all is named.
const char* picture_being_read = nullptr;
FatalErrorHandler handler_outside_reads = nullptr;

void namePictureThenStop(const std::string& message) {
  LOG("Cannot load the picture %s", picture_being_read);
  handler_outside_reads(message);
}

Image* readPicture(const std::string& path) {
  picture_being_read = path.c_str();
  handler_outside_reads = GetFatalErrorHandler();
  SetFatalErrorHandler(namePictureThenStop);
  Image* image = nullptr;
  {
    InputStream input(path);
    image = Image::Load(input);
  }
  SetFatalErrorHandler(handler_outside_reads);
  picture_being_read = nullptr;
  return image;
}

}  // namespace

// Defined on the colour bytes of 24- and 32-bit pixels; other depths are left alone. A
// 24-bit picture that holds the key gains an alpha channel, so that its keyed pixels
// become transparent rather than black; its other pixels stay as they were.
Image* applyColorKey(Image* image) {
  if (image->GetBpp() < 24) return image;
  if (image->GetBpp() == 24) {
    if (!hasKeyColor(image)) return image;
    Image* with_alpha = image->Convert(image->GetWidth(), image->GetHeight(), 32);
    delete image;
    image = with_alpha;
  }
  for (int y = 0; y < image->GetHeight(); y++) {
    for (int x = 0; x < image->GetWidth(); x++) {
      unsigned char* pixel = image->GetPixel(x, y);
      if (isKeyColor(pixel)) memset(pixel, 0, image->GetBpp() / 8);
    }
  }
  image->RepeatEdges();  // the padding repeats the keyed edge too
  return image;
}

Texture* getTexture(const std::string& name) {
  checkFileName("picture", name);
  auto found = texture_cache.find(name);
  if (found != texture_cache.end()) return found->second.get();

  std::string path = "data/" + name + ".png";
  Image* image = readPicture(path);
  // Named first: the save may fail too, and must not leave the cause unsaid.
  if (image == nullptr) {
    LOG("Cannot load the picture %s", path.c_str());
    saveScriptStateBeforeFailure();
    ENGINE_FAIL("img", "%s", name.c_str());
  }
  image = applyColorKey(image);
  // The texture does not own the image: pictures stay for the whole run.
  std::unique_ptr<Texture>& texture = texture_cache[name];
  texture = std::make_unique<Texture>(image, GL_LINEAR, GL_LINEAR);
  return texture.get();
}

void deleteTextureCache() { texture_cache.clear(); }
