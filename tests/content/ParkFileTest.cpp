// Park files: the loader refuses what it cannot use with a message naming the file and the
// problem, and park 1 builds into a scene with its spawn point and its grind paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include "content/GameScenes.h"
#include "content/ParkFile.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "grind/Spline.h"
#include "menus/Arcade.h"
#include "replay/Replay.h"
#include "skater/SkController.h"
#include "skater/Skateboard.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The path leads into the source tree, so the tests read the park that ships and not a copy. The
// build has to define PLANKRUNNER_SOURCE_DIR as a string.
const std::string kPark1 = std::string(PLANKRUNNER_SOURCE_DIR) + "/data/parks/01-plaza.json";

// Gives each test an empty folder of its own. Tests put files there with Write and hand the
// returned path to the loader, whose messages are then compared with that same path.
class ParkFolder : public testing::Test {
 protected:
  // The folder's name joins the process id and the running test's name, so two tests, or two runs
  // of the program at the same time, do not write over each other's files.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("plankrunner_parks_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that crashed may have left a folder of this name behind, since process ids come round
    // again. Old files would be picked up by the tests that register a whole folder. Removing a
    // folder that is not there is no error.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // GoogleTest calls this even when an ASSERT has ended the test early, so the folder goes either
  // way.
  void TearDown() override { fs::remove_all(dir_); }
  // Puts `text` into the folder as it is, replacing a file of the same name, and returns the full
  // path. The loops below rely on the replacing: they write each case to the same bad.json.
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = (dir_ / name).string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file. The loader can therefore read the whole text as soon as the path is returned.
    std::ofstream(path) << text;
    return path;
  }
  fs::path dir_;
};

// The smallest acceptable park, with `element` added to its list.
std::string ParkWith(const std::string& element) {
  // The ground is element 0 and the spawn point element 1, so an added element is number 2, the
  // number the expected messages give. An empty `element` adds no comma either, which keeps the
  // JSON valid. The text may hold several elements with commas between them, as the case with two
  // terrains does.
  return R"({"elements": [{"kind": "ground", "size": [20, 20]}, {"kind": "spawn", "position": [0, 0, 0]})" +
         (element.empty() ? "" : ", " + element) + "]}";
}

// One row of a table of refusals: the whole text of a file and what its message must say. `what`
// is used just to name the row when a check fails.
struct BadPark {
  const char* what;
  std::string text;
  std::vector<std::string> expected;  // parts of the message besides the file's path
};

