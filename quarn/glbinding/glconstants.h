// Enum names of the gl table: names without the "GL_" prefix and their values.
#ifndef QUARN_GLCONSTANTS_H
#define QUARN_GLCONSTANTS_H

struct GlConstant {
  const char* name;
  int value;
};

// 587 entries in the order of the Windows OpenGL 1.1 header, then one with a null name.
// The order matters: a value shared by several names is named by the first of them.
extern const GlConstant gl_constants[];

// The value of the name made of the first len characters of name; -2 when there is none.
int findConstant(const char* name, int len);

// The first name with that value, or null.
const char* constantName(int value);

#endif
