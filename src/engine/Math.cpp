/*
 * Computes rotations as quaternions and writes numbers as text. Euler and the half-turn case of
 * FromToRotation build on AngleAxis. Near-zero lengths, parallel vectors and cosines just beyond 1
 * get their own branch or a clamp, because the general formulas would divide by zero or yield NaN
 * there. FormatFloat goes through FormatDouble7, which rounds in scientific notation first and
 * then rearranges the digits.
 */
#include "engine/Math.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace engine {

Vec2 Vec2::Normalized() const {
  float len = Length();
  return len > 1e-5f ? Vec2{x / len, y / len} : Vec2{};
}

Vec3 Vec3::Normalized() const {
  float len = Length();
  return len > 1e-5f ? Vec3{x / len, y / len, z / len} : Vec3{};
}

float Vec3::Angle(Vec3 a, Vec3 b) {
  double denom = std::sqrt(double(a.SqrLength()) * double(b.SqrLength()));
  if (denom < 1e-15) return 0.0f;
  // Rounding can push the cosine slightly past 1, where acos returns NaN.
  double d = mathf::Clamp(static_cast<float>(Dot(a, b) / denom), -1.0f, 1.0f);
  return static_cast<float>(std::acos(d) * 180.0 / 3.14159265358979323846);
}

Vec3 Vec3::Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, mathf::Clamp01(t)); }

// A quaternion stores half the angle: 90 degrees about up gives (0, 0.707, 0, 0.707). The axis may
// have any length but zero.
Quat Quat::AngleAxis(float deg, Vec3 axis) {
  Vec3 n = axis.Normalized();
  float half = deg * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  Quat qx = AngleAxis(xDeg, Vec3::Right());
  Quat qy = AngleAxis(yDeg, Vec3::Up());
  Quat qz = AngleAxis(zDeg, Vec3::Forward());
  return qy * qx * qz;
}

Quat Quat::Normalized() const {
  float len = std::sqrt(x * x + y * y + z * z + w * w);
  if (len < 1e-12f) return Identity();
  return {x / len, y / len, z / len, w / len};
}

// Expects a unit quaternion. For the quarter turn about up and v = (0, 0, 1): t = (1.414, 0, 0), t
// * w = (1, 0, 0), u x t = (0, 0, -1), and the sum is (1, 0, 0).
Vec3 Quat::operator*(Vec3 v) const {
  // v' = v + 2w(u x v) + 2u x (u x v)
  Vec3 u{x, y, z};
  Vec3 t = Vec3::Cross(u, v) * 2.0f;
  return v + t * w + Vec3::Cross(u, t);
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.SqrLength() < 1e-10f) return Identity();
  Vec3 r = Vec3::Cross(up, f);
  if (r.SqrLength() < 1e-10f) {
    // forward is parallel to up: pick any right axis perpendicular to forward
    r = Vec3::Cross(std::fabs(f.y) < 0.9f ? Vec3::Up() : Vec3::Right(), f);
  }
  r = r.Normalized();
  Vec3 u = Vec3::Cross(f, r);
  // Rotation matrix with columns r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each branch divides by four times the component it picks for being large, so s stays well
  // above zero. Looking along (0, 0, -1) gives m00 = -1, m11 = 1, m22 = -1 and trace -1; the m11
  // branch then has s = 4 and q = (0, 1, 0, 0).
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.Normalized(), b = to.Normalized();
  float d = Vec3::Dot(a, b);
  if (d > 0.999999f) return Identity();
  // Opposite vectors have no single axis; any perpendicular one serves, and the second try covers
  // a vector lying along right.
  if (d < -0.999999f) {
    Vec3 axis = Vec3::Cross(Vec3::Right(), a);
    if (axis.SqrLength() < 1e-6f) axis = Vec3::Cross(Vec3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  // The cross product has length sin and 1 + d is 1 + cos of the angle, which is the half-angle
  // quaternion up to a factor that Normalized removes. A zero input gives d = 0 and so the
  // identity.
  Vec3 c = Vec3::Cross(a, b);
  return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  t = mathf::Clamp01(t);
  float cosTheta = Dot(a, b);
  // q and -q are the same rotation, so the sign is flipped to take the shorter way.
  if (cosTheta < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosTheta = -cosTheta;
  }
  // Almost equal rotations make sin(theta) nearly 0, so dividing by it is avoided.
  if (cosTheta > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .Normalized();
  }
  float theta = std::acos(cosTheta);
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s;
  float wb = std::sin(t * theta) / s;
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.Normalized();
}

Quat Quat::Lerp(Quat a, Quat b, float t) {
  t = mathf::Clamp01(t);
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}.Normalized();
}

