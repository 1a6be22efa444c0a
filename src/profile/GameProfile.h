#pragma once
// The player profile: name, level, experience, money and the chosen item per customization
// slot, with the catalogue of items and the main menu's profile widgets. Stored in
// "/player.data", written at every change and at quit.
//
// The profile that started last is the process-wide instance. When its scene ends, a detached
// copy (its values, the data folder, no scene objects) stays registered, so the arcade can pay
// into it from a level; refreshing its widgets then does nothing, and the next main menu's
// profile replaces it and reads the file the copy wrote. A level started without the main menu
// registers a profile of the same kind, read from the file (LoadSaved).
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Texture.h"
#include "engine/ui/Widget.h"
#include "profile/DataFile.h"
#include "profile/Item.h"

class GameProfile : public engine::Behaviour {
 private:
  std::string custom_path;  // the customization folder: data folder + "/Customization/"

 public:
  std::vector<Item> ItemsAvaible;  // the catalogue: eight built-in items, then the folder's
  int Balance = 0;
  std::string Username;
  int CurrentLevel = 0;
  int CurrentXP = 0;    // total experience earned, never reset
  int NextLevelXP = 0;  // must be passed for the next level; keep it positive
  int LastLevelXP = 0;  // passed for the current level; the progress bar's low end

  engine::MaterialPtr DeckWearMaterial, SkateMaterial, GripMaterial, TopMaterial, WheelMaterial, BottomMaterial,
      ShoesMaterial, SkinMaterial;

 private:
  std::string DeckWearName, SkateName, GripName, WheelName, TopName, BottomName, ShoesName, SkinName;

 public:
  engine::Ref<engine::Dropdown> SkateList, DeckWearList, GripList, WheelsList, TopList, BottomList, ShoesList, SkinList;
  engine::TexturePtr DefaultDeck, DefaultDeckWear, DefaultGrip, DefaultWheels, DefaultTop, DefaultBottom, DefaultShoes,
      DefaultSkin;

  engine::Ref<engine::Text> UsernameText;
  engine::Ref<engine::Text> LevelText;
  engine::Ref<engine::Slider> LevelSlider;
  engine::Ref<engine::Text> CurLevelNbr;
  engine::Ref<engine::Text> NextLevelNbr;
  engine::Ref<engine::Text> BalanceText;
  engine::Ref<engine::InputField> UsernameField;
  engine::Ref<engine::GameObject> MainMenu;      // the main menu panel
  engine::Ref<engine::GameObject> UsernameMenu;  // the name prompt panel
  // One line telling the player that the profile could not be saved; hidden otherwise.
  engine::Ref<engine::Text> SaveProblem;

  // The registered profile, or null before any profile has started.
  static GameProfile* GetInstance();
  // For a level started without the main menu: `profile` (given its materials and built-in
  // textures, with no scene objects) reads "/player.data" of `dataFolder` and wears the saved
  // items. Nothing is written: not the file, not the customization folder. The profile becomes
  // the instance when the file was read; when it is missing or unreadable it is dropped, null is
  // returned and the materials keep the built-in textures.
  static GameProfile* LoadSaved(std::unique_ptr<GameProfile> profile, const std::string& dataFolder);
  // Forgets the registered profile, so the next level reads the file again (tests).
  static void ResetInstance();
  // Writes the registered profile again when its last save failed (a level's quit; the main
  // menu's profile saves itself at quit).
  static void SaveIfUnsaved();

  // The last write failed: the values here are newer than the file's. Such a profile stays the
  // registered one into the next scene, whose profile takes its values instead of the file's,
  // and every change and the quit try the write again.
  bool unsaved() const { return unsaved_; }

  // Reads "/player.data" and chooses between the name prompt (no file) and the main menu.
  // False when the file exists but cannot be read.
  bool ReadSettings();
  bool WriteSettings();
  // The file's keys in write order, bound to this profile's fields.
  DataFile::Table FileTable();
  // The name prompt's confirm control: an empty name becomes "Player".
  void SaveProfile();
  // Adds experience, gains at most one level, writes the file and refreshes the widgets.
  void AddXP(int xp);
  // Adds money (a goal's reward), writes the file and refreshes the widgets. The arcade's
  // results panel pays into `Balance` itself.
  void AddBalance(int money);
  void UpdateUI();

