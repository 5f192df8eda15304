// Small value types: an RGBA colour and a 3D point, with their constants.
#ifndef KEST_COLOR_H
#define KEST_COLOR_H

// Red, green, blue, alpha in that order, each nominally 0..1; GetData() hands the
// four to glColor4fv.
struct Color {
  Color() = default;  // components left unset
  constexpr Color(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
  float& operator[](int i) { return (&r)[i]; }
  float operator[](int i) const { return (&r)[i]; }
  float* GetData() { return &r; }
  const float* GetData() const { return &r; }

  float r, g, b, a;
};

constexpr Color kWhite(1, 1, 1, 1);
constexpr Color kBlack(0, 0, 0, 1);
constexpr Color kRed(1, 0, 0, 1);
constexpr Color kGreen(0, 1, 0, 1);
constexpr Color kBlue(0, 0, 1, 1);
constexpr Color kYellow(1, 1, 0, 1);
constexpr Color kMagenta(1, 0, 1, 1);
constexpr Color kCyan(0, 1, 1, 1);

struct Point3 {
  Point3() = default;
  constexpr Point3(float x, float y, float z) : x(x), y(y), z(z) {}

  float x, y, z;
};

constexpr Point3 kOrigin(0, 0, 0);
constexpr Point3 kUnitX(1, 0, 0);
constexpr Point3 kUnitY(0, 1, 0);
constexpr Point3 kUnitZ(0, 0, 1);

#endif  // KEST_COLOR_H
