// The texture cache.
#include "caches.h"

#include <map>
#include <memory>

#include "Kest/Base.h"
#include "Kest/Image.h"
#include "Kest/InputStream.h"
#include "Kest/OpenGl.h"
#include "debug.h"
#include "lua_host.h"

namespace {

std::map<std::string, std::unique_ptr<Texture>> texture_cache;

}  // namespace

// Defined on the colour bytes of 24- and 32-bit pixels; other depths are left alone.
void applyColorKey(Image *image) {
  if (image->GetBpp() < 24) return;
  for (int y = 0; y < image->GetHeight(); y++) {
    for (int x = 0; x < image->GetWidth(); x++) {
      unsigned char *pixel = image->GetPixel(x, y);
      if (pixel[0] == 0xD7 && pixel[1] == 0x7E && pixel[2] == 0x7E) {
        for (int i = 0; i < image->GetBpp() / 8; i++) pixel[i] = 0;
      }
    }
  }
}

Texture *getTexture(const std::string &name) {
  auto found = texture_cache.find(name);
  if (found != texture_cache.end()) return found->second.get();

  Image *image = nullptr;
  {
    InputStream input("data/" + name + ".png");
    image = Image::Load(input);
  }
  if (image == nullptr) {
    saveScriptState();
    ENGINE_FAIL("img", "%s", name.c_str());
  }
  applyColorKey(image);
  // The texture does not own the image: pictures stay for the whole run.
  std::unique_ptr<Texture> &texture = texture_cache[name];
  texture = std::make_unique<Texture>(image, GL_LINEAR, GL_LINEAR);
  return texture.get();
}

void deleteTextureCache() { texture_cache.clear(); }
