// Textures, display lists and the registry of live OpenGL objects.
#include "Kest/OpenGl.h"

#include <GL/glu.h>

#include "Kest/Image.h"
#include "Kest/InputStream.h"

namespace {

// Never destroyed: objects may still unregister themselves during static destruction.
List<Texture*>& Textures() {
  // Built on the first call, so that an object constructed during static initialization elsewhere
  // already finds its list.
  static List<Texture*>* list = new List<Texture*>;
  return *list;
}
List<DisplayList*>& Lists() {
  static List<DisplayList*>* list = new List<DisplayList*>;
  return *list;
}
List<DisplayLists*>& Blocks() {
  static List<DisplayLists*>* list = new List<DisplayLists*>;
  return *list;
}

// Between the window's UploadAllTextures and UnloadAllGlObjects, which is exactly while
// the window is created.
bool gContextExists = false;

// While set, new textures wait for their image and lists not yet compiled are drawn directly; what
// was uploaded or compiled before is used as usual.
bool gHeld = false;
int gWaiting = 0;  // textures that wait for the release

}  // namespace

ListId RegisterTexture(Texture* texture) { return ListId(Textures().push_back(texture)); }
void UnregisterTexture(ListId id) { Textures().erase(id); }
ListId RegisterDisplayList(DisplayList* list) { return ListId(Lists().push_back(list)); }
void UnregisterDisplayList(ListId id) { Lists().erase(id); }
ListId RegisterDisplayLists(DisplayLists* lists) { return ListId(Blocks().push_back(lists)); }
void UnregisterDisplayLists(ListId id) { Blocks().erase(id); }

// Serves the textures made before the context existed and those unloaded with an earlier one. Each
// must have no GL name yet, which Upload asserts.
void UploadAllTextures() {
  for (Texture* texture : Textures()) texture->Upload();
  gContextExists = true;
}

// Must run while the context is still current, as it deletes GL names. The objects stay
// registered: textures return with the next UploadAllTextures, lists are compiled again at their
// next Call.
void UnloadAllGlObjects() {
  for (Texture* texture : Textures()) texture->Unload();
  for (DisplayList* list : Lists()) list->Unload();
  for (DisplayLists* lists : Blocks()) lists->Unload();
  gContextExists = false;
}

void HoldGlObjects() { gHeld = true; }

void ReleaseGlObjects() {
  gHeld = false;
  if (gWaiting == 0) return;
  GLint bound = 0;
  // Define binds each texture and ends with texturing disabled, so the caller's binding and enable
  // state are saved here and put back after the loop.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  GLboolean was_enabled = glIsEnabled(GL_TEXTURE_2D);
  for (Texture* texture : Textures()) {
    if (!texture->waits_) continue;
    texture->waits_ = false;
    gWaiting--;
    // EnableWaitingTexture may have made the name already. Keeping it lets whatever was bound
    // under that name find the image now.
    if (texture->gl_id_ == 0) glGenTextures(1, &texture->gl_id_);
    texture->Define();
  }
  glBindTexture(GL_TEXTURE_2D, GLuint(bound));
  if (was_enabled) glEnable(GL_TEXTURE_2D);
}

// The image is borrowed and must outlive the texture, since Define and the size getters read it;
// only the Load functions pass its ownership on.
Texture::Texture(const Image* image, int mag_filter, int min_filter)
    : gl_id_(0),
      image_(image),
      owns_image_(false),
      mag_filter_(mag_filter),
      min_filter_(min_filter),
      waits_(false) {
  ASSERT(image != 0);
  registry_id_ = RegisterTexture(this);
  // No GL call is possible yet; UploadAllTextures uploads the registered texture later.
  if (!gContextExists) return;
  if (gHeld) {
    waits_ = true;
    gWaiting++;
  } else {
    Upload();
  }
}

