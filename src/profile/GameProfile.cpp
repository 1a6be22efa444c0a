/*
 * Keeps the player's name, money, level and worn items, stores them in the sealed player file and
 * shows them on menu widgets and materials. Start registers the scene's profile, builds the item
 * list and then applies saved values, because saved items are looked up by name in that list.
 * Changes go through WriteSettings, which records in `unsaved_` whether the file is behind. When
 * the registered profile's scene ends, a copy without widgets takes its place, and the next Start
 * prefers its values to the file if its last save failed. Work common to the wearable slots runs
 * over the member pointers in Slots.
 */
#include "profile/GameProfile.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "profile/DataFile.h"

engine::Ref<GameProfile> GameProfile::instance;
// Owns the registered profile when no scene object does, as after LoadSaved or OnDestroy;
// `instance` then refers to this object.
std::unique_ptr<GameProfile> GameProfile::detached_;

namespace {

// Begins with "/" because it is appended directly to the data folder's path.
const char* const kFileName = "/player.data";
// The leading "#" makes the reader skip this line.
const char* const kHeader = "#PlayerData#";

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// Unicode full case folding ("Été" and "été", "STRASSE" and "straße" are one name).
std::string FoldCase(const std::string& utf8) {
  // Bytes that are not valid UTF-8 become replacement characters here, so the result serves for
  // comparing names, not for storing them.
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
  text.foldCase();
  std::string folded;
  return text.toUTF8String(folded);
}

// The profile file keeps only valid UTF-8, so a file name in another encoding (a Latin-1
// "Fl\xE9mes") would come back changed and lose its choice: each byte outside a valid sequence
// is read as the Latin-1 character it most likely was.
std::string ValidUtf8(const std::string& name) {
  std::string out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
  const int32_t length = int32_t(name.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    // Advances `i` past the sequence and sets `c` negative when the bytes are not valid UTF-8.
    U8_NEXT(bytes, i, length, c);
    if (c >= 0) {
      out.append(name, size_t(start), size_t(i - start));
      continue;
    }
    // A failed decode may have passed several bytes; going back to the second one gives each its
    // own chance to start a valid sequence.
    i = start + 1;
    // Writes the byte as a two-byte UTF-8 character: 0xE9 becomes 0xC3 0xA9. ASCII bytes always
    // decode, so only values from 0x80 up get here.
    out += char(0xC0 | (bytes[start] >> 6));
    out += char(0x80 | (bytes[start] & 0x3F));
  }
  return out;
}

// Adds in 64 bits and clamps, since signed int overflow is undefined: 2147483600 plus 100 gives
// 2147483647.
int SaturatingAdd(int a, int b) {
  const int64_t sum = int64_t(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return int(sum);
}

// Twice the threshold in single precision, nearest integer with ties to even; beyond the 32-bit
// range it stays at the largest (or smallest) value instead of overflowing.
int DoubledThreshold(int threshold) {
  // Above 2^24 a float cannot hold every integer, so 16777217 is first rounded to 16777216 and
  // gives 33554432.
  const float doubled = std::nearbyint(2.0f * float(threshold));
  // The limits are tested before the cast, because casting an out-of-range float to int is
  // undefined. A threshold of 1073741824 doubles to exactly 2147483648 and yields the largest int.
  if (doubled >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (doubled < -2147483648.0f) return std::numeric_limits<int>::min();
  return int(doubled);
}

// A null widget is skipped, so the same code runs for a profile without a scene.
void SetText(const engine::Ref<engine::Text>& widget, const std::string& text) {
  if (widget) widget->text = text;
}

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

// One row per wearable slot, tying its type, built-in item name and file prefix to the fields that
// hold its material, saved name, list and built-in texture. Row order is also the order of the
// built-in items. A new slot needs more than a row: FileTable and ApplySavedItems name the saved
// fields by hand.
const std::array<GameProfile::Slot, 8>& GameProfile::Slots() {
  static const std::array<Slot, 8> slots = {{
      {ItemType::Deck, "Default Deck", "deck", &GameProfile::SkateMaterial, &GameProfile::SkateName,
       &GameProfile::SkateList, &GameProfile::DefaultDeck},
      {ItemType::DeckWear, "Default DeckWear", "deckwear", &GameProfile::DeckWearMaterial, &GameProfile::DeckWearName,
       &GameProfile::DeckWearList, &GameProfile::DefaultDeckWear},
      {ItemType::Grip, "Default Grip", "grip", &GameProfile::GripMaterial, &GameProfile::GripName,
       &GameProfile::GripList, &GameProfile::DefaultGrip},
      {ItemType::Top, "Default Top", "top", &GameProfile::TopMaterial, &GameProfile::TopName, &GameProfile::TopList,
       &GameProfile::DefaultTop},
      {ItemType::Bottom, "Default Bottom", "bottom", &GameProfile::BottomMaterial, &GameProfile::BottomName,
       &GameProfile::BottomList, &GameProfile::DefaultBottom},
      {ItemType::Shoes, "Default Shoes", "shoes", &GameProfile::ShoesMaterial, &GameProfile::ShoesName,
       &GameProfile::ShoesList, &GameProfile::DefaultShoes},
      {ItemType::Skin, "Default Skin", "skin", &GameProfile::SkinMaterial, &GameProfile::SkinName,
       &GameProfile::SkinList, &GameProfile::DefaultSkin},
      {ItemType::Wheels, "Default Wheels", "wheel", &GameProfile::WheelMaterial, &GameProfile::WheelName,
       &GameProfile::WheelsList, &GameProfile::DefaultWheels},
  }};
  return slots;
}

// Gives null for a type without a row, such as ItemType::Unknown, so callers must check.
const GameProfile::Slot* GameProfile::SlotOf(ItemType type) {
  for (const Slot& slot : Slots())
    if (slot.type == type) return &slot;
  return nullptr;
}

GameProfile* GameProfile::GetInstance() { return instance.Get(); }

// Start depends on both paths: one locates the player file, the other the images. LoadSaved sets
// them itself.
void GameProfile::Awake() {
  dataFolder_ = engine().platform().dataFolder();
  custom_path = CustomizationFolder(dataFolder_);
}

void GameProfile::Start() {
  // After a failed save the registered profile holds what the player earned since the file was
  // written: it is the truth, the file is older.
  std::unique_ptr<GameProfile> unsaved;
  // Moved out before `detached_` is reset below, which would otherwise destroy the only copy of
  // these values.
  if (detached_ && detached_->unsaved_) unsaved = std::move(detached_);
  instance.Reset(this);
  detached_.reset();

  // Textures and items come before the saved values: ApplySavedItems finds items by name, and a
  // slot whose name finds none keeps its built-in texture.
  WearBuiltInTextures();
  AddDefaultCustomization();
  AddCustomizationFolder();
  if (unsaved) {
    TakeValuesOf(*unsaved);
    Show(UsernameMenu, false);
    Show(MainMenu, true);
    UpdateUI();
    // Applied without saving, because the single write below covers all slots.
    ApplySavedItems(false);
    WriteSettings();  // tried again at once; the next change and the quit try again if it fails
    return;
  }
  // An unreadable file leaves the widgets as the scene made them and re-applies nothing.
  if (!ReadSettings()) return;
  // Also reached when no file exists yet, since ReadSettings returns true then; the widgets show
  // the values the fields already have.
  UpdateUI();
  ApplySavedItems(true);
}

// Registers a profile read from the file without a scene's Start. Returns null when the file is
// missing or unreadable; the passed profile is then destroyed and the registered one stays, but
// the materials have already been given their built-in textures.
GameProfile* GameProfile::LoadSaved(std::unique_ptr<GameProfile> profile, const std::string& dataFolder) {
  GameProfile& p = *profile;
  p.dataFolder_ = dataFolder;
  p.custom_path = CustomizationFolder(dataFolder);
  p.WearBuiltInTextures();
  p.AddDefaultCustomization();
  // Scans without creating a missing folder, unlike AddCustomizationFolder.
  p.ScanCustomizationFolder();
  const std::string path = dataFolder + kFileName;
  if (!engine::files::FileExists(path)) return nullptr;
  if (!DataFile::Read(path, p.FileTable())) {
    engine::Log::Warning("The saved profile cannot be read; the level shows the built-in items");
    return nullptr;
  }
  p.ApplySavedItems(false);
  // Ownership moves to `detached_`, so the returned pointer holds only until that is replaced or
  // reset.
  detached_ = std::move(profile);
  instance.Reset(detached_.get());
  return detached_.get();
}

void GameProfile::ResetInstance() {
  // The reference is cleared before its object is destroyed.
  instance.Reset(nullptr);
  detached_.reset();
}

// Does nothing when no profile is registered or the last write succeeded.
void GameProfile::SaveIfUnsaved() {
  if (GameProfile* p = GetInstance(); p && p->unsaved_) p->WriteSettings();
}

// Takes the values that FileTable stores, plus the save state; items, widgets and paths stay those
// of the new scene. A field added to FileTable must be copied here and in DetachedCopy too, or it
// is lost when a failed save is carried into the next scene.
void GameProfile::TakeValuesOf(const GameProfile& unsaved) {
  Balance = unsaved.Balance;
  Username = unsaved.Username;
  CurrentLevel = unsaved.CurrentLevel;
  CurrentXP = unsaved.CurrentXP;
  NextLevelXP = unsaved.NextLevelXP;
  LastLevelXP = unsaved.LastLevelXP;
  for (const Slot& slot : Slots()) this->*slot.savedName = unsaved.*slot.savedName;
  unsaved_ = unsaved.unsaved_;
  toldUnsaved_ = unsaved.toldUnsaved_;
}

void GameProfile::WearBuiltInTextures() {
  for (const Slot& slot : Slots())
    if (this->*slot.material) (this->*slot.material)->SetMainTexture(this->*slot.builtInTexture);
}

// With `write` each item goes through SwitchItem, which saves after applying it; without it
// nothing touches the file.
void GameProfile::ApplySavedItems(bool write) {
  for (std::string GameProfile::*saved :
       {&GameProfile::SkateName, &GameProfile::DeckWearName, &GameProfile::GripName, &GameProfile::WheelName,
        &GameProfile::TopName, &GameProfile::BottomName, &GameProfile::ShoesName, &GameProfile::SkinName}) {
    if ((this->*saved).empty()) continue;
    std::optional<Item> item = GetItemByName(this->*saved);
    // The saved name stays in its field although no item matches, so the choice returns once the
    // image is back in the folder.
    if (!item) continue;
    if (write) {
      SwitchItem(*item);
    } else {
      engine::Log::Info(item->Name);
      ApplyItem(*item);
    }
  }
}

void GameProfile::OnApplicationQuit() { WriteSettings(); }

void GameProfile::OnDestroy() {
  // Another profile may have registered since; it must not be replaced by this one's older values.
  if (instance.Get() != this) return;
  detached_ = DetachedCopy();
  instance.Reset(detached_.get());
}

// Carries over what is needed to save, look up items and dress materials after the scene is gone.
std::unique_ptr<GameProfile> GameProfile::DetachedCopy() const {
  auto copy = std::make_unique<GameProfile>();
  copy->custom_path = custom_path;
  copy->ItemsAvaible = ItemsAvaible;
  copy->Balance = Balance;
  copy->Username = Username;
  copy->CurrentLevel = CurrentLevel;
  copy->CurrentXP = CurrentXP;
  copy->NextLevelXP = NextLevelXP;
  copy->LastLevelXP = LastLevelXP;
  for (const Slot& slot : Slots()) {
    copy.get()->*slot.material = this->*slot.material;
    copy.get()->*slot.savedName = this->*slot.savedName;
    copy.get()->*slot.builtInTexture = this->*slot.builtInTexture;
  }
  // Widgets, lists and panels belong to the ended scene: the copy's references stay null.
  copy->dataFolder_ = dataFolder_;
  copy->unsaved_ = unsaved_;
  copy->toldUnsaved_ = toldUnsaved_;
  return copy;
}

// The entries point into this object, so the table must not outlive it. The keys are the file
// format: after renaming one, the line in an existing file is ignored as unknown and the field
// keeps its value.
DataFile::Table GameProfile::FileTable() {
  return {DataFile::Text("Username", &Username),      DataFile::Int("CurrentLevel", &CurrentLevel),
          DataFile::Int("CurrentXP", &CurrentXP),     DataFile::Int("LastLevelXP", &LastLevelXP),
          DataFile::Int("NextLevelXP", &NextLevelXP), DataFile::Int("Balance", &Balance),
          DataFile::Text("SkateName", &SkateName),    DataFile::Text("DeckWearName", &DeckWearName),
          DataFile::Text("GripName", &GripName),      DataFile::Text("TopName", &TopName),
          DataFile::Text("BottomName", &BottomName),  DataFile::Text("ShoesName", &ShoesName),
          DataFile::Text("SkinName", &SkinName),      DataFile::Text("WheelName", &WheelName)};
}

// Without a file the player is asked for a name and the result is true; with a file the main menu
// shows, and the result tells whether it could be read. After a failed read, the fields from lines
// before the bad one may already hold file values.
bool GameProfile::ReadSettings() {
  const std::string path = dataFolder_ + kFileName;
  if (!engine::files::FileExists(path)) {
    Show(UsernameMenu, true);
    Show(MainMenu, false);
    return true;
  }
  Show(UsernameMenu, false);
  Show(MainMenu, true);
  if (DataFile::Read(path, FileTable())) return true;
  // The next write replaces the file; keep the unreadable one for the player or support.
  DataFile::PreserveUnreadable(path);
  return false;
}

bool GameProfile::WriteSettings() {
  const DataFile::Result written = DataFile::Write(dataFolder_ + kFileName, kHeader, FileTable());
  // SaveIfUnsaved and the next Start decide by this flag whether the values in memory are newer
  // than the file.
  unsaved_ = !written.ok;
  if (written.ok) {
    // A successful write lets the next failure be told again.
    toldUnsaved_ = false;
    if (SaveProblem) SaveProblem->gameObject()->SetActive(false);
  } else {
    TellUnsaved(written.error);
  }
  return written.ok;
}

void GameProfile::TellUnsaved(const std::string& error) {
  // A profile of an ended scene has no line to show: the next main menu tells.
  if (toldUnsaved_ || !SaveProblem) return;
  // Set only once there is a widget to show the message, so a failure without one is still to be
  // told. Further failures stay quiet until a write succeeds.
  toldUnsaved_ = true;
  // The system's reason ends the message ("... 'path': No space left on device"); the log
  // keeps the whole of it.
  const size_t colon = error.rfind(": ");
  const std::string reason = colon == std::string::npos ? error : error.substr(colon + 2);
  SaveProblem->text =
      "Your progress could not be saved (" + reason + ").\nIt is kept, and saved again at the next change.";
  SaveProblem->gameObject()->SetActive(true);
}

// An empty name field is filled with "Player", so the field and the saved name agree; without a
// field "Player" is saved as well.
void GameProfile::SaveProfile() {
  if (UsernameField && UsernameField->text().empty()) UsernameField->SetText("Player");
  Show(UsernameMenu, false);
  Show(MainMenu, true);
  Username = UsernameField ? UsernameField->text() : "Player";
  WriteSettings();
  UpdateUI();
}

// The threshold must be passed, not just reached: with 90 XP and a threshold of 100, adding 10
// changes no level, while adding 20 raises it and moves the range to 100 to 200. One call raises
// at most one level.
void GameProfile::AddXP(int xp) {
  CurrentXP = SaturatingAdd(CurrentXP, xp);
  if (CurrentXP > NextLevelXP) {
    // Taken before the doubling, since the old threshold becomes the lower end of the new range.
    LastLevelXP = NextLevelXP;
    NextLevelXP = DoubledThreshold(NextLevelXP);
    CurrentLevel = SaturatingAdd(CurrentLevel, 1);
    if (LevelSlider) {
      LevelSlider->SetMin(float(LastLevelXP));
      LevelSlider->SetMax(float(NextLevelXP));
    }
  }
  WriteSettings();
  UpdateUI();
}

// A negative amount lowers the balance, which may go below zero.
void GameProfile::AddBalance(int money) {
  Balance = SaturatingAdd(Balance, money);
  WriteSettings();
  UpdateUI();
}

void GameProfile::UpdateUI() {
  SetText(UsernameText, Username);
  SetText(LevelText, "Level : " + std::to_string(CurrentLevel));
  SetText(BalanceText, "Balance : " + std::to_string(Balance) + "$");
  SetText(CurLevelNbr, std::to_string(CurrentLevel));
  if (LevelSlider) {
    LevelSlider->SetMin(float(LastLevelXP));
    LevelSlider->SetMax(float(NextLevelXP));
    LevelSlider->SetValue(float(CurrentXP));
  }
  // At level 998 this shows 999; from 999 on the text is left as it was.
  if (CurrentLevel <= 998) SetText(NextLevelNbr, std::to_string(CurrentLevel + 1));
}

// Empties the items but only appends to the lists, so a rebuild must clear those first, as
// RefreshCustomization does. Built-in items go in first and therefore win when a folder image has
// the same name.
void GameProfile::AddDefaultCustomization() {
  ItemsAvaible.clear();
  for (const Slot& slot : Slots()) {
    ItemsAvaible.emplace_back(slot.builtInName, this->*slot.builtInTexture, slot.type);
    if (const auto& list = this->*slot.list) list->AddOptions({slot.builtInName});
  }
}

void GameProfile::AddCustomizationFolder() {
  if (!engine::files::DirectoryExists(custom_path)) {
    if (!engine::files::CreateDirectory(custom_path))
      engine::Log::Error("Cannot create the customization folder '" + custom_path + "'");
    // A folder just created is empty, so there is nothing to scan.
    return;
  }
  ScanCustomizationFolder();
}

// Reads slot and name from the file name: "deck_Red_v2.png" becomes the deck item "Red", as a
// second "_" ends the name. The prefix matches in any ASCII letter case.
void GameProfile::ScanCustomizationFolder() {
  if (!engine::files::DirectoryExists(custom_path)) return;
  size_t textureBytes = 0;
  for (const std::string& file : engine::files::ListFiles(custom_path)) {
    const std::string base = engine::files::FileNameWithoutExtension(file);
    const size_t first = base.find('_');
    // Without "_" the file names no item.
    if (first == std::string::npos) {
      engine::Log::Warning("Customization file '" + engine::files::FileName(file) +
                           "' is not named slot_name; skipped");
      continue;
    }
    // An image that does not decode still becomes an item, with the blank texture.
    engine::TexturePtr texture = LoadPNG(file);
    // Compared after decoding and scaling, using the size the texture really takes. An image over
    // the budget does not end the scan, so a smaller one later may still fit.
    if (texture && textureBytes + texture->byteSize() > CustomizationTextureBudget) {
      engine::Log::Warning("Customization image '" + file + "' is not loaded: the customization images already take " +
                           std::to_string(textureBytes >> 20) + " MB; it shows a blank texture");
      texture = std::make_shared<engine::Texture>(2, 2);
      texture->name = engine::files::FileNameWithoutExtension(file);
    }
    if (texture) textureBytes += texture->byteSize();
    const std::string prefix = Lower(base.substr(0, first));
    const size_t second = base.find('_', first + 1);
    const std::string name =
        ValidUtf8(base.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));

    // A file with an unmatched prefix, such as "hat_Blue.png", still becomes an item, but no list
    // offers it and ApplyItem ignores it.
    ItemType type = ItemType::Unknown;
    for (const Slot& slot : Slots()) {
      if (prefix != slot.filePrefix) continue;
      type = slot.type;
      if (const auto& list = this->*slot.list) list->AddOptions({name});
      break;
    }
    ItemsAvaible.emplace_back(name, texture, type);
  }
}

// Returns null only when the file does not exist. Otherwise there is always a texture, named after
// the file, and scaled down if it exceeds kMaxCustomizationSide.
engine::TexturePtr GameProfile::LoadPNG(const std::string& filePath) {
  if (!engine::files::FileExists(filePath)) return nullptr;
  auto texture = std::make_shared<engine::Texture>(2, 2);
  auto bytes = engine::files::ReadAllBytes(filePath);
  std::string error;
  // The item keeps the blank 2 x 2 texture when the image cannot be read or decoded.
  if (!bytes)
    engine::Log::Warning("Cannot read customization image '" + filePath + "'; it shows a blank texture");
  else if (!texture->LoadImage(*bytes, &error))
    engine::Log::Warning("Customization image '" + filePath + "' " +
                         (error.starts_with("too large") ? "is " + error : "cannot be decoded (" + error + ")") +
                         "; it shows a blank texture");
  else if (texture->ScaleDownToFit(kMaxCustomizationSide))
    engine::Log::Info("Customization image '" + filePath + "' scaled down to " + std::to_string(texture->width()) +
                      " x " + std::to_string(texture->height()));
  texture->name = engine::files::FileNameWithoutExtension(filePath);
  return texture;
}

void GameProfile::RefreshCustomization() {
  ItemsAvaible.clear();
  for (const Slot& slot : Slots())
    if (const auto& list = this->*slot.list) list->ClearOptions();
  AddDefaultCustomization();
  AddCustomizationFolder();
  // Each list shows what its slot wears, so that every other entry, the built-in one too, is a
  // change the list reports. An image gone from the folder stays worn until another pick, and
  // stays listed (after the folder's) for as long.
  for (const Slot& slot : Slots()) {
    const std::string& worn = this->*slot.savedName;
    if (worn.empty()) continue;
    const std::string wanted = FoldCase(worn);
    const Item* listed = nullptr;
    // The type must match as well, because two slots may have images of the same name.
    for (const Item& item : ItemsAvaible)
      if (item.Type == slot.type && FoldCase(item.Name) == wanted) {
        listed = &item;
        break;
      }
    // Uses the item's own spelling: ShowInList compares exactly, while the saved name may differ
    // in letter case.
    std::string shown = listed ? listed->Name : worn;
    if (!listed) {
      const engine::MaterialPtr& material = this->*slot.material;
      // The image file is gone, so the texture still on the material is kept for the item; picking
      // the entry again then shows the same image.
      ItemsAvaible.emplace_back(worn, material ? material->mainTexture : nullptr, slot.type);
      if (const auto& list = this->*slot.list) list->AddOptions({worn});
    }
    ShowInList(this->*slot.list, shown);
  }
}

void GameProfile::ShowInList(const engine::Ref<engine::Dropdown>& list, const std::string& name) {
  if (!list) return;
  const auto& options = list->options();
  for (size_t k = 0; k < options.size(); ++k)
    if (options[k] == name) {
      // Sets the entry without a notification, so showing what is worn does not count as a pick by
      // the player.
      list->SetValueWithoutNotify(int(k));
      return;
    }
}

// Ignores letter case and returns the first match as a copy, which stays valid when ItemsAvaible
// is rebuilt.
std::optional<Item> GameProfile::GetItemByName(const std::string& name) const {
  const std::string wanted = FoldCase(name);
  for (const Item& item : ItemsAvaible)
    if (FoldCase(item.Name) == wanted) return item;
  return std::nullopt;
}

// Compares names exactly. The result is 0 when nothing matches, which is also the index of the
// first item.
int GameProfile::GetItemId(const Item& it) const {
  for (size_t i = 0; i < ItemsAvaible.size(); ++i)
    if (ItemsAvaible[i].Name == it.Name) return int(i);
  return 0;
}

void GameProfile::SwitchItem(const Item& i) {
  engine::Log::Info(i.Name);
  ApplyItem(i);
  WriteSettings();
}

// Changes material, saved name and list but does not save; SwitchItem adds the write.
void GameProfile::ApplyItem(const Item& i) {
  const Slot* slot = SlotOf(i.Type);
  if (!slot) return;
  if (this->*slot->material) (this->*slot->material)->SetMainTexture(i.Texture);
  this->*slot->savedName = i.Name;
  // The slot's list shows the applied entry (also when re-applied at start).
  ShowInList(this->*slot->list, i.Name);
}

void GameProfile::SelectFrom(const engine::Ref<engine::Dropdown>& list) {
  if (!list) return;
  // Goes by the option's text, because a position in one slot's list is not an index into
  // ItemsAvaible, which holds the items of all slots.
  if (std::optional<Item> item = GetItemByName(list->OptionText(list->value()))) SwitchItem(*item);
}

void GameProfile::SelectDeck() { SelectFrom(SkateList); }
void GameProfile::SelectDeckWear() { SelectFrom(DeckWearList); }
void GameProfile::SelectGrip() { SelectFrom(GripList); }
void GameProfile::SelectTop() {
  if (TopList) engine::Log::Info(std::to_string(TopList->value()));
  SelectFrom(TopList);
}
void GameProfile::SelectBottom() { SelectFrom(BottomList); }
void GameProfile::SelectShoes() { SelectFrom(ShoesList); }
void GameProfile::SelectSkin() { SelectFrom(SkinList); }
void GameProfile::SelectWheel() { SelectFrom(WheelsList); }

const std::string& GameProfile::SavedName(ItemType type) const {
  // Static, so that the returned reference stays valid for a type without a slot.
  static const std::string none;
  const Slot* slot = SlotOf(type);
  return slot ? this->*slot->savedName : none;
}

// Textures are compared by identity, not by content. If no item of the type holds this one, the
// saved name is used, and the built-in name when nothing was saved.
std::string GameProfile::ItemNameOf(ItemType type, const engine::TexturePtr& texture) const {
  for (const Item& item : ItemsAvaible)
    if (item.Type == type && item.Texture == texture) return item.Name;
  const std::string& saved = SavedName(type);
  return saved.empty() ? BuiltInName(type) : saved;
}

std::string GameProfile::BuiltInName(ItemType type) {
  const Slot* slot = SlotOf(type);
  return slot ? slot->builtInName : "";
}
