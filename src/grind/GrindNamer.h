#pragma once
// Names a grind or slide from how the board sits on the rail. Seen from above:
//
//   angle between the board and the rail   where the rail crosses the board        name
//   under 25 degrees (along the rail)      tail tipped down (back truck only)     "5-0"
//                                           nose tipped down (front truck only)    "Nosegrind"
//                                           level, both trucks                     "50-50"
//   25 to 65 degrees (at a slant)          front half of the board                 "Crooked"
//                                           back half                               "Feeble"
//   over 65 degrees (across the rail)      past halfway from the centre to the
//                                           front truck                             "Noseslide"
//                                           the same towards the back truck         "Tailslide"
//                                           between: the nose crossed the rail      "Boardslide"
//                                           between: the tail crossed the rail      "Lipslide"
//
// "The nose crossed the rail" means the nose points to the side of the rail the skater was
// moving towards when he came onto it (the front truck went over first); otherwise the tail did.
// docs/tricks.md gives the same rule with the points per second of each name.
#include <string>

#include "engine/Math.h"

struct GrindPose {
  engine::Vec3 railDirection;          // along the current segment (either way)
  engine::Vec3 boardForward;           // towards the nose
  engine::Vec3 frontTruck, backTruck;  // world positions of the trucks
  engine::Vec3 contact;                // the rail's point under the skater
  engine::Vec3 approach;               // the skater's motion as he came onto the rail
  int tip = 0;                         // +1 tail tipped down, -1 nose tipped down, 0 level
};

class GrindNamer {
 public:
  static constexpr float kAlongDegrees = 25;   // below this the board runs along the rail
  static constexpr float kAcrossDegrees = 65;  // above this it lies across the rail
  static constexpr float kEndZone = 0.5f;      // fraction of the way to a truck that counts as that end

  static const char* Name(const GrindPose& pose);
  // Combo points per second on the rail for a name of the table; 10 for any other.
  static int PointsPerSecond(const std::string& name);
};