Texture::~Texture() {
  // Also takes a texture that still waits out of gWaiting, which would otherwise never return to
  // 0.
  Unload();
  UnregisterTexture(registry_id_);
  if (owns_image_) delete image_;
}

// Returns null when no image could be loaded; otherwise the caller owns the texture, and the
// texture its image.
Texture* Texture::Load(InputStream input, int mag_filter, int min_filter) {
  Image* image = Image::Load(input);
  if (image == nullptr) return nullptr;
  Texture* texture = new Texture(image, mag_filter, min_filter);
  texture->owns_image_ = true;
  return texture;
}

Texture* Texture::LoadWithColorKey(InputStream input, const Color& bg_color, int bg_tolerance,
                                   int mag_filter, int min_filter) {
  Image* image = Image::LoadWithColorKey(input, bg_color, bg_tolerance);
  if (image == nullptr) return nullptr;
  Texture* texture = new Texture(image, mag_filter, min_filter);
  texture->owns_image_ = true;
  return texture;
}

void Texture::Upload() {
  ASSERT(gl_id_ == 0);
  glGenTextures(1, &gl_id_);
  Define();
}

namespace {

// OpenGL's default unpacking, which the image's rows are laid out for, for as long as it
// lives; the caller's is put back after. Under a caller's row length or skips the upload read
// far past the image.
class DefaultUnpacking {
 public:
  DefaultUnpacking() {
    for (int i = 0; i < kCount; i++) {
      glGetIntegerv(kStores[i].name, &saved_[i]);
      glPixelStorei(kStores[i].name, kStores[i].value);
    }
  }
  ~DefaultUnpacking() {
    for (int i = 0; i < kCount; i++) glPixelStorei(kStores[i].name, saved_[i]);
  }

 private:
  struct Store {
    GLenum name;
    GLint value;
  };
  static constexpr int kCount = 6;
  // Alignment 4 starts each row at a multiple of four bytes: an RGB row of 5 pixels is 15 bytes
  // long and takes 16.
  static constexpr Store kStores[kCount] = {{GL_UNPACK_SWAP_BYTES, 0},  {GL_UNPACK_LSB_FIRST, 0},
                                            {GL_UNPACK_ROW_LENGTH, 0},  {GL_UNPACK_SKIP_ROWS, 0},
                                            {GL_UNPACK_SKIP_PIXELS, 0}, {GL_UNPACK_ALIGNMENT, 4}};
  GLint saved_[kCount];
};

}  // namespace

// Needs a name in gl_id_. Leaves the texture bound and texturing disabled, which callers that care
// must undo, as ReleaseGlObjects does.
void Texture::Define() {
  DefaultUnpacking unpacking;
  static const GLenum kFormats[4] = {GL_ALPHA, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
  // The depth must be 8, 16, 24 or 32 bits, giving index 0 to 3: 24 / 8 - 1 = 2 is GL_RGB.
  GLenum format = kFormats[image_->GetBpp() / 8 - 1];
  int width = image_->GetInternalWidth(), height = image_->GetInternalHeight();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, gl_id_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter_);
  // These two filters read only the base level. The others sample mipmaps, and a texture lacking
  // those levels would be incomplete and not be drawn.
  if (min_filter_ == GL_NEAREST || min_filter_ == GL_LINEAR) {
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE,
                 image_->GetPixels());
  } else {
    gluBuild2DMipmaps(GL_TEXTURE_2D, format, width, height, format, GL_UNSIGNED_BYTE,
                      image_->GetPixels());
  }
  glDisable(GL_TEXTURE_2D);
}

void Texture::Unload() {
  // Comes before the test of gl_id_, because a waiting texture may have no name yet and must still
  // leave the count.
  if (waits_) {
    waits_ = false;
    gWaiting--;
  }
  if (gl_id_ == 0) return;
  glDeleteTextures(1, &gl_id_);
  gl_id_ = 0;
}