  // The catalogue.
  void AddDefaultCustomization();
  void AddCustomizationFolder();
  // The image at filePath as a texture; null when the file is missing. A file that is not a
  // readable PNG or JPEG, or is too large to decode, gives the blank 2 x 2 texture, with a log
  // line. Larger images are scaled down to kMaxCustomizationSide on their long side.
  static engine::TexturePtr LoadPNG(const std::string& filePath);
  static constexpr int kMaxCustomizationSide = 2048;
  // The folder's textures together stay within this many bytes; an image beyond it shows the
  // blank texture (sixteen images of the largest size fit).
  size_t CustomizationTextureBudget = size_t(256) << 20;
  void RefreshCustomization();
  // First item whose name equals `name` ignoring letter case (Unicode case folding).
  std::optional<Item> GetItemByName(const std::string& name) const;
  // Position of the first item with exactly this name; 0 when none.
  int GetItemId(const Item& it) const;
  // Puts the item's texture on its slot's material, remembers its name and writes the profile.
  void SwitchItem(const Item& i);

  // Bound to the eight lists' value-changed events.
  void SelectDeck();
  void SelectDeckWear();
  void SelectGrip();
  void SelectTop();
  void SelectBottom();
  void SelectShoes();
  void SelectSkin();
  void SelectWheel();

  // The name of the item last chosen for a slot ("" for none or `Unknown`).
  const std::string& SavedName(ItemType type) const;
  // The item a slot shows when its material wears `texture`: the first catalogue item of that
  // slot with this texture, else the saved name (an image refreshed out of the catalogue still
  // shows), else the built-in item.
  std::string ItemNameOf(ItemType type, const engine::TexturePtr& texture) const;
  static std::string BuiltInName(ItemType type);
  const std::string& customPath() const { return custom_path; }
  // The customization folder of a data folder, with its closing slash; the main menu's label
  // names the same one.
  static std::string CustomizationFolder(const std::string& dataFolder) { return dataFolder + "/Customization/"; }

  void Awake() override;
  void Start() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  struct Slot {
    ItemType type;
    const char* builtInName;
    const char* filePrefix;
    engine::MaterialPtr GameProfile::*material;
    std::string GameProfile::*savedName;
    engine::Ref<engine::Dropdown> GameProfile::*list;
    engine::TexturePtr GameProfile::*builtInTexture;
  };
  // The eight slots in slot order (deck, deck wear, grip, top, bottom, shoes, skin, wheels).
  static const std::array<Slot, 8>& Slots();
  static const Slot* SlotOf(ItemType type);
  void SelectFrom(const engine::Ref<engine::Dropdown>& list);
  void WearBuiltInTextures();
  // The folder's items, when the folder exists.
  void ScanCustomizationFolder();
  // Texture on the slot's material, name remembered, list entry shown; no log, no write.
  void ApplyItem(const Item& i);
  // Selects the entry with this text, quietly; a list without it stays as it is.
  static void ShowInList(const engine::Ref<engine::Dropdown>& list, const std::string& name);
  void ApplySavedItems(bool write);
  std::unique_ptr<GameProfile> DetachedCopy() const;
  // The file's values and the save state of a profile whose save failed.
  void TakeValuesOf(const GameProfile& unsaved);
  // The first failed save since the last good one tells the player, once.
  void TellUnsaved(const std::string& error);

  std::string dataFolder_;  // taken at creation, so a detached profile still writes its file
  bool unsaved_ = false;
  bool toldUnsaved_ = false;  // the player has read that the profile is not saved

  static engine::Ref<GameProfile> instance;
  static std::unique_ptr<GameProfile> detached_;  // the copy left behind by an ended scene
};
