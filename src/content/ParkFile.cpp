/*
 * Turns the JSON text of a park into a checked ParkFile, or into one error line that names the
 * file and the object at fault. Load reads the file and hands its text to Parse, which parses the
 * JSON and runs ReadPark over the tree. ReadPark wraps JSON objects in ObjectReader, whose checks
 * throw ParkError at the first problem; Parse catches it, so callers see only a bool and a string.
 * The reading order matters: materials come before the elements that name them, and elements, gaps
 * and letters before the goals that refer to them. ReadPark writes straight into the caller's
 * ParkFile, so a failed parse leaves it partly filled.
 */
#include "content/ParkFile.h"

#include <cctype>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "engine/Files.h"
#include "skater/SkController.h"

using engine::Color;
using engine::Vec3;
using nlohmann::json;

namespace {

// Thrown inside the reader only; Parse turns it into the error text.
struct ParkError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Positions may lie this far from the origin on either side of each axis.
constexpr float kMaxCoordinate = 10000;
constexpr float kMaxSize = 2000;

// Shortens a JSON value for an error message to at most 40 characters: a dump of 41 is cut to its
// first 37 plus three dots, while one of exactly 40 stays whole.
std::string Describe(const json& v) {
  std::string s = v.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// Reads the members of one JSON object, naming the object in every complaint.
class ObjectReader {
 public:
  // Keeps a reference to the JSON object, not a copy, so the parsed document must outlive the
  // reader. The type check sits in the body because Fail needs where_, which is set by then.
  ObjectReader(const json& object, std::string where) : object_(object), where_(std::move(where)) {
    if (!object_.is_object()) Fail("must be an object, got " + Describe(object_));
  }

  // Being noreturn, it lets callers use a value straight after a failed check, and lets SideNamed
  // end without a return. An empty where_ marks the top-level object, whose problems are reported
  // without a prefix.
  [[noreturn]] void Fail(const std::string& problem) const {
    throw ParkError(where_.empty() ? problem : where_ + ": " + problem);
  }
  // Refuses members that are not in the list: a misspelt key would otherwise be dropped silently.
  void AllowOnly(std::initializer_list<const char*> keys) const {
    // Holds std::string rather than the pointers, so that the lookup compares text and not
    // addresses.
    std::set<std::string> allowed(keys.begin(), keys.end());
    for (auto it = object_.begin(); it != object_.end(); ++it)
      if (!allowed.count(it.key())) Fail("unknown key \"" + it.key() + "\"");
  }
  bool Has(const char* key) const { return object_.contains(key); }
  // Returns a reference into the parsed document; a missing key ends the read with an error, so
  // callers needn't test the result.
  const json& Get(const char* key) const {
    if (!object_.contains(key)) Fail("\"" + std::string(key) + "\" is missing");
    return object_.at(key);
  }

  float Number(const char* key, float lo, float hi) const { return CheckNumber(Get(key), key, lo, hi); }
  // The fallback is returned as it is, without the range check; only values from the file are held
  // to lo and hi.
  float Number(const char* key, float lo, float hi, float fallback) const {
    return Has(key) ? Number(key, lo, hi) : fallback;
  }
  // The fallback skips the range check. Callers with a required integer use this: they pass -1
  // with a lower limit of 1 or 2, so a negative result can only mean that the key is missing.
  int Integer(const char* key, int lo, int hi, int fallback) const {
    if (!Has(key)) return fallback;
    const json& v = Get(key);
    // A number written with a fraction or exponent, such as 3.0, counts as a float in the JSON
    // library and is refused here.
    if (!v.is_number_integer()) Fail(Quoted(key) + " must be a whole number, got " + Describe(v));
    // Read wide and narrowed only after the range check, so 3000000000 is reported as out of range
    // instead of wrapping into some other int.
    long long n = v.get<long long>();
    if (n < lo || n > hi)
      Fail(Quoted(key) + " must be between " + std::to_string(lo) + " and " + std::to_string(hi) + ", got " +
           std::to_string(n));
    return static_cast<int>(n);
  }
  bool Bool(const char* key, bool fallback) const {
    if (!Has(key)) return fallback;
    const json& v = Get(key);
    if (!v.is_boolean()) Fail(Quoted(key) + " must be true or false, got " + Describe(v));
    return v.get<bool>();
  }
  std::string String(const char* key, const std::string& fallback) const {
    if (!Has(key)) return fallback;
    const json& v = Get(key);
    if (!v.is_string()) Fail(Quoted(key) + " must be a text, got " + Describe(v));
    return v.get<std::string>();
  }
  Vec3 Vector(const char* key, float lo, float hi) const { return CheckVector(Get(key), Quoted(key), lo, hi); }
  Vec3 Vector(const char* key, float lo, float hi, Vec3 fallback) const {
    return Has(key) ? Vector(key, lo, hi) : fallback;
  }
  // Holds all three components to the same range. The text in what names the value in errors and
  // is either a quoted key or a plain label such as "point 3".
  Vec3 CheckVector(const json& v, const std::string& what, float lo, float hi) const {
    if (!v.is_array() || v.size() != 3) Fail(what + " must be a list of 3 numbers, got " + Describe(v));
    return {CheckNumber(v[0], what, lo, hi), CheckNumber(v[1], what, lo, hi), CheckNumber(v[2], what, lo, hi)};
  }
  // Takes three or four components, each from 0 to 1. With three, alpha becomes 1, so [1, 0, 0] is
  // an opaque red.
  Color Colour(const char* key, Color fallback) const {
    if (!Has(key)) return fallback;
    const json& v = Get(key);
    if (!v.is_array() || (v.size() != 3 && v.size() != 4))
      Fail(Quoted(key) + " must be a colour [r, g, b] with values 0 to 1, got " + Describe(v));
    Color c;
    c.r = CheckNumber(v[0], key, 0, 1);
    c.g = CheckNumber(v[1], key, 0, 1);
    c.b = CheckNumber(v[2], key, 0, 1);
    c.a = v.size() == 4 ? CheckNumber(v[3], key, 0, 1) : 1.0f;
    return c;
  }
  // The one place where numbers with a fraction are checked; Number, CheckVector and Colour all
  // end here. It looks at the first character of what, so what must not be empty.
  float CheckNumber(const json& v, const std::string& what, float lo, float hi) const {
    // Vector passes a key that is already quoted, while Number and Colour pass it bare; the test
    // keeps the first from getting a second pair of quotes.
    std::string name = what.front() == '"' ? what : Quoted(what);
    if (!v.is_number()) Fail(name + " must be a number, got " + Describe(v));
    double d = v.get<double>();
    // A NaN would slip through both comparisons, since each is false for it, so finiteness is
    // tested on its own.
    if (!std::isfinite(d) || d < lo || d > hi)
      Fail(name + " must be between " + engine::FormatFloat(lo) + " and " + engine::FormatFloat(hi) + ", got " +
           Describe(v));
    return static_cast<float>(d);
  }
  // Lets ReadVolume build the name of a nested object from that of its parent.
  const std::string& where() const { return where_; }

 private:
  static std::string Quoted(const std::string& key) { return "\"" + key + "\""; }
  const json& object_;
  std::string where_;
};

// Gives the word that stands for the kind in park files; ReadPark builds names for unnamed
// elements from it. The switch has no default, so a compiler can warn when a new kind is left out.
const char* KindName(ParkElement::Kind kind) {
  switch (kind) {
    case ParkElement::Kind::Ground: return "ground";
    case ParkElement::Kind::Box: return "box";
    case ParkElement::Kind::Ramp: return "ramp";
    case ParkElement::Kind::QuarterPipe: return "quarterpipe";
    case ParkElement::Kind::Stairs: return "stairs";
    case ParkElement::Kind::Rail: return "rail";
    case ParkElement::Kind::Ledge: return "ledge";
    case ParkElement::Kind::Terrain: return "terrain";
    case ParkElement::Kind::Pyramid: return "pyramid";
    case ParkElement::Kind::Bowl: return "bowl";
    case ParkElement::Kind::Hubba: return "hubba";
    case ParkElement::Kind::Fence: return "fence";
  }
  return "?";
}

// Each row holds name, colour, smoothness, friction, surface, look and the surfaceNamed flag,
// which is true just where the surface isn't concrete, as in ReadPark's rule for the park's own
// materials. ReadElement falls back on "metal", "asphalt", "grass" and "concrete", so those names
// must stay in the list or elements without a "material" would be refused.
std::vector<ParkMaterial> BuiltInMaterials() {
  // Friction here is the grip the wheels feel: it is averaged with the wheels' own 0, so a
  // surface of 0.04 rolls with a resistance of 0.02 g.
  std::vector<ParkMaterial> materials{
      {"concrete", {0.62f, 0.62f, 0.6f, 1}, 0.15f, 0.04f, Surface::Concrete, SurfaceLook::BrushedConcrete, false},
      {"asphalt", {0.3f, 0.31f, 0.33f, 1}, 0.1f, 0.06f, Surface::Concrete, SurfaceLook::Asphalt, false},
      {"tiles", {0.72f, 0.68f, 0.6f, 1}, 0.25f, 0.04f, Surface::Concrete, SurfaceLook::StreetConcrete, false},
      {"metal", {0.7f, 0.72f, 0.76f, 1}, 0.7f, 0.02f, Surface::Metal, SurfaceLook::BareMetal, true},
      {"wood", {0.66f, 0.5f, 0.32f, 1}, 0.25f, 0.04f, Surface::Wood, SurfaceLook::Wood, true},
      {"paint", {0.86f, 0.3f, 0.22f, 1}, 0.35f, 0.03f, Surface::Concrete, SurfaceLook::PaintedMetal, false},
      {"grass", {0.36f, 0.55f, 0.28f, 1}, 0.05f, 0.4f, Surface::Concrete, SurfaceLook::Grass, false},
  };
  return materials;
}

// Checks in two steps: 40 fails the range 0 to 31 inside Integer, while 11 passes it and fails the
// list below. The fallback goes through the list too, so it must be one of the three layers.
int CheckGrindLayer(const ObjectReader& r, int fallback) {
  int layer = r.Integer("layer", 0, 31, fallback);
  if (layer != 9 && layer != 10 && layer != 12)
    r.Fail("\"layer\" must be 9 (ledge), 10 (metal rail) or 12 (slow rail), got " + std::to_string(layer));
  return layer;
}

// Turns a side's name into its bit, so that callers can combine sides with a bitwise or. The key
// serves only the error message.
int SideNamed(const ObjectReader& r, const json& v, const char* key) {
  static const std::pair<const char*, int> names[] = {{"front", ParkElement::Front},
                                                      {"right", ParkElement::Right},
                                                      {"back", ParkElement::Back},
                                                      {"left", ParkElement::Left}};
  // Asking a non-string for its text would throw the JSON library's own exception, which Parse
  // reports without naming the element; with this test such a value reaches Fail below.
  if (v.is_string())
    for (const auto& [name, side] : names)
      if (v.get<std::string>() == name) return side;
  r.Fail("\"" + std::string(key) + "\" must name sides \"front\", \"back\", \"left\" or \"right\", got " + Describe(v));
}

// A [x, z] pair.
Vec3 ReadSize2(const ObjectReader& r, float lo) {
  // The result keeps z in the third component and leaves y at 0. The caller sets the lower limit,
  // 0.5 for a bowl and 1 for a fence.
  const json& s = r.Get("size");
  if (!s.is_array() || s.size() != 2) r.Fail("\"size\" must be a list of 2 numbers [x, z], got " + Describe(s));
  return {r.CheckNumber(s[0], "size", lo, kMaxSize), 0, r.CheckNumber(s[1], "size", lo, kMaxSize)};
}

// For kinds that must state their position; only yaw may be left out.
void ReadFootprint(const ObjectReader& r, ParkElement& e) {
  e.position = r.Vector("position", -kMaxCoordinate, kMaxCoordinate);
  e.yaw = r.Number("yaw", -3600, 3600, 0);
}

// Reads one element of a known kind other than "spawn", which ReadPark handles itself. The park's
// materials must already be filled in, as the material name is looked up here. Each branch lists
// its own keys, so a key that belongs to another kind is refused, and fields the kind doesn't use
// keep their defaults. The name may come back empty; ReadPark then supplies one.
ParkElement ReadElement(const ObjectReader& r, const std::string& kind, ParkFile& park) {
  ParkElement e;
  if (kind == "ground") {
    e.kind = ParkElement::Kind::Ground;
    r.AllowOnly({"kind", "name", "material", "size", "position"});
    const json& s = r.Get("size");
    if (!s.is_array() || s.size() != 2) r.Fail("\"size\" must be a list of 2 numbers [x, z], got " + Describe(s));
    e.size = {r.CheckNumber(s[0], "size", 0.1f, kMaxSize), 0, r.CheckNumber(s[1], "size", 0.1f, kMaxSize)};
    e.position = r.Vector("position", -kMaxCoordinate, kMaxCoordinate, {});
  } else if (kind == "box" || kind == "ramp" || kind == "ledge") {
    // These three share their shape fields; a ledge differs in taking a grind layer, so "layer" on
    // a box or ramp is an unknown key.
    e.kind = kind == "box"    ? ParkElement::Kind::Box
             : kind == "ramp" ? ParkElement::Kind::Ramp
                              : ParkElement::Kind::Ledge;
    if (e.kind == ParkElement::Kind::Ledge)
      r.AllowOnly({"kind", "name", "material", "position", "yaw", "size", "layer"});
    else
      r.AllowOnly({"kind", "name", "material", "position", "yaw", "size"});
    ReadFootprint(r, e);
    e.size = r.Vector("size", 0.01f, kMaxSize);
    if (e.kind == ParkElement::Kind::Ledge) e.layer = CheckGrindLayer(r, 9);
  } else if (kind == "quarterpipe") {
    e.kind = ParkElement::Kind::QuarterPipe;
    r.AllowOnly({"kind", "name", "material", "position", "yaw", "width", "radius", "height", "deck", "coping"});
    ReadFootprint(r, e);
    e.width = r.Number("width", 0.1f, kMaxSize);
    e.radius = r.Number("radius", 0.1f, 100);
    e.height = r.Number("height", 0.05f, 100);
    // A quarter circle rises no higher than its radius, so a height of 3 with a radius of 2 is
    // refused; equal values are allowed.
    if (e.height > e.radius) r.Fail("\"height\" must not exceed \"radius\"");
    e.deck = r.Number("deck", 0, 100, 0.5f);
    e.coping = r.Bool("coping", false);
  } else if (kind == "bowl") {
    e.kind = ParkElement::Kind::Bowl;
    r.AllowOnly({"kind", "name", "material", "position", "yaw", "size", "radius", "height", "deck", "open", "coping"});
    ReadFootprint(r, e);
    e.size = ReadSize2(r, 0.5f);
    e.radius = r.Number("radius", 0.1f, 100);
    e.height = r.Number("height", 0.05f, 100);
    if (e.height > e.radius) r.Fail("\"height\" must not exceed \"radius\"");
    e.deck = r.Number("deck", 0, 100, 1);
    // One side at most can be open, given as a single name; 0 means none is.
    e.openSide = r.Has("open") ? SideNamed(r, r.Get("open"), "open") : 0;
    // Coping is on unless the file turns it off, the reverse of a quarterpipe. It also decides
    // whether a grind goal may name the bowl.
    e.coping = r.Bool("coping", true);
  } else if (kind == "pyramid") {
    e.kind = ParkElement::Kind::Pyramid;
    r.AllowOnly({"kind", "name", "material", "position", "yaw", "size", "run", "sides"});
    ReadFootprint(r, e);
    e.size = r.Vector("size", 0.01f, kMaxSize);
    e.run = r.Number("run", 0.1f, 100, 2);
    e.sides = ParkElement::Front | ParkElement::Right | ParkElement::Back | ParkElement::Left;
    if (r.Has("sides")) {
      const json& list = r.Get("sides");
      if (!list.is_array() || list.empty())
        r.Fail("\"sides\" must list the sloped sides (\"front\", \"back\", \"left\", \"right\"); use a box for none");
      // The default set above has all four bits on, so it must be cleared first or the list could
      // never leave a side out. Naming a side twice changes nothing, since its bit is just set
      // again.
      e.sides = 0;
      for (const json& side : list) e.sides |= SideNamed(r, side, "sides");
    }
  } else if (kind == "hubba") {
    e.kind = ParkElement::Kind::Hubba;
    r.AllowOnly({"kind", "name", "material", "position", "yaw", "size", "rise", "layer"});
    ReadFootprint(r, e);
    e.size = r.Vector("size", 0.01f, kMaxSize);
    e.rise = r.Number("rise", 0.05f, 100);
    e.layer = CheckGrindLayer(r, 9);
  } else if (kind == "fence") {
    e.kind = ParkElement::Kind::Fence;
    r.AllowOnly({"kind", "name", "material", "position", "yaw", "size", "height", "thickness"});
    // ReadFootprint isn't used here because it demands a position, which a fence may leave out.
    e.position = r.Vector("position", -kMaxCoordinate, kMaxCoordinate, {});
    e.yaw = r.Number("yaw", -3600, 3600, 0);
    e.size = ReadSize2(r, 1);
    e.height = r.Number("height", 0.3f, 100, 1.2f);
    e.thickness = r.Number("thickness", 0.05f, 10, 0.3f);
  } else if (kind == "stairs") {
    e.kind = ParkElement::Kind::Stairs;
    r.AllowOnly({"kind", "name", "material", "position", "yaw", "width", "steps", "stepHeight", "stepDepth"});
    ReadFootprint(r, e);
    e.width = r.Number("width", 0.1f, kMaxSize);
    // A value from the file is at least 1, so -1 can only be the fallback and the next line
    // reports it as missing.
    e.steps = r.Integer("steps", 1, 100, -1);
    if (e.steps < 0) r.Fail("\"steps\" is missing");
    e.stepHeight = r.Number("stepHeight", 0.01f, 2);
    e.stepDepth = r.Number("stepDepth", 0.05f, 10);
  } else if (kind == "rail") {
    e.kind = ParkElement::Kind::Rail;
    r.AllowOnly({"kind", "name", "material", "points", "floors", "layer", "radius", "posts"});
    const json& pts = r.Get("points");
    if (!pts.is_array() || pts.size() < 2) r.Fail("\"points\" must be a list of at least 2 points [x, y, z]");
    for (size_t i = 0; i < pts.size(); ++i) {
      Vec3 p = r.CheckVector(pts[i], "point " + std::to_string(i), -kMaxCoordinate, kMaxCoordinate);
      // Compares a point only with the one before it, so neighbours never coincide and no segment
      // has zero length. Points further apart in the list may meet: A, B, C, A is a valid closed
      // rail. The first point has nothing to compare with, which also keeps i - 1 from going below
      // 0.
      if (!e.points.empty() && Vec3::Distance(p, e.points.back()) < 0.05f)
        r.Fail("points " + std::to_string(i - 1) + " and " + std::to_string(i) + " are less than 0.05 apart");
      e.points.push_back(p);
    }
    // Without the key, e.floors stays empty; with it, there is exactly one height per point, in
    // the same order.
    if (r.Has("floors")) {
      const json& f = r.Get("floors");
      if (!f.is_array() || f.size() != e.points.size())
        r.Fail("\"floors\" must list one height per point (" + std::to_string(e.points.size()) + ")");
      for (size_t i = 0; i < f.size(); ++i) {
        float h = r.CheckNumber(f[i], "floors", -kMaxCoordinate, kMaxCoordinate);
        // The floor must be strictly lower: for a point at y = 1, a floor of 0.9 passes and 1
        // fails.
        if (h >= e.points[i].y) r.Fail("floor " + std::to_string(i) + " must lie below its point");
        e.floors.push_back(h);
      }
    }
    e.layer = CheckGrindLayer(r, 10);
    e.radius = r.Number("radius", 0.01f, 0.5f, 0.025f);
    e.posts = r.Bool("posts", true);
  } else if (kind == "terrain") {
    e.kind = ParkElement::Kind::Terrain;
    // Neither "name" nor "position" is accepted: the name is fixed below.
    r.AllowOnly({"kind", "material", "size", "resolution", "height", "flat", "seed"});
    const json& s = r.Get("size");
    if (!s.is_array() || s.size() != 2) r.Fail("\"size\" must be a list of 2 numbers [x, z], got " + Describe(s));
    e.size = {r.CheckNumber(s[0], "size", 1, kMaxSize), 0, r.CheckNumber(s[1], "size", 1, kMaxSize)};
    e.resolution = r.Integer("resolution", 2, 256, 48);
    e.height = r.Number("height", 0, 200, 8);
    e.flat = r.Number("flat", 0, kMaxSize, 40);
    e.seed = r.Integer("seed", 0, 1 << 30, 1);
    e.name = "Terrain";  // level set-up finds it by this name
  } else {
    // The list includes "spawn" although no branch above handles it, because ReadPark takes spawn
    // elements out before calling this.
    r.Fail(
        "unknown element kind \"" + kind +
        "\" (known: ground, box, ramp, quarterpipe, bowl, pyramid, stairs, rail, ledge, hubba, fence, terrain, spawn)");
  }
  // Picked by kind when the file names no material. The result goes through the same lookup as a
  // name from the file.
  std::string defaultMaterial = e.kind == ParkElement::Kind::Rail      ? "metal"
                                : e.kind == ParkElement::Kind::Ground  ? "asphalt"
                                : e.kind == ParkElement::Kind::Terrain ? "grass"
                                                                       : "concrete";
  e.material = r.String("material", defaultMaterial);
  if (!park.FindMaterial(e.material)) r.Fail("unknown material \"" + e.material + "\"");
  // Terrain already has its fixed name, which this must not overwrite.
  if (e.kind != ParkElement::Kind::Terrain) e.name = r.String("name", "");
  return e;
}

// The names trick recognition gives, gathered from its own tables.
const std::set<std::string>& TrickNames() {
  // Built on the first call and kept for the rest of the run, so later goals only pay for a
  // lookup.
  static const std::set<std::string> names = [] {
    // Tries 2 x 3 x 3 x 3 = 54 stick inputs and keeps the distinct names; a null name is skipped.
    // A trick that none of these samples reaches would be refused in a goal, so when ChooseTrick's
    // thresholds change, check that the samples still hit each trick.
    std::set<std::string> out;
    for (bool nollie : {false, true})
      for (float a : {0.0f, -0.5f, -0.95f})
        for (float b : {0.0f, 0.5f, 0.95f})
          for (float f : {-0.5f, 0.0f, 0.5f})
            if (const char* name = SkController::ChooseTrick(nollie, a, b, f).name) out.insert(name);
    return out;
  }();
  return names;
}

// Reads a required box nested in a gap or goal. The parent's name is carried along, so an error
// reads like: goal 2 ("x"): "from": "size" is missing.
ParkVolume ReadVolume(const ObjectReader& parent, const char* key) {
  ObjectReader r(parent.Get(key), parent.where() + ": \"" + key + "\"");
  r.AllowOnly({"position", "size"});
  return {r.Vector("position", -kMaxCoordinate, kMaxCoordinate), r.Vector("size", 0.1f, kMaxSize)};
}

void ReadGaps(const ObjectReader& top, ParkFile& park) {
  const json& list = top.Get("gaps");
  if (!list.is_array()) top.Fail("\"gaps\" must be a list");
  for (size_t i = 0; i < list.size(); ++i) {
    // The label is put together from the raw JSON because the reader needs it when it is made; the
    // type tests keep a missing or odd name from throwing here.
    std::string where = "gap " + std::to_string(i);
    if (list[i].is_object() && list[i].contains("name") && list[i].at("name").is_string())
      where += " (\"" + list[i].at("name").get<std::string>() + "\")";
    ObjectReader r(list[i], where);
    r.AllowOnly({"name", "points", "from", "to"});
    ParkGap gap;
    gap.name = r.String("name", "");
    if (gap.name.empty()) r.Fail("\"name\" is missing: a gap is shown by its name");
    // Gaps are stored one at a time after their checks, so this finds any earlier one. Names must
    // be unique because goals refer to gaps by name and FindGap returns the first match.
    if (park.FindGap(gap.name)) r.Fail("a second gap named \"" + gap.name + "\"");
    gap.points = r.Integer("points", 1, 10000, -1);
    if (gap.points < 0) r.Fail("\"points\" is missing");
    gap.from = ReadVolume(r, "from");
    gap.to = ReadVolume(r, "to");
    if (gap.from.Overlaps(gap.to)) r.Fail("\"from\" and \"to\" overlap: a hop on the spot would clear the gap");
    park.gaps.push_back(std::move(gap));
  }
}

// Needs exactly one place per letter and keeps the file's order. Errors count from 0, so "letter
// 4" is the last one.
void ReadLetters(const ObjectReader& top, ParkFile& park) {
  const json& list = top.Get("letters");
  if (!list.is_array() || list.size() != ParkFile::kLetterCount)
    top.Fail("\"letters\" must be a list of 5 places [x, y, z], one for each letter of S K A T E");
  for (size_t i = 0; i < list.size(); ++i)
    park.letters.push_back(top.CheckVector(list[i], "letter " + std::to_string(i), -kMaxCoordinate, kMaxCoordinate));
}

// Rails, ledges, hubbas and coped lips are what a grind goal can name.
bool IsGrindable(const ParkElement& e) {
  switch (e.kind) {
    case ParkElement::Kind::Rail:
    case ParkElement::Kind::Ledge:
    case ParkElement::Kind::Hubba: return true;
    // These count only with coping, so by their defaults a bowl can be named in a goal and a
    // quarterpipe cannot.
    case ParkElement::Kind::QuarterPipe:
    case ParkElement::Kind::Bowl: return e.coping;
    default: return false;
  }
}

// Call it after the elements, gaps and letters are stored, because goals are checked against them.
// Fields common to all goals are read first, then "kind" picks the branch, and only there are
// unknown keys refused, since each kind allows different ones.
void ReadGoals(const ObjectReader& top, ParkFile& park) {
  const json& list = top.Get("goals");
  if (!list.is_array()) top.Fail("\"goals\" must be a list");
  if (list.size() > size_t(ParkFile::kMaxGoals))
    top.Fail("\"goals\" holds " + std::to_string(list.size()) + " goals; a park has at most 10");
  std::set<std::string> ids;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string where = "goal " + std::to_string(i);
    if (list[i].is_object() && list[i].contains("id") && list[i].at("id").is_string())
      where += " (\"" + list[i].at("id").get<std::string>() + "\")";
    ObjectReader r(list[i], where);
    ParkGoal goal;
    goal.id = r.String("id", "");
    if (goal.id.empty()) r.Fail("\"id\" is missing: the player's progress is kept under it");
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for bytes of non-ASCII text.
    for (char c : goal.id)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
        r.Fail("\"id\" may hold only letters, digits, \"-\" and \"_\", got \"" + goal.id + "\"");
    // insert reports false when the id is already in the set, so one call both tests and records
    // it.
    if (!ids.insert(goal.id).second) r.Fail("a second goal with the id \"" + goal.id + "\"");
    goal.text = r.String("text", "");
    if (goal.text.empty()) r.Fail("\"text\" is missing: the goals page shows it");
    if (goal.text.size() > 60) r.Fail("\"text\" is longer than 60 characters");
    const std::string kind = r.String("kind", "");
    if (kind == "score") {
      r.AllowOnly({"id", "text", "kind", "points"});
      goal.kind = ParkGoal::Kind::Score;
      goal.points = r.Integer("points", 1, 1000000, -1);
      if (goal.points < 0) r.Fail("\"points\" is missing");
    } else if (kind == "gap") {
      r.AllowOnly({"id", "text", "kind", "gap", "trick"});
      goal.kind = ParkGoal::Kind::Gap;
      goal.gap = r.String("gap", "");
      // Also catches a missing "gap": it is read as an empty text, and ReadGaps lets no gap have
      // an empty name.
      if (!park.FindGap(goal.gap)) r.Fail("\"gap\" must name a gap of the park's \"gaps\", got \"" + goal.gap + "\"");
      goal.trick = r.String("trick", "");
      // The trick is optional; an empty one skips the lookup.
      if (!goal.trick.empty() && !TrickNames().count(goal.trick))
        r.Fail("\"trick\" must name a trick such as \"Ollie\" or \"Kickflip\", got \"" + goal.trick + "\"");
    } else if (kind == "grind") {
      r.AllowOnly({"id", "text", "kind", "rail", "length"});
      goal.kind = ParkGoal::Kind::Grind;
      goal.rail = r.String("rail", "");
      // ReadPark has given unnamed elements their default names by now, so a goal can also name
      // "rail 3". If several elements share a name, the first one decides whether the goal is
      // valid.
      const ParkElement* rail = park.FindElement(goal.rail);
      if (!rail || !IsGrindable(*rail))
        r.Fail("\"rail\" must name a rail, ledge, hubba or coped lip of the park, got \"" + goal.rail + "\"");
      goal.length = r.Number("length", 0.5f, 1000);
    } else if (kind == "manual") {
      r.AllowOnly({"id", "text", "kind", "from", "to"});
      goal.kind = ParkGoal::Kind::Manual;
      goal.from = ReadVolume(r, "from");
      goal.to = ReadVolume(r, "to");
      if (goal.from.Overlaps(goal.to)) r.Fail("\"from\" and \"to\" overlap");
    } else if (kind == "combo") {
      r.AllowOnly({"id", "text", "kind", "count"});
      goal.kind = ParkGoal::Kind::Combo;
      goal.count = r.Integer("count", 2, 100, -1);
      if (goal.count < 0) r.Fail("\"count\" is missing");
    } else if (kind == "letters") {
      r.AllowOnly({"id", "text", "kind"});
      goal.kind = ParkGoal::Kind::Letters;
      // ReadLetters accepts only the full set, so an empty list here means that the park has no
      // "letters" at all.
      if (park.letters.empty()) r.Fail("a letters goal needs the park's \"letters\"");
    } else {
      r.Fail("\"kind\" must be score, gap, grind, manual, combo or letters, got \"" + kind + "\"");
    }
    park.goals.push_back(std::move(goal));
  }
}

// 64 hexadecimal digits (either case) as the 32 bytes of a SHA-256 sum.
std::optional<std::array<uint8_t, 32>> ParseSha256(const std::string& hex) {
  // The exact length also keeps i / 2 below within 0 to 31.
  if (hex.size() != 64) return std::nullopt;
  // Starts at zero because the first digit of each pair is or-ed onto what is already there.
  std::array<uint8_t, 32> sum{};
  for (size_t i = 0; i < hex.size(); ++i) {
    const char c = hex[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    // Two digits make a byte, high half first: for "a7" the byte becomes 10, then 10 * 16 + 7 =
    // 167.
    sum[i / 2] = uint8_t(sum[i / 2] << 4 | digit);
  }
  return sum;
}

// The key is optional, and this tests for it itself, so ReadPark can call it without a check. The
// sums keep the file's order.
void ReadEarlierVersions(const ObjectReader& top, ParkFile& park) {
  if (!top.Has("earlierVersions")) return;
  const json& list = top.Get("earlierVersions");
  if (!list.is_array()) top.Fail("\"earlierVersions\" must be a list of SHA-256 sums, got " + Describe(list));
  for (size_t i = 0; i < list.size(); ++i) {
    // Stays empty both for an entry that isn't a text and for a text that isn't a valid sum, so
    // one message covers both.
    std::optional<std::array<uint8_t, 32>> sum;
    if (list[i].is_string()) sum = ParseSha256(list[i].get<std::string>());
    if (!sum)
      top.Fail("\"earlierVersions\" entry " + std::to_string(i) +
               " must be a SHA-256 sum of 64 hexadecimal digits, got " + Describe(list[i]));
    park.earlierVersions.push_back(*sum);
  }
}

// Expects a fresh ParkFile with its path set: the values already in it serve as fallbacks for
// whatever the file leaves out, and the park's default name comes from the path.
void ReadPark(const json& root, ParkFile& park) {
  ObjectReader top(root, "");
  top.AllowOnly({"name", "sky", "sun", "camera", "ambience", "materials", "elements", "gaps", "letters", "goals",
                 "earlierVersions"});
  park.name = top.String("name", engine::files::FileNameWithoutExtension(park.path));
  // When the key is absent, the park's default goes through its name and back, so both cases share
  // the check below.
  const std::string ambience = top.String("ambience", AmbienceName(park.ambience));
  if (!ParseAmbience(ambience, park.ambience))
    top.Fail("\"ambience\" must be \"birds\", \"wind\", \"city\" or \"none\", got \"" + ambience + "\"");
  ReadEarlierVersions(top, park);

  if (top.Has("sky")) {
    ObjectReader sky(top.Get("sky"), "sky");
    sky.AllowOnly({"top", "horizon", "fog", "fogStart", "fogEnd", "skyline"});
    // A "sky" object without "skyline" means hills; with no "sky" object at all, the park's
    // initial skyline stays.
    const std::string skyline = sky.String("skyline", "hills");
    if (skyline == "hills") {
      park.skyline = engine::Environment::Skyline::Hills;
    } else if (skyline == "city") {
      park.skyline = engine::Environment::Skyline::City;
    } else if (skyline == "none") {
      park.skyline = engine::Environment::Skyline::None;
    } else {
      sky.Fail("\"skyline\" must be \"hills\", \"city\" or \"none\", got \"" + skyline + "\"");
    }
    park.skyTop = sky.Colour("top", park.skyTop);
    park.skyHorizon = sky.Colour("horizon", park.skyHorizon);
    park.fogColor = sky.Colour("fog", park.fogColor);
    park.fogStart = sky.Number("fogStart", 0, 100000, park.fogStart);
    park.fogEnd = sky.Number("fogEnd", 0, 100000, park.fogEnd);
    // Tested after the fallbacks are filled in, so a file that gives only "fogStart" must still
    // keep it below the default end.
    if (park.fogEnd <= park.fogStart) sky.Fail("\"fogEnd\" must be greater than \"fogStart\"");
  }
  if (top.Has("sun")) {
    ObjectReader sun(top.Get("sun"), "sun");
    sun.AllowOnly({"pitch", "yaw", "intensity", "ambient", "color"});
    park.sunPitch = sun.Number("pitch", 0, 90, park.sunPitch);
    park.sunYaw = sun.Number("yaw", -360, 360, park.sunYaw);
    park.sunIntensity = sun.Number("intensity", 0, 10, park.sunIntensity);
    park.sunAmbient = sun.Number("ambient", 0, 1, park.sunAmbient);
    park.sunColor = sun.Colour("color", park.sunColor);
  }
  if (top.Has("camera")) {
    ObjectReader cam(top.Get("camera"), "camera");
    cam.AllowOnly({"fieldOfView", "preview"});
    park.fieldOfView = cam.Number("fieldOfView", 20, 120, park.fieldOfView);
    if (cam.Has("preview")) {
      ObjectReader preview(cam.Get("preview"), "camera.preview");
      preview.AllowOnly({"position", "target"});
      park.hasPreview = true;
      park.previewPosition = preview.Vector("position", -kMaxCoordinate, kMaxCoordinate);
      park.previewTarget = preview.Vector("target", -kMaxCoordinate, kMaxCoordinate);
      // Two points that nearly coincide would give the preview camera no clear direction to look
      // in.
      if (Vec3::Distance(park.previewPosition, park.previewTarget) < 0.1f)
        preview.Fail("\"target\" must lie at least 0.1 from \"position\"");
    }
  }

  // The built-ins go in first so that the park's own materials can replace them by name, and so
  // that elements can use them without declaring anything.
  park.materials = BuiltInMaterials();
  if (top.Has("materials")) {
    ObjectReader mats(top.Get("materials"), "materials");
    // The JSON library keeps an object's members sorted by key, so new materials are added in that
    // order and not in the order of the file.
    for (auto it = top.Get("materials").begin(); it != top.Get("materials").end(); ++it) {
      ObjectReader m(it.value(), "material \"" + it.key() + "\"");
      m.AllowOnly({"color", "smoothness", "friction", "surface", "texture"});
      ParkMaterial mat{it.key(), m.Colour("color", Color::White()), m.Number("smoothness", 0, 1, 0.2f),
                       m.Number("friction", 0, 2, 0.04f), DefaultSurfaceOf(it.key())};
      const std::string surface = m.String("surface", "");
      if (!surface.empty() && !ParseSurface(surface, mat.surface))
        m.Fail("\"surface\" must be \"concrete\", \"wood\" or \"metal\", got \"" + surface + "\"");
      // Without "texture": a built-in material's own look when it replaces one, else the look of
      // what the wheels roll on.
      mat.look = mat.surface == Surface::Wood    ? SurfaceLook::Wood
                 : mat.surface == Surface::Metal ? SurfaceLook::PaintedMetal
                                                 : SurfaceLook::BrushedConcrete;
      // Recolouring "asphalt" alone keeps its asphalt look, but giving it the surface "metal" as
      // well leaves it with the painted metal look chosen above.
      for (const ParkMaterial& builtIn : park.materials)
        if (builtIn.name == mat.name && surface.empty()) mat.look = builtIn.look;
      const std::string texture = m.String("texture", "");
      if (!texture.empty()) {
        std::optional<SurfaceLook> look = ParseSurfaceLook(texture);
        if (!look) m.Fail("\"texture\" must be one of " + SurfaceLookNames() + ", got \"" + texture + "\"");
        mat.look = *look;
      }
      // True when the file states a surface or the material's name already led to one other than
      // concrete.
      mat.surfaceNamed = !surface.empty() || mat.surface != Surface::Concrete;
      if (!m.Has("color")) m.Fail("\"color\" is missing");
      // A replacement takes the built-in's place in the list, so each name occurs once and
      // FindMaterial cannot return the old entry.
      bool replaced = false;
      for (auto& existing : park.materials)
        if (existing.name == mat.name) existing = mat, replaced = true;
      if (!replaced) park.materials.push_back(mat);
    }
  }

  const json& elements = top.Get("elements");
  if (!elements.is_array()) top.Fail("\"elements\" must be a list");
  int spawns = 0, terrains = 0;
  for (size_t i = 0; i < elements.size(); ++i) {
    std::string where = "element " + std::to_string(i);
    const json& el = elements[i];
    // Thrown directly because no reader exists yet: its label needs the kind, which must be
    // checked first.
    if (!el.is_object()) throw ParkError(where + ": must be an object, got " + Describe(el));
    if (!el.contains("kind") || !el.at("kind").is_string())
      throw ParkError(where + ": \"kind\" is missing or not a text");
    std::string kind = el.at("kind").get<std::string>();
    if (el.contains("name") && el.at("name").is_string())
      where += " (" + kind + " \"" + el.at("name").get<std::string>() + "\")";
    else
      where += " (" + kind + ")";
    ObjectReader r(el, where);
    // The spawn point goes into the park's own fields and never into park.elements.
    if (kind == "spawn") {
      r.AllowOnly({"kind", "position", "yaw"});
      park.spawnPosition = r.Vector("position", -kMaxCoordinate, kMaxCoordinate);
      park.spawnYaw = r.Number("yaw", -3600, 3600, 0);
      if (++spawns > 1) r.Fail("a park has exactly one spawn point, this is a second one");
      continue;
    }
    ParkElement e = ReadElement(r, kind, park);
    // The counter goes up only for terrain, because the right side of && is skipped for other
    // kinds.
    if (e.kind == ParkElement::Kind::Terrain && ++terrains > 1) r.Fail("a park has at most one terrain");
    // The number is the position in the file's list, spawn included: with the spawn at 0, an
    // unnamed box right after it becomes "box 1".
    if (e.name.empty()) e.name = std::string(KindName(e.kind)) + " " + std::to_string(i);
    park.elements.push_back(std::move(e));
  }
  if (spawns == 0) throw ParkError("no spawn point: add an element {\"kind\": \"spawn\", \"position\": [x, y, z]}");
  // Goals name gaps, rails and letters, so they are read last.
  if (top.Has("gaps")) ReadGaps(top, park);
  if (top.Has("letters")) ReadLetters(top, park);
  if (top.Has("goals")) ReadGoals(top, park);
}

}  // namespace

// Matches the exact name, case included, and returns null if there is none. The pointer refers
// into the materials vector, so it doesn't survive changes to that list.
const ParkMaterial* ParkFile::FindMaterial(const std::string& materialName) const {
  for (const auto& m : materials)
    if (m.name == materialName) return &m;
  return nullptr;
}

const ParkGap* ParkFile::FindGap(const std::string& gapName) const {
  for (const auto& g : gaps)
    if (g.name == gapName) return &g;
  return nullptr;
}

// The position is the centre in x and z but the bottom in y: with y = 1 and a height of 2, the
// volume reaches from 1 to 3. Points on the faces count as inside.
bool ParkVolume::Contains(Vec3 p) const {
  return std::abs(p.x - position.x) <= size.x * 0.5f && std::abs(p.z - position.z) <= size.z * 0.5f &&
         p.y >= position.y && p.y <= position.y + size.y;
}

// Strict comparisons let volumes touch: two boxes 2 wide with centres 2 apart don't overlap, since
// 2 < 2 is false.
bool ParkVolume::Overlaps(const ParkVolume& o) const {
  return std::abs(position.x - o.position.x) < (size.x + o.size.x) * 0.5f &&
         std::abs(position.z - o.position.z) < (size.z + o.size.z) * 0.5f && position.y < o.position.y + o.size.y &&
         o.position.y < position.y + size.y;
}

// Names given in the file may repeat; the first match in file order wins.
const ParkElement* ParkFile::FindElement(const std::string& elementName) const {
  for (const auto& e : elements)
    if (e.name == elementName) return &e;
  return nullptr;
}

// Returns false with error set when the park can't be used. If the path is a folder or can't be
// read, out is left as it was; once Parse runs, its old content is gone.
bool ParkFile::Load(const std::string& filePath, ParkFile& out, std::string& error) {
  if (engine::files::DirectoryExists(filePath)) {
    error = filePath + ": is a folder, not a park file";
    return false;
  }
  std::optional<std::string> text = engine::files::ReadAllText(filePath);
  if (!text) {
    error = filePath + ": cannot be read";
    return false;
  }
  return Parse(*text, filePath, out, error);
}

// The filePath argument must not be a reference to out.path, because the reset on the first line
// would empty it before it is copied. The error text is written only on failure.
bool ParkFile::Parse(const std::string& text, const std::string& filePath, ParkFile& out, std::string& error) {
  out = ParkFile{};
  out.path = filePath;
  json root;
  try {
    // ReadPark works on references into root, so root is declared outside the try block and lives
    // until the function returns.
    root = json::parse(text);
  } catch (const json::exception& e) {  // also a number beyond the double range (out_of_range)
    std::string what = e.what();
    // nlohmann's text starts with "[json.exception.parse_error.101] "; the rest says where.
    auto pos = what.find("] ");
    error = filePath + ": not valid JSON: " + (pos == std::string::npos ? what : what.substr(pos + 2));
    return false;
  }
  try {
    ReadPark(root, out);
  } catch (const ParkError& e) {
    error = filePath + ": " + e.what();
    // A fallback for type or access errors raised by the JSON library itself; these carry the
    // file's path but no object name.
    return false;
  } catch (const json::exception& e) {
    error = filePath + ": " + e.what();
    return false;
  }
  return true;
}