// Binds a name whose image may not be defined yet, so that the binding is already right when
// ReleaseGlObjects defines it. The const_cast is needed to store the name.
void EnableWaitingTexture(const Texture* texture) {
  Texture* waiting = const_cast<Texture*>(texture);
  if (waiting->gl_id_ == 0) glGenTextures(1, &waiting->gl_id_);
  // Binding name 0 would select GL's default texture instead, so the state is left alone when no
  // name could be made.
  if (waiting->gl_id_ == 0) return;
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, waiting->gl_id_);
}

int Texture::GetWidth() const { return image_->GetWidth(); }
int Texture::GetHeight() const { return image_->GetHeight(); }
int Texture::GetInternalWidth() const { return image_->GetInternalWidth(); }
int Texture::GetInternalHeight() const { return image_->GetInternalHeight(); }
int Texture::GetBpp() const { return image_->GetBpp(); }

DisplayList::DisplayList() : list_id_(0) { registry_id_ = RegisterDisplayList(this); }

DisplayList::~DisplayList() {
  Unload();
  UnregisterDisplayList(registry_id_);
}

// The first call outside a hold compiles and draws in one go; later ones replay the recording
// without running Render. A change in what Render draws therefore shows only after Unload.
void DisplayList::Call() {
  if (list_id_ != 0) {
    glCallList(list_id_);
    return;
  }
  if (gHeld) {  // held: drawn, not compiled
    Render();
    return;
  }
  list_id_ = glGenLists(1);
  glNewList(list_id_, GL_COMPILE_AND_EXECUTE);
  Render();
  glEndList();
}

void DisplayList::Unload() {
  if (list_id_ == 0) return;
  glDeleteLists(list_id_, 1);
  list_id_ = 0;
}

DisplayLists::DisplayLists(int count) : count_(count), base_id_(0) {
  registry_id_ = RegisterDisplayLists(this);
}

DisplayLists::~DisplayLists() {
  Unload();
  UnregisterDisplayLists(registry_id_);
}

namespace {

// The offset at index i of lists, of one of the integer types glCallLists takes.
long ListOffset(GLenum type, const void* lists, int i) {
  switch (type) {
    case GL_BYTE:
      return static_cast<const GLbyte*>(lists)[i];
    case GL_UNSIGNED_BYTE:
      return static_cast<const GLubyte*>(lists)[i];
    case GL_SHORT:
      return static_cast<const GLshort*>(lists)[i];
    case GL_UNSIGNED_SHORT:
      return static_cast<const GLushort*>(lists)[i];
    case GL_INT:
      return static_cast<const GLint*>(lists)[i];
    case GL_UNSIGNED_INT:
      return long(static_cast<const GLuint*>(lists)[i]);
  }
  ASSERT(!"a list offset type of the library's");
  // Negative, so that the range check in Call skips the entry.
  return -1;
}

}  // namespace

// Held, the block is not compiled: each list's commands are drawn in its place.
void DisplayLists::Call(int n, GLenum type, const void* lists) {
  if (base_id_ == 0 && gHeld) {
    for (int i = 0; i < n; i++) {
      long index = ListOffset(type, lists, i);
      if (index >= 0 && index < count_) Render(int(index));
    }
    return;
  }
  if (base_id_ == 0) {
    // The names are consecutive, so list i is base_id_ + i.
    base_id_ = glGenLists(count_);
    for (int i = 0; i < count_; i++) {
      // Only recorded, not executed: the whole block is compiled here, but just the lists asked
      // for may be drawn.
      glNewList(base_id_ + i, GL_COMPILE);
      Render(i);
      glEndList();
    }
  }
  // GL adds the base to each offset, so offset 5 calls list base_id_ + 5. The base stays set
  // afterwards.
  glListBase(base_id_);
  glCallLists(n, type, lists);
}

void DisplayLists::Unload() {
  if (base_id_ == 0) return;
  glDeleteLists(base_id_, count_);
  base_id_ = 0;
}