float Quat::Angle(Quat a, Quat b) {
  float d = std::fabs(Dot(a, b));
  d = mathf::Clamp(d, 0.0f, 1.0f);
  return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Vec3 Quat::EulerAngles() const {
  // Decomposition of R = Ry * Rx * Rz.
  float sinX = 2.0f * (w * x - y * z);
  float ex, ey, ez;
  if (std::fabs(sinX) < 0.999999f) {
    ex = std::asin(sinX);
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
  } else {
    // Looking straight up or down: roll folds into yaw.
    ex = std::copysign(kPi / 2, sinX);
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    ez = 0.0f;
  }
  return {mathf::Repeat360(ex * kRad2Deg), mathf::Repeat360(ey * kRad2Deg), mathf::Repeat360(ez * kRad2Deg)};
}

namespace mathf {

double Nearest(double x) {
  double r = std::round(x);  // ties away from zero
  // For 2.5 round gives 3, and 2 * round(1.25) corrects it to 2.
  if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);
  return r;
}

float Repeat360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative such as -1e-8 plus 360 rounds to exactly 360, which must become 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

float DeltaAngle(float fromDeg, float toDeg) {
  float d = Repeat360(toDeg - fromDeg);
  // From 10 to 350 gives 340 and so -20; a half turn is 180, not -180.
  return d > 180.0f ? d - 360.0f : d;
}

}  // namespace mathf

std::string FormatDouble7(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";
  // 7 significant digits, "-d.dddddde+XX". to_chars ignores the locale: stored files use "."
  // whatever the player's number conventions.
  char buf[64];
#ifdef __EMSCRIPTEN__
  // The browser build's C++ library has no floating-point to_chars; its C library knows only
  // the "C" locale, so printf writes "." as well.
  const int n = std::snprintf(buf, sizeof buf, "%.6e", value);
  std::string s(buf, n > 0 ? size_t(n) : 0);
#else
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 6);
  std::string s(buf, r.ptr);
#endif
  size_t ePos = s.find('e');
  // Read after rounding: 9999999.6 became 1.000000e+07 and so prints as 1E+07.
  int exponent = std::atoi(s.c_str() + ePos + 1);
  std::string mantissa = s.substr(0, ePos);
  bool negative = mantissa[0] == '-';
  if (negative) mantissa.erase(0, 1);
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out;
  if (exponent > -5 && exponent < 7) {
    if (exponent >= 0) {
      // 1500000 has digits "15" and exponent 6, so zeros fill it up to seven places; 1234.5 splits
      // into "1234" and "5".
      std::string intPart = digits.substr(0, std::min<size_t>(digits.size(), exponent + 1));
      while (static_cast<int>(intPart.size()) < exponent + 1) intPart += '0';
      std::string frac = digits.size() > size_t(exponent + 1) ? digits.substr(exponent + 1) : "";
      out = intPart + (frac.empty() ? "" : "." + frac);
    } else {
      // 0.00125 has exponent -3: two zeros, then "125".
      out = "0." + std::string(-exponent - 1, '0') + digits;
    }
  } else {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char eb[16];
    std::snprintf(eb, sizeof eb, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += eb;
  }
  return negative ? "-" + out : out;
}

std::string FormatFloat(float value) { return FormatDouble7(static_cast<double>(value)); }

std::string FormatBool(bool value) { return value ? "True" : "False"; }

}  // namespace engine
