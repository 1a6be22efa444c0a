#pragma once
// The player's progress beside the profile, in its own sealed data file "/progress.data"
// (header "#Progress#", the same format and sealing as "/player.data"): the park goals met, the
// personal bests per park, the first-run hints done and the tricks landed so far.
//
// Keys (matched lower-cased, like every data file):
//   Goal.<park>.<goal id>:True      a goal met (the park is its file's name without ".json")
//   BestCombo.<park>:<int>          the best combo banked there
//   BestPoints.<park>:<int>         the best arcade run's points there
//   Hint.<name>:True                a first-run hint done (push, ollie, kickflip, turn, grind)
//   TricksLanded:<int>              tricks landed, up to the count that puts the stick labels away
//   UnpaidReward:<int>              goal money earned while no profile was there to take it
// Lines of keys this build does not know are kept and written back unchanged.
//
// It is no process-wide store: each park and the menu read the file when they start and write
// it at every change (atomically, into the data folder the browser build keeps in IndexedDB).
#include <map>
#include <string>

class PlayerProgress {
 public:
  static constexpr const char* kFileName = "/progress.data";
  static constexpr const char* kHeader = "#Progress#";

  PlayerProgress() = default;
  explicit PlayerProgress(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}

  // Reads the file. A missing file is a fresh start. An unreadable one is kept aside as
  // "progress.data.unreadable" and progress starts afresh (the lines before a bad line stay);
  // false then.
  bool Load();
  // Writes every value; false (with a log line) when the file could not be replaced.
  bool Save() const;
  std::string Path() const { return dataFolder_ + kFileName; }

  // The key a park is kept under: its file's name without the folder and ".json".
  static std::string ParkKey(const std::string& parkPath);

  bool GoalMet(const std::string& park, const std::string& goalId) const;
  void SetGoalMet(const std::string& park, const std::string& goalId);
  int BestCombo(const std::string& park) const { return Int("BestCombo." + park); }
  int BestPoints(const std::string& park) const { return Int("BestPoints." + park); }
  // Raise a best; true when `value` beat it.
  bool RaiseBestCombo(const std::string& park, int value) { return Raise("BestCombo." + park, value); }
  bool RaiseBestPoints(const std::string& park, int value) { return Raise("BestPoints." + park, value); }
  bool HintDone(const std::string& hint) const { return Bool("Hint." + hint); }
  void SetHintDone(const std::string& hint) { Set("Hint." + hint, "True"); }
  int TricksLanded() const { return Int("TricksLanded"); }
  void SetTricksLanded(int n) { Set("TricksLanded", std::to_string(n)); }
  int UnpaidReward() const { return Int("UnpaidReward"); }
  void SetUnpaidReward(int money) { Set("UnpaidReward", std::to_string(money)); }

 private:
  struct Line {
    std::string key;  // as written
    std::string value;
  };
  bool Bool(const std::string& key) const;
  int Int(const std::string& key) const;
  void Set(const std::string& key, const std::string& value);
  bool Raise(const std::string& key, int value);

  std::string dataFolder_;
  std::map<std::string, Line> lines_;  // by lower-cased key, written in that order
};