// Each row is meant to break one rule in a file that is otherwise acceptable, so that the refusal
// comes from that rule. ParkWith("") itself loads, as the scene registration test shows. A new
// rule in the loader can refuse these files earlier and with another message, and then the rows
// need adjusting.
TEST_F(ParkFolder, RefusesFilesItCannotUseAndNamesFileAndProblem) {
  // Rows about elements go through ParkWith. Rows about top-level members such as "materials" or
  // "sky" spell out the file, because ParkWith can only add to the list of elements. The limits on
  // height are broken clearly: 2 over a radius of 1 for the quarter pipe, 1.5 over 1 for the bowl.
  // A height equal to the radius is accepted for a quarter pipe, and ParkKindsTest.cpp builds one.
  const BadPark cases[] = {
      {"not JSON", "{\"elements\": [", {"not valid JSON"}},
      {"empty file", "", {"not valid JSON"}},
      {"number beyond any range", "{\"name\": 1E99999}", {"not valid JSON", "overflow"}},
      {"top level not an object", "[1, 2]", {"must be an object"}},
      {"no elements", "{\"name\": \"x\"}", {"\"elements\" is missing"}},
      {"no spawn point", R"({"elements": [{"kind": "ground", "size": [20, 20]}]})", {"no spawn point"}},
      {"two spawn points", ParkWith(R"({"kind": "spawn", "position": [1, 0, 1]})"), {"element 2", "second"}},
      {"unknown kind",
       ParkWith(R"({"kind": "slide", "position": [0, 0, 0]})"),
       {"element 2 (slide)", "unknown element kind \"slide\""}},
      {"kind missing", ParkWith(R"({"position": [0, 0, 0]})"), {"element 2", "\"kind\""}},
      {"negative size",
       ParkWith(R"({"kind": "box", "name": "Crate", "position": [0, 0, 0], "size": [1, -2, 1]})"),
       {"box \"Crate\"", "\"size\" must be between"}},
      {"text for a number",
       ParkWith(R"({"kind": "box", "position": [0, "up", 0], "size": [1, 1, 1]})"),
       {"\"position\" must be a number", "\"up\""}},
      {"huge number",
       ParkWith(R"({"kind": "box", "position": [1e30, 0, 0], "size": [1, 1, 1]})"),
       {"\"position\" must be between"}},
      {"short vector", ParkWith(R"({"kind": "box", "position": [0, 0], "size": [1, 1, 1]})"), {"list of 3 numbers"}},
      {"steps not whole",
       ParkWith(R"({"kind": "stairs", "position": [0, 0, 0], "width": 2, "steps": 2.5,
                                       "stepHeight": 0.15, "stepDepth": 0.3})"),
       {"\"steps\" must be a whole number"}},
      {"rail on a wrong layer",
       ParkWith(R"({"kind": "rail", "layer": 7, "points": [[0, 0.4, 0], [0, 0.4, 3]]})"),
       {"\"layer\" must be 9", "got 7"}},
      {"rail of one point", ParkWith(R"({"kind": "rail", "points": [[0, 0.4, 0]]})"), {"at least 2 points"}},
      {"rail with a repeated point",
       ParkWith(R"({"kind": "rail", "points": [[0, 0.4, 0], [0, 0.4, 0], [0, 0.4, 2]]})"),
       {"points 0 and 1"}},
      {"floors not matching points",
       ParkWith(R"({"kind": "rail", "points": [[0, 0.4, 0], [0, 0.4, 2]], "floors": [0]})"),
       {"\"floors\""}},
      {"quarter pipe taller than its radius",
       ParkWith(R"({"kind": "quarterpipe", "position": [0, 0, 0], "width": 4, "radius": 1, "height": 2})"),
       {"\"height\" must not exceed"}},
      {"misspelt key",
       ParkWith(R"({"kind": "box", "postion": [0, 0, 0], "size": [1, 1, 1]})"),
       {"unknown key \"postion\""}},
      {"unknown material",
       ParkWith(R"({"kind": "box", "position": [0, 0, 0], "size": [1, 1, 1], "material": "cheese"})"),
       {"unknown material \"cheese\""}},
      {"unknown surface",
       R"({"materials": {"ice": {"color": [1, 1, 1], "surface": "ice"}}, "elements": [{"kind": "spawn", "position": [0, 0, 0]}]})",
       {"material \"ice\"", "\"surface\" must be \"concrete\", \"wood\" or \"metal\"", "\"ice\""}},
      {"unknown texture",
       R"({"materials": {"ice": {"color": [1, 1, 1], "texture": "marble"}}, "elements": [{"kind": "spawn", "position": [0, 0, 0]}]})",
       {"material \"ice\"", "\"texture\" must be one of", "\"brushed-concrete\"", "\"marble\""}},
      {"unknown skyline",
       R"({"sky": {"skyline": "sea"}, "elements": [{"kind": "spawn", "position": [0, 0, 0]}]})",
       {"sky", "\"skyline\" must be \"hills\", \"city\" or \"none\"", "\"sea\""}},
      {"unknown ambience",
       R"({"ambience": "jungle", "elements": [{"kind": "spawn", "position": [0, 0, 0]}]})",
       {"\"ambience\" must be \"birds\", \"wind\", \"city\" or \"none\"", "\"jungle\""}},
      {"earlier versions not a list",
       R"({"earlierVersions": "9a81", "elements": [{"kind": "spawn", "position": [0, 0, 0]}]})",
       {"\"earlierVersions\" must be a list of SHA-256 sums", "\"9a81\""}},
      {"earlier version cut short",
       R"({"earlierVersions": ["9a816072d27459e6"], "elements": [{"kind": "spawn", "position": [0, 0, 0]}]})",
       {"\"earlierVersions\" entry 0 must be a SHA-256 sum of 64 hexadecimal digits", "\"9a816072d27459e6\""}},
      {"earlier version not hexadecimal",
       R"({"earlierVersions": ["9a816072d27459e6a0b53c44f2b4a3a9606acdfab203b23ae903d78d7f710671",
                               "zz816072d27459e6a0b53c44f2b4a3a9606acdfab203b23ae903d78d7f710671"],
           "elements": [{"kind": "spawn", "position": [0, 0, 0]}]})",
       {"\"earlierVersions\" entry 1 must be"}},
      {"earlier version a number",
       R"({"earlierVersions": [7], "elements": [{"kind": "spawn", "position": [0, 0, 0]}]})",
       {"\"earlierVersions\" entry 0 must be", "got 7"}},
      {"colour out of range",
       R"({"sky": {"top": [2, 0, 0]}, "elements": [{"kind": "spawn", "position": [0, 0, 0]}]})",
       {"sky", "\"top\" must be between 0 and 1"}},
      {"bowl taller than its radius",
       ParkWith(R"({"kind": "bowl", "position": [0, 0, 0], "size": [4, 4], "radius": 1, "height": 1.5})"),
       {"bowl", "\"height\" must not exceed"}},
      {"bowl open on no known side",
       ParkWith(R"({"kind": "bowl", "position": [0, 0, 0], "size": [4, 4], "radius": 2, "height": 1, "open": "up"})"),
       {"\"open\" must name sides", "\"up\""}},
      {"pyramid with no sloped side",
       ParkWith(R"({"kind": "pyramid", "position": [0, 0, 0], "size": [2, 1, 2], "sides": []})"),
       {"use a box"}},
      {"hubba that does not rise",
       ParkWith(R"({"kind": "hubba", "position": [0, 0, 0], "size": [0.5, 0.4, 3], "rise": 0})"),
       {"\"rise\" must be between"}},
      {"fence too small to stand in",
       ParkWith(R"({"kind": "fence", "size": [0.5, 10]})"),
       {"\"size\" must be between"}},
      {"coping that is neither on nor off",
       ParkWith(R"({"kind": "quarterpipe", "position": [0, 0, 0], "width": 4, "radius": 2, "height": 1, "coping": 1})"),
       {"\"coping\" must be true or false"}},
      {"two terrains",
       ParkWith(R"({"kind": "terrain", "size": [50, 50]}, {"kind": "terrain", "size": [50, 50]})"),
       {"at most one terrain"}},
  };
  // The checks in this loop are EXPECTs, so a row that fails does not keep the later rows from
  // running.
  for (const BadPark& c : cases) {
    // Adds the row's name to failures reported in this turn of the loop. Without it they would all
    // point at the same few lines.
    SCOPED_TRACE(c.what);
    std::string path = Write("bad.json", c.text);
    // The park and the message are new for each row, so text left from an earlier refusal cannot
    // satisfy the checks of this one.
    ParkFile park;
    std::string error;
    EXPECT_FALSE(ParkFile::Load(path, park, error));
    // Searching backwards from position 0 can match only at the very start. The result is 0 when
    // the message begins with the path and a colon, and npos otherwise, even if the path turns up
    // further on.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    // The parts are looked up one by one, so their order and the words between them may change
    // without breaking the test.
    for (const std::string& part : c.expected) EXPECT_NE(error.find(part), std::string::npos) << error;
  }
}

