// OpenGL objects that outlive the context: textures and display lists register
// themselves, the window uploads every texture again when it creates a context and
// deletes every object from OpenGL before it destroys one, and each object keeps what
// it needs to come back (a texture its Image; a display list recompiles on next use).
// Also the 2D drawing helpers, in window pixels with the origin at the top left.
//
// While a caller has a display list of its own being made, or a Begin open, objects are held:
// an upload or a list compiled then would land in the caller's list, or be refused in its
// Begin. A texture made while held waits with its upload until the hold ends, and a display
// list not compiled yet draws its commands instead.
#ifndef KEST_OPENGL_H
#define KEST_OPENGL_H

#include <GL/gl.h>

#include "Kest/Base.h"
#include "Kest/Color.h"
#include "Kest/Containers.h"

class Image;
class InputStream;

class Texture {
 public:
  // Does not own the image, which must outlive it. Uploads at once when a context exists,
  // unless objects are held.
  Texture(const Image* image, int mag_filter, int min_filter);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Null when the picture cannot be read; the texture owns the image it loaded.
  static Texture* Load(InputStream input, int mag_filter, int min_filter);
  static Texture* LoadWithColorKey(InputStream input, const Color& bg_color, int bg_tolerance,
                                   int mag_filter, int min_filter);

  void Upload();
  void Unload();

  int GetWidth() const;
  int GetHeight() const;
  // The padded size, which is the OpenGL texture's.
  int GetInternalWidth() const;
  int GetInternalHeight() const;
  int GetBpp() const;
  GLuint GetGlId() const { return gl_id_; }
  const Image* GetImage() const { return image_; }

 private:
  friend void EnableTexture(const Texture* texture);
  friend void EnableWaitingTexture(const Texture* texture);
  friend void ReleaseGlObjects();

  void Define();  // the image into the texture named gl_id_

  GLuint gl_id_;  // 0 while not uploaded
  const Image* image_;
  bool owns_image_;
  int mag_filter_;
  int min_filter_;
  ListId registry_id_;
  bool waits_;  // made while held: its upload waits for the release
};

// One display list, compiled by its first Call.
class DisplayList {
 public:
  DisplayList();
  virtual ~DisplayList();
  DisplayList(const DisplayList&) = delete;
  DisplayList& operator=(const DisplayList&) = delete;

  virtual void Render() = 0;  // the commands the list records
  void Call();
  void Unload();
  bool IsCompiled() const { return list_id_ != 0; }

 private:
  GLuint list_id_;
  ListId registry_id_;
};

// A block of count consecutive display lists, all compiled by the first Call.
class DisplayLists {
 public:
  explicit DisplayLists(int count);
  virtual ~DisplayLists();
  DisplayLists(const DisplayLists&) = delete;
  DisplayLists& operator=(const DisplayLists&) = delete;

  virtual void Render(int index) = 0;  // the commands of list index
  // Calls n lists given as offsets into the block; the list base stays set.
  void Call(int n, GLenum type, const void* lists);
  void Unload();
  bool IsCompiled() const { return base_id_ != 0; }
  int GetCount() const { return count_; }

 private:
  int count_;
  GLuint base_id_;
  ListId registry_id_;
};

ListId RegisterTexture(Texture* texture);
void UnregisterTexture(ListId id);
ListId RegisterDisplayList(DisplayList* list);
void UnregisterDisplayList(ListId id);
ListId RegisterDisplayLists(DisplayLists* lists);
void UnregisterDisplayLists(ListId id);

// The window calls these: the first once a new context and its state exist, the
// second while the context still exists.
void UploadAllTextures();
void UnloadAllGlObjects();

// From HoldGlObjects, while the caller has a list being made or a Begin open, to
// ReleaseGlObjects, which uploads the textures that wait, leaving the texture binding and
// TEXTURE_2D as they were.
void HoldGlObjects();
void ReleaseGlObjects();

// 2D drawing. Rectangles are given by two corner pixels and include both.
void SetDrawColor(const Color& color);
// A texture that waits is given its name, so that the caller's list binds the texture its
// upload will fill; inside a Begin it gets none, and nothing is bound.
void EnableWaitingTexture(const Texture* texture);
inline void EnableTexture(const Texture* texture) {
  if (texture->waits_) {
    EnableWaitingTexture(texture);
    return;
  }
  ASSERT(texture->gl_id_);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture->gl_id_);
}
void DisableTexture();
void DrawLine(int x1, int y1, int x2, int y2);
void DrawRectangle(int x1, int y1, int x2, int y2);
void DrawRectangle(int x1, int y1, int x2, int y2, const Color& color);
void DrawFilledRectangle(int x1, int y1, int x2, int y2);
void DrawFilledRectangle(int x1, int y1, int x2, int y2, const Color& color);
// The colour modulates the texture; clamp keeps edge texels from wrapping around.
void DrawTexturedRectangle(int x1, int y1, int x2, int y2, float tu1, float tv1, float tu2,
                           float tv2, bool clamp, const Texture* texture, const Color& color);
// The whole picture stretched over the rectangle.
void DrawTexture(int x1, int y1, int x2, int y2, const Texture* texture, const Color& color);
// The texture repeated once per GetWidth() x GetHeight() pixels.
void DrawTiledTexture(int x1, int y1, int x2, int y2, const Texture* texture, const Color& color);
// Turned clockwise by degrees about the rectangle's centre; mirrored swaps left and right.
void DrawRotatedTexture(int x1, int y1, int x2, int y2, float degrees, bool mirrored,
                        const Texture* texture, const Color& color);
// Turned so that the picture's top faces (up_x, up_y), a unit vector; (0, -1) is upright.
void DrawRotatedTexture(int x1, int y1, int x2, int y2, float up_x, float up_y, bool mirrored,
                        const Texture* texture, const Color& color);

#endif  // KEST_OPENGL_H
