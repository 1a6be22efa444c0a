#pragma once
// Column-major 4 x 4 matrices as OpenGL takes them. Model matrices stay in the game's
// left-handed world; only ViewMatrix flips z into OpenGL's right-handed eye space.
#include <cmath>

#include "engine/Math.h"

namespace engine {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
        r.at(row, c) = s;
      }
    return r;
  }
  Vec3 TransformPoint(Vec3 p) const {
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    Vec3 r{at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
           at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
           at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    return w != 0 && w != 1 ? r / w : r;
  }

  // Translation * rotation * scale.
  static Mat4 TRS(Vec3 t, Quat q, Vec3 s) {
    Mat4 r;
    Vec3 axes[3] = {q * Vec3::Right(), q * Vec3::Up(), q * Vec3::Forward()};
    float scale[3] = {s.x, s.y, s.z};
    for (int c = 0; c < 3; ++c) {
      r.at(0, c) = axes[c].x * scale[c];
      r.at(1, c) = axes[c].y * scale[c];
      r.at(2, c) = axes[c].z * scale[c];
    }
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
  }
  // World to OpenGL eye space for an eye at `position` turned by `rotation`: the inverse of the
  // eye's placement, then z flipped. The one place where handedness changes.
  static Mat4 ViewMatrix(Vec3 position, Quat rotation) {
    Mat4 r;
    Vec3 axes[3] = {rotation * Vec3::Right(), rotation * Vec3::Up(), rotation * Vec3::Forward()};
    float flip[3] = {1, 1, -1};
    for (int row = 0; row < 3; ++row) {
      r.at(row, 0) = axes[row].x * flip[row];
      r.at(row, 1) = axes[row].y * flip[row];
      r.at(row, 2) = axes[row].z * flip[row];
      r.at(row, 3) = -Vec3::Dot(axes[row], position) * flip[row];
    }
    return r;
  }
  static Mat4 Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
    Mat4 r;
    float f = 1.0f / std::tan(0.5f * fovYDeg * kDeg2Rad);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (zFar + zNear) / (zNear - zFar);
    r.at(2, 3) = 2 * zFar * zNear / (zNear - zFar);
    r.at(3, 2) = -1;
    r.at(3, 3) = 0;
    return r;
  }
  static Mat4 Orthographic(float halfWidth, float halfHeight, float zNear, float zFar) {
    Mat4 r;
    r.at(0, 0) = 1 / halfWidth;
    r.at(1, 1) = 1 / halfHeight;
    r.at(2, 2) = -2 / (zFar - zNear);
    r.at(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
  }
  // The matrix that turns normals for TRS(t, q, s): rotation times the inverse scale.
  static Mat4 NormalMatrix(Quat q, Vec3 s) {
    auto inv = [](float v) { return std::fabs(v) > 1e-8f ? 1 / v : 0.0f; };
    return TRS({}, q, {inv(s.x), inv(s.y), inv(s.z)});
  }
};

}  // namespace engine