// The smallest park with a rail, a gap and `extra` top-level members.
std::string ParkWithGoals(const std::string& extra) {
  // Gives the goals something to refer to: a rail "Bar" 4 long, a box "Crate" that is no rail, and
  // a gap "Big Gap" whose volumes cover z -1..1 and 5..7. There are no letters unless `extra`
  // brings them. `extra` is raw JSON, one or more members with commas between them.
  return R"({"elements": [{"kind": "ground", "size": [20, 20]}, {"kind": "spawn", "position": [0, 0, 0]},
             {"kind": "rail", "name": "Bar", "points": [[0, 0.4, 0], [0, 0.4, 4]]},
             {"kind": "box", "name": "Crate", "position": [3, 0, 3], "size": [1, 1, 1]}],
   "gaps": [{"name": "Big Gap", "points": 20, "from": {"position": [0, 0, 0], "size": [2, 2, 2]},
             "to": {"position": [0, 0, 6], "size": [2, 2, 2]}}])" +
         (extra.empty() ? "" : ", " + extra) + "}";
}

// Works like the table of bad parks above, for the members that make up a park's goals. The
// messages name a goal or gap by its number and, once that is known, by its id or name.
TEST_F(ParkFolder, RefusesGoalsGapsAndLettersItCannotUse) {
  // A valid set of letters. The row with the misspelt key needs it, because a goal of kind
  // "letters" is refused for another reason when the park has none.
  const std::string fiveLetters = R"("letters": [[0, 1, 1], [0, 1, 2], [0, 1, 3], [0, 1, 4], [0, 1, 5]])";
  // One goal more than the limit of 10. The ids run from g0 to g10 and all differ, so the rule
  // against repeated ids is not what refuses the file.
  std::string elevenGoals = R"("goals": [)";
  for (int i = 0; i < 11; ++i)
    elevenGoals += (i ? ", " : "") + std::string(R"({"id": "g)") + std::to_string(i) +
                   R"(", "text": "Score", "kind": "score", "points": 10})";
  elevenGoals += "]";
  // Rows about gaps spell out the file, because ParkWithGoals already has a "gaps" member. In the
  // overlapping gap, "from" covers z -1..1 and "to" covers z 0..2, so they share z 0..1. The
  // manual's volumes overlap in the same way. The combo of one sits just under the smallest count,
  // 2.
  const BadPark cases[] = {
      {"gap without a name",
       R"({"elements": [{"kind": "spawn", "position": [0, 0, 0]}], "gaps": [{"points": 5,
           "from": {"position": [0, 0, 0], "size": [1, 1, 1]}, "to": {"position": [0, 0, 5], "size": [1, 1, 1]}}]})",
       {"gap 0", "\"name\" is missing"}},
      {"gap volumes overlapping",
       R"({"elements": [{"kind": "spawn", "position": [0, 0, 0]}], "gaps": [{"name": "G", "points": 5,
           "from": {"position": [0, 0, 0], "size": [2, 2, 2]}, "to": {"position": [0, 0, 1], "size": [2, 2, 2]}}]})",
       {"gap 0 (\"G\")", "overlap"}},
      {"gap named twice",
       R"({"elements": [{"kind": "spawn", "position": [0, 0, 0]}], "gaps": [
           {"name": "G", "points": 5, "from": {"position": [0, 0, 0], "size": [1, 1, 1]}, "to": {"position": [0, 0, 5], "size": [1, 1, 1]}},
           {"name": "G", "points": 5, "from": {"position": [0, 0, 0], "size": [1, 1, 1]}, "to": {"position": [0, 0, 5], "size": [1, 1, 1]}}]})",
       {"gap 1", "second gap named \"G\""}},
      {"gap volume without a size",
       R"({"elements": [{"kind": "spawn", "position": [0, 0, 0]}], "gaps": [{"name": "G", "points": 5,
           "from": {"position": [0, 0, 0]}, "to": {"position": [0, 0, 5], "size": [1, 1, 1]}}]})",
       {"gap 0 (\"G\"): \"from\"", "\"size\" is missing"}},
      {"four letters",
       ParkWithGoals(R"("letters": [[0, 1, 1], [0, 1, 2], [0, 1, 3], [0, 1, 4]])"),
       {"\"letters\" must be a list of 5"}},
      {"goal without an id",
       ParkWithGoals(R"("goals": [{"text": "Score", "kind": "score", "points": 10}])"),
       {"goal 0", "\"id\" is missing"}},
      {"goal id with a colon",
       ParkWithGoals(R"("goals": [{"id": "a:b", "text": "Score", "kind": "score", "points": 10}])"),
       {"\"id\" may hold only"}},
      {"two goals with one id",
       ParkWithGoals(R"("goals": [{"id": "a", "text": "S", "kind": "score", "points": 10},
                                  {"id": "a", "text": "S", "kind": "score", "points": 20}])"),
       {"goal 1 (\"a\")", "second goal with the id"}},
      {"goal without text",
       ParkWithGoals(R"("goals": [{"id": "a", "kind": "score", "points": 10}])"),
       {"\"text\" is missing"}},
      {"unknown goal kind",
       ParkWithGoals(R"("goals": [{"id": "a", "text": "Fly", "kind": "fly"}])"),
       {"\"kind\" must be score, gap, grind, manual, combo or letters", "\"fly\""}},
      {"score without points",
       ParkWithGoals(R"("goals": [{"id": "a", "text": "S", "kind": "score"}])"),
       {"\"points\" is missing"}},
      {"gap goal naming no gap",
       ParkWithGoals(R"("goals": [{"id": "a", "text": "G", "kind": "gap", "gap": "Small Gap"}])"),
       {"\"gap\" must name a gap", "\"Small Gap\""}},
      {"gap goal with an unknown trick",
       ParkWithGoals(R"("goals": [{"id": "a", "text": "G", "kind": "gap", "gap": "Big Gap", "trick": "Kickfilp"}])"),
       {"\"trick\" must name a trick", "\"Kickfilp\""}},
      {"grind on a box",
       ParkWithGoals(R"("goals": [{"id": "a", "text": "G", "kind": "grind", "rail": "Crate", "length": 2}])"),
       {"\"rail\" must name a rail", "\"Crate\""}},
      {"grind of no length",
       ParkWithGoals(R"("goals": [{"id": "a", "text": "G", "kind": "grind", "rail": "Bar", "length": 0}])"),
       {"\"length\" must be between"}},
      {"manual volumes overlapping",
       ParkWithGoals(
           R"("goals": [{"id": "a", "text": "M", "kind": "manual", "from": {"position": [0, 0, 0], "size": [2, 1, 2]},
                                   "to": {"position": [0, 0, 1], "size": [2, 1, 2]}}])"),
       {"goal 0 (\"a\")", "overlap"}},
      {"combo of one",
       ParkWithGoals(R"("goals": [{"id": "a", "text": "C", "kind": "combo", "count": 1}])"),
       {"\"count\" must be between 2"}},
      {"letters goal without letters",
       ParkWithGoals(R"("goals": [{"id": "a", "text": "L", "kind": "letters"}])"),
       {"needs the park's \"letters\""}},
      {"misspelt goal key",
       ParkWithGoals(fiveLetters + R"(, "goals": [{"id": "a", "text": "L", "kind": "letters", "pionts": 3}])"),
       {"unknown key \"pionts\""}},
      {"eleven goals", ParkWithGoals(elevenGoals), {"at most 10"}},
  };
  // Holds each row to the same contract as the first table: the load returns false, and the
  // message starts with the file's path and contains each expected part.
  for (const BadPark& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = Write("bad.json", c.text);
    ParkFile park;
    std::string error;
    EXPECT_FALSE(ParkFile::Load(path, park, error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    for (const std::string& part : c.expected) EXPECT_NE(error.find(part), std::string::npos) << error;
  }
}

// Every shipped park has its goals page: 8 to 10 goals, their gaps and five letters.
TEST(ShippedParks, HaveEightToTenGoalsWithTheirGapsAndLetters) {
  // The files are listed by name, so a new park has to be added here to be checked.
  // KeepTheSkaterInsideTheirWalls in ParkKindsTest.cpp expects exactly three files in the folder
  // and fails when one is added.
  for (const char* file : {"01-plaza.json", "02-transition.json", "03-street.json"}) {
    SCOPED_TRACE(file);
    ParkFile park;
    std::string error;
    // A park that does not load ends the whole test, including the files after it, because
    // counting the goals of a failed load would say nothing.
    ASSERT_TRUE(ParkFile::Load(std::string(PLANKRUNNER_SOURCE_DIR) + "/data/parks/" + file, park, error)) << error;
    EXPECT_GE(park.goals.size(), 8u);
    EXPECT_LE(park.goals.size(), 10u);
    EXPECT_EQ(park.letters.size(), 5u);
    // A set, since a park may have several goals of one kind and the question is just whether the
    // kind occurs.
    std::set<ParkGoal::Kind> kinds;
    for (const ParkGoal& g : park.goals) kinds.insert(g.kind);
    // A manual goal is not asked for, so a park without one passes. On failure the kind is printed
    // as its number.
    for (ParkGoal::Kind k : {ParkGoal::Kind::Score, ParkGoal::Kind::Gap, ParkGoal::Kind::Grind, ParkGoal::Kind::Combo,
                             ParkGoal::Kind::Letters})
      EXPECT_TRUE(kinds.count(k)) << int(k);
  }
}

TEST(ParkVolumes, HoldTheirEdgesAndNothingBeyond) {
  // A volume's position is the centre of its base, not of the whole box. Height 1 at y 1 therefore
  // reaches up to 2, while x and z spread half the size to each side.
  const ParkVolume v{{0, 1, 0}, {2, 1, 4}};  // x -1..1, y 1..2, z -2..2
  // A corner of the base, and below it a point on the top face: the bounds themselves count as
  // inside.
  EXPECT_TRUE(v.Contains({1, 1, -2}));
  EXPECT_TRUE(v.Contains({0, 2, 0}));
  // Each of the next three points lies 0.01 outside in one direction: under the base, past the
  // side in x and past the end in z.
  EXPECT_FALSE(v.Contains({0, 0.99f, 0}));
  EXPECT_FALSE(v.Contains({1.01f, 1.5f, 0}));
  EXPECT_FALSE(v.Contains({0, 1.5f, 2.01f}));
  // The other volume covers x 0.5..2.5, so the two share x 0.5..1.
  EXPECT_TRUE(v.Overlaps({{1.5f, 1, 0}, {2, 1, 1}}));
  // The other volume covers x 1..3 and meets this one at x 1. Contains counts the bounds and
  // Overlaps does not, so a point on a shared face is in both volumes although they do not
  // overlap. Gaps may therefore have volumes that touch.
  EXPECT_FALSE(v.Overlaps({{2, 1, 0}, {2, 1, 1}}));  // touching faces do not overlap
  EXPECT_FALSE(v.Overlaps({{0, 2, 0}, {1, 1, 1}}));  // stacked on top
}

TEST_F(ParkFolder, RefusesMissingFilesAndFolders) {
  ParkFile park;
  std::string error;
  std::string missing = (dir_ / "nowhere.json").string();
  EXPECT_FALSE(ParkFile::Load(missing, park, error));
  EXPECT_EQ(error, missing + ": cannot be read");
  // The folder does exist, so a loader that only asked whether the path exists would let it
  // through.
  EXPECT_FALSE(ParkFile::Load(dir_.string(), park, error));
  EXPECT_NE(error.find("folder"), std::string::npos);
}

// The environment variable stays set through all three blocks, and each block has an Engine of its
// own, so scenes registered in one are not there in the next. The variable is cleared at the end
// for the sake of other tests in the same process.
TEST_F(ParkFolder, SceneRegistrationRefusesABadParkOptionAndSkipsBadFolderParks) {
  // Two good parks stand on either side of a broken one, which shows whether the numbers close up.
  // The text file must not become a scene either.
  Write("01-good.json", ParkWith(""));
  Write("02-broken.json", "{oops");
  Write("03-good.json", ParkWith(R"({"kind": "box", "position": [3, 0, 3], "size": [1, 1, 1]})"));
  Write("notes.txt", "not a park");
  ::setenv("PLANKRUNNER_PARKS_DIR", dir_.c_str(), 1);
  {
    Engine engine;
    std::string error;
    // With an empty list the parks come from the folder alone. A broken park there is no reason
    // for registration to fail.
    EXPECT_TRUE(RegisterGameScenes(engine, {}, error)) << error;
    // Scene 0 is there besides the parks, whose numbers start at 1.
    EXPECT_TRUE(engine.HasScene(0));
    // These files give no "name", and their scenes are called after the file without its
    // extension.
    EXPECT_EQ(engine.SceneName(1), "01-good");
    EXPECT_EQ(engine.SceneName(2), "03-good");  // the broken park is left out, the log names it
    EXPECT_FALSE(engine.HasScene(3));
  }
  {
    Engine engine;
    std::string error;
    std::string bad = Write("mine.json", ParkWith(R"({"kind": "ramp", "position": [0, 0, 0]})"));
    // A park passed in the list is one somebody asked for, so its error makes registration fail
    // and is handed back with path and element. The same error in a park from the folder would
    // just leave that park out.
    EXPECT_FALSE(RegisterGameScenes(engine, {bad}, error));
    EXPECT_NE(error.find(bad + ": element 2 (ramp): \"size\" is missing"), std::string::npos) << error;
  }
  {
    Engine engine;
    std::string error;
    // Overwrites the bad mine.json from the block before, this time with a park that loads.
    std::string mine = Write("mine.json", ParkWith(""));
    EXPECT_TRUE(RegisterGameScenes(engine, {mine}, error)) << error;
    EXPECT_EQ(engine.SceneName(1), "mine");  // replaces park 1, the others keep their numbers
    EXPECT_EQ(engine.SceneName(2), "03-good");
  }
  ::unsetenv("PLANKRUNNER_PARKS_DIR");
}

// Returns -1 when there is no such object and also when the object carries no Spline. Comparing
// the result with 9 or 10 thus checks the object, its path and its layer at once.
int LayerOfPath(Scene& scene, const std::string& name) {
  GameObject* o = scene.Find(name);
  return o && o->GetComponent<Spline>() ? o->layer() : -1;
}

TEST(Park1, LoadsWithItsSpawnPointRailsAndSkater) {
  ParkFile park;
  std::string error;
  // The file is read here on its own as well, and the scene is later compared with these values.
  // Moving the spawn point or a rail in the file therefore needs no change in this test.
  ASSERT_TRUE(ParkFile::Load(kPark1, park, error)) << error;
  EXPECT_EQ(park.name, "Plaza");
  for (const char* required :
       {"Flat Bar", "Handrail", "Long Ledge", "Kicker", "Quarter Pipe", "Manual Pad", "Stair Set"})
    EXPECT_NE(park.FindElement(required), nullptr) << required;

  ::setenv("PLANKRUNNER_PARKS_DIR", (std::string(PLANKRUNNER_SOURCE_DIR) + "/data/parks").c_str(), 1);
  Engine engine;
  // A park started on its own reads the settings file: keep it in a folder of this test's own.
  const fs::path data = fs::temp_directory_path() / ("plankrunner_park1_" + std::to_string(::getpid()));
  fs::create_directories(data);
  // Has to come before the scene is loaded, because starting the park is what reads the settings.
  engine.platform().SetDataFolder(data.string());
  // The folder variable is needed just while the scenes are registered. It is cleared right after,
  // before the park is loaded.
  ASSERT_TRUE(RegisterGameScenes(engine, {}, error)) << error;
  ::unsetenv("PLANKRUNNER_PARKS_DIR");
  ASSERT_TRUE(engine.LoadSceneNow(1));
  engine.RunFrame(1 / 60.0f);
  Scene& scene = *engine.activeScene();

  GameObject* spawn = scene.FindWithTag("SpawnPoint");
  ASSERT_NE(spawn, nullptr);
  EXPECT_EQ(spawn->transform().position(), park.spawnPosition);

  EXPECT_EQ(LayerOfPath(scene, "Flat Bar"), 10);
  EXPECT_EQ(LayerOfPath(scene, "Handrail"), 10);
  EXPECT_EQ(LayerOfPath(scene, "Long Ledge"), 9);
  GameObject* handrail = scene.Find("Handrail");
  ASSERT_NE(handrail, nullptr);
  Spline* rail = handrail->GetComponent<Spline>();
  // The loop below indexes both lists with one counter, so different lengths must end the test
  // here.
  ASSERT_EQ(rail->points.size(), park.FindElement("Handrail")->points.size());
  for (size_t i = 0; i < rail->points.size(); ++i) {
    EXPECT_LT(Vec3::Distance(rail->points[i], park.FindElement("Handrail")->points[i]), 1e-4f);
    // The rail's object has a child for each point, in the same order, and the children have to be
    // on the rail's layer too.
    EXPECT_EQ(handrail->child(int(i))->layer(), 10);
  }
  // The rail's sweep must not start inside the rail's own collider, which would hide the skater.
  RaycastHit below = scene.physics().Raycast(rail->points[1] + Vec3{0, 0.5f, 0}, {0, -1, 0}, 1);
  // Without a hit the point compared next would mean nothing. The ray starts 0.5 above the path
  // and reaches 0.5 below it.
  ASSERT_TRUE(below.hit);
  // The path has to run higher above the surface than the sweep's radius. Lowering the path or
  // widening the sweep can break this.
  EXPECT_GT(rail->points[1].y - below.point.y, Spline::kSweepRadius);

  GameObject* player = scene.FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  SkController* skater = player->GetComponent<SkController>();
  ASSERT_NE(skater, nullptr);
  // The skater has been through one frame by now, so he may be up to 5 cm away from the spawn
  // point.
  EXPECT_LT(Vec3::Distance(player->transform().position(), park.spawnPosition), 0.05f);
  EXPECT_TRUE(skater->arcade && skater->replay && skater->Skateboard && skater->FrontTruck && skater->BackTruck);
  EXPECT_TRUE(skater->LeftJoystick && skater->RightJoystick && skater->PushButton && skater->LeftTurn &&
              skater->RightTurn);
  // This passes only when none of the three is empty, since a single empty one makes the whole
  // condition true.
  EXPECT_FALSE(skater->land.empty() || skater->pop.empty() || skater->rolling.empty());
  EXPECT_FALSE(skater->grind_rail.empty() || skater->grind_rail_land.empty() || skater->grind_concrete.empty());
  // Layer 11 is the one ParkKindsTest.cpp masks out of its casts, so that they measure the park
  // and not the skater.
  for (auto& c : skater->Skateboard->colliders) EXPECT_EQ(c.Get()->gameObject()->layer(), 11);
  ASSERT_NE(scene.FindWithTag("MainCamera"), nullptr);
  EXPECT_NE(scene.Find("Terrain"), nullptr);
  // The touch controls are looked up by name, so renaming one in the scene has to be followed
  // here.
  for (const char* control : {"LeftStick", "RightStick", "PushButton", "LeftButton", "RightButton"})
    EXPECT_NE(scene.Find(control), nullptr) << control;
  fs::remove_all(data);
}

}  // namespace
