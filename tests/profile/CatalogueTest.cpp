/*
 * Checks how the files of the customization folder become the lists of the main menu, and how a
 * pick reaches a material and the saved profile. A test first writes images into Folder(), then
 * calls StartMenu(), which loads the menu scene and reads the folder; later changes are picked up
 * by RefreshCustomization() or another start. Each image is one flat colour, so Red() on a slot's
 * texture tells which file it came from. Picks go through SetValue() on a list, and the sealed
 * player.data carries them over to the next StartMenu().
 */
#include <stb_image_write.h>

#include <vector>

#include "ProfileTestSupport.h"
#include "content/MainMenuScene.h"
#include "engine/Log.h"
#include "profile/GameProfile.h"

namespace {

using profiletest::DataFolderTest;
using Names = std::vector<std::string>;

class CatalogueTest : public DataFolderTest {
 protected:
  std::string Folder() const { return dir + "/Customization/"; }

  // A w x h image of one colour; the red channel tells the images apart.
  void AddImage(const std::string& fileName, uint8_t red, int w = 4, int h = 2) {
    engine::files::CreateDirectory(Folder());
    std::vector<uint8_t> rgb;
    for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {red, 40, 90});
    const std::string path = Folder() + fileName;
    const bool jpeg = fileName.ends_with(".jpg");
    // JPEG is lossy even at quality 95, so a check on a .jpg colour needs a tolerance. The PNG
    // writer also takes the row stride, w * 3 bytes. A failed ASSERT_TRUE leaves this helper only,
    // and the calling test goes on.
    ASSERT_TRUE(jpeg ? stbi_write_jpg(path.c_str(), w, h, 3, rgb.data(), 95)
                     : stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3));
  }
  void AddFile(const std::string& fileName, const std::string& bytes) {
    engine::files::CreateDirectory(Folder());
    ASSERT_TRUE(engine::files::WriteAllTextAtomic(Folder() + fileName, bytes));
  }

  // Each call loads the scene anew from the same data folder, so a second call in a test acts as a
  // restart of the game.
  GameProfile& StartMenu() { return *Load(0, BuildMainMenuScene).FindComponent<GameProfile>(); }

  static Names CatalogueNames(const GameProfile& p) {
    Names names;
    for (const Item& item : p.ItemsAvaible) names.push_back(item.Name);
    return names;
  }
  // Turns the 0..1 channel back into a byte. Adding 0.5 makes the cast round, where 199.99 would
  // otherwise be cut to 199. A missing texture gives -1, which no image can have.
  static int Red(const engine::TexturePtr& t) { return t ? int(t->GetPixel(0, 0).r * 255 + 0.5f) : -1; }
};

// The order counts: the built-in items fill indexes 0 to 7 of the catalogue, and the folder's
// items follow from 8.
const Names kBuiltIn = {"Default Deck",   "Default DeckWear", "Default Grip", "Default Top",
                        "Default Bottom", "Default Shoes",    "Default Skin", "Default Wheels"};

TEST_F(CatalogueTest, AMissingFolderIsCreatedAndEachListHoldsItsBuiltInItem) {
  GameProfile& p = StartMenu();
  EXPECT_TRUE(engine::files::DirectoryExists(Folder()));
  EXPECT_EQ(p.customPath(), Folder());
  EXPECT_EQ(CatalogueNames(p), kBuiltIn);
  EXPECT_EQ(p.SkateList->options(), Names{"Default Deck"});
  EXPECT_EQ(p.WheelsList->options(), Names{"Default Wheels"});
  // Every slot starts with its built-in texture.
  EXPECT_EQ(p.SkateMaterial->mainTexture, p.DefaultDeck);
  EXPECT_EQ(p.WheelMaterial->mainTexture, p.DefaultWheels);
  EXPECT_EQ(p.ItemsAvaible[7].Type, ItemType::Wheels);
}

TEST_F(CatalogueTest, FolderFilesBecomeItemsByTheirPrefix) {
  AddImage("deck_Flames.png", 200, 6, 3);
  AddImage("DECKWEAR_Stripes.png", 10);
  AddImage("deck_Red_Hot.png", 20);
  AddImage("wheel_Gold.jpg", 250);
  AddImage("hat_Cap.png", 30);
  AddImage("noprefix.png", 40);
  // The signature is that of a PNG but no valid chunk follows, so the file looks right until it is
  // decoded.
  AddFile("deck_Broken.png", "\x89PNG\r\n\x1a\n not really an image");
  AddFile("top_Empty.png", "");
  AddImage("grip_.png", 50);  // an empty second piece is still a name
  engine::LogCapture log;
  GameProfile& p = StartMenu();

  Names expected = kBuiltIn;
  // The listing is sorted; "noprefix" has no "_" and names no item.
  expected.insert(expected.end(), {"Stripes", "Broken", "Flames", "Red", "", "Cap", "Empty", "Gold"});
  // Capital letters sort before small ones, so DECKWEAR_Stripes leads the folder's items. A name
  // is the piece between the first "_" and the next "_" or the extension: deck_Red_Hot.png gives
  // "Red", and grip_.png gives an empty name.
  EXPECT_EQ(CatalogueNames(p), expected);
  EXPECT_EQ(p.SkateList->options(), (Names{"Default Deck", "Broken", "Flames", "Red"}));
  EXPECT_EQ(p.DeckWearList->options(), (Names{"Default DeckWear", "Stripes"}));
  EXPECT_EQ(p.WheelsList->options(), (Names{"Default Wheels", "Gold"}));
  EXPECT_EQ(p.TopList->options(), (Names{"Default Top", "Empty"}));
  EXPECT_EQ(p.GripList->options(), (Names{"Default Grip", ""}));
  for (auto* list : {p.BottomList.Get(), p.ShoesList.Get(), p.SkinList.Get()}) EXPECT_EQ(list->options().size(), 1u);

  std::optional<Item> cap = p.GetItemByName("cap");
  ASSERT_TRUE(cap);
  // The prefix "hat" belongs to no slot, so Cap is in the catalogue but, as the checks above show,
  // in none of the lists.
  EXPECT_EQ(cap->Type, ItemType::Unknown);
  std::optional<Item> flames = p.GetItemByName("Flames");
  ASSERT_TRUE(flames);
  EXPECT_EQ(flames->Texture->width(), 6);  // the texture takes the image's size
  EXPECT_EQ(flames->Texture->height(), 3);
  EXPECT_NEAR(Red(p.GetItemByName("gold")->Texture), 250, 3);

  // The damaged and the empty file still become items, with a blank 2 x 2 texture and a log
  // line each; the unnamed file is skipped with a log line.
  EXPECT_TRUE(log.Contains("deck_Broken.png"));
  EXPECT_TRUE(log.Contains("top_Empty.png"));
  EXPECT_TRUE(log.Contains("noprefix.png"));
  for (const char* name : {"Broken", "Empty"}) {
    std::optional<Item> damaged = p.GetItemByName(name);
    ASSERT_TRUE(damaged) << name;
    ASSERT_TRUE(damaged->Texture) << name;
    EXPECT_EQ(damaged->Texture->width(), 2);
    EXPECT_EQ(damaged->Texture->height(), 2);
  }
  EXPECT_EQ(p.GetItemByName("Broken")->Type, ItemType::Deck);
}

TEST_F(CatalogueTest, PickingAnEntryAppliesAndSavesIt) {
  AddImage("deck_Flames.png", 200);
  GameProfile& p = StartMenu();
  // Changing the list's value is enough: the item is applied and the profile written in response,
  // with no call from the test.
  p.SkateList->SetValue(1);  // the player picks Flames
  EXPECT_EQ(Red(p.SkateMaterial->mainTexture), 200);
  EXPECT_EQ(p.SavedName(ItemType::Deck), "Flames");
  // The line breaks on both sides make this match the whole line, not a longer name that starts
  // with Flames.
  EXPECT_NE(OpenSealed("/player.data").find("\nSkateName:Flames\n"), std::string::npos);

  p.GripList->SetValue(0);
  p.SelectGrip();  // a built-in entry is saved like any other
  EXPECT_EQ(p.SavedName(ItemType::Grip), "Default Grip");

  // The next start re-applies the saved items, and the list shows them.
  GameProfile& next = StartMenu();
  EXPECT_EQ(Red(next.SkateMaterial->mainTexture), 200);
  EXPECT_EQ(next.SkateList->value(), 1);
  EXPECT_EQ(next.GripMaterial->mainTexture, next.DefaultGrip);
}

TEST_F(CatalogueTest, SavedNamesAreFoundIgnoringCaseAndUnknownNamesKeepTheBuiltIn) {
  AddImage("deck_Flames.png", 200);
  AddImage("top_Tee.png", 120);
  WriteSealed("/player.data", "#PlayerData#\nUsername:Zoe\nSkateName:flames\nTopName:Removed");
  GameProfile& p = StartMenu();
  EXPECT_EQ(Red(p.SkateMaterial->mainTexture), 200);
  // The saved "flames" is replaced by the catalogue's spelling. "Removed" matches no item, so the
  // slot falls back to its built-in texture while the saved name is kept as it was.
  EXPECT_EQ(p.SavedName(ItemType::Deck), "Flames");
  EXPECT_EQ(p.TopMaterial->mainTexture, p.DefaultTop);
  EXPECT_EQ(p.SavedName(ItemType::Top), "Removed");
}

TEST_F(CatalogueTest, TheFirstItemOfANameWins) {
  AddImage("deck_Red.png", 50);
  AddImage("top_Red.png", 60);
  AddImage("deck_Default Deck.png", 70);
  GameProfile& p = StartMenu();
  // The folder sorts as deck_Default Deck, deck_Red, top_Red, which take indexes 8, 9 and 10 of
  // the catalogue. In this list, entry 1 is therefore the folder's "Default Deck" and entry 2 is
  // Red.
  EXPECT_EQ(p.SkateList->options(), (Names{"Default Deck", "Default Deck", "Red"}));

  // Picking Red in the top list applies the deck item, which comes first, to the deck.
  p.TopList->SetValue(1);
  EXPECT_EQ(Red(p.SkateMaterial->mainTexture), 50);
  EXPECT_EQ(p.TopMaterial->mainTexture, p.DefaultTop);
  EXPECT_EQ(p.SavedName(ItemType::Deck), "Red");
  EXPECT_EQ(p.SavedName(ItemType::Top), "");

  // The folder's "Default Deck" is shadowed by the built-in one.
  p.SkateList->SetValue(1);
  EXPECT_EQ(p.SkateMaterial->mainTexture, p.DefaultDeck);
  // The lookup goes by name and ignores the type: the first "Red" is the deck at 9, not the top at
  // 10. No match gives 0, which is also the index of the built-in deck, so a result of 0 alone
  // does not prove a find.
  EXPECT_EQ(p.GetItemId(Item("Red", nullptr, ItemType::Top)), 9);
  EXPECT_EQ(p.GetItemId(Item("red", nullptr, ItemType::Top)), 0);  // exact names only
}

TEST_F(CatalogueTest, AnUnknownItemChangesNoSlotButIsSaved) {
  AddImage("hat_Cap.png", 30);
  GameProfile& p = StartMenu();
  // Saved once up front, so that there is a file to compare with after the switch.
  p.SaveProfile();
  const std::string before = RawFile("/player.data");
  std::vector<engine::TexturePtr> textures;
  for (auto& m : {p.SkateMaterial, p.DeckWearMaterial, p.GripMaterial, p.TopMaterial, p.BottomMaterial, p.ShoesMaterial,
                  p.SkinMaterial, p.WheelMaterial})
    textures.push_back(m->mainTexture);

  p.SwitchItem(*p.GetItemByName("Cap"));
  size_t k = 0;
  // This must list the materials in the same order as the loop above, since k pairs each one with
  // the texture recorded for it.
  for (auto& m : {p.SkateMaterial, p.DeckWearMaterial, p.GripMaterial, p.TopMaterial, p.BottomMaterial, p.ShoesMaterial,
                  p.SkinMaterial, p.WheelMaterial})
    EXPECT_EQ(m->mainTexture, textures[k++]);
  EXPECT_NE(RawFile("/player.data"), before);  // rewritten (a fresh salt every time)
}

TEST_F(CatalogueTest, RefreshRebuildsFromTheFolder) {
  AddImage("deck_Flames.png", 200);
  GameProfile& p = StartMenu();
  p.SkateList->SetValue(1);
  engine::files::DeleteFile(Folder() + "deck_Flames.png");
  AddImage("grip_Sand.png", 90);

  p.RefreshCustomization();
  EXPECT_EQ(p.GripList->options(), (Names{"Default Grip", "Sand"}));
  EXPECT_EQ(Red(p.SkateMaterial->mainTexture), 200);  // still worn until another pick
  EXPECT_EQ(p.SavedName(ItemType::Deck), "Flames");
  // ... and listed, after the folder's items, for as long.
  EXPECT_EQ(p.SkateList->options(), (Names{"Default Deck", "Flames"}));
  EXPECT_EQ(p.SkateList->value(), 1);
  // Eight built-in items, Sand from the folder, and Flames, which is carried over because the deck
  // still wears it.
  EXPECT_EQ(p.ItemsAvaible.size(), 10u);
  p.SkateList->SetValue(0);
  EXPECT_EQ(p.SkateMaterial->mainTexture, p.DefaultDeck);
}

TEST_F(CatalogueTest, ReloadingKeepsEachListOnWhatItsSlotWearsSoTheBuiltInCanBePicked) {
  AddImage("deck_Flames.png", 200);
  AddImage("top_Red.png", 150);
  AddImage("top_Blue.png", 30);
  GameProfile& p = StartMenu();
  p.SkateList->SetValue(1);
  p.TopList->SetValue(2);
  ASSERT_EQ(p.SavedName(ItemType::Top), "Red");  // listed by file name: Blue, Red
  p.RefreshCustomization();
  EXPECT_EQ(p.SkateList->value(), 1);
  EXPECT_EQ(p.TopList->value(), 2);
  EXPECT_EQ(p.GripList->value(), 0);
  // The lists have to stand on the worn items for this to work: had the reload put them back to 0,
  // picking entry 0 would change no value and the deck would keep Flames.
  p.SkateList->SetValue(0);
  p.TopList->SetValue(0);
  EXPECT_EQ(p.SkateMaterial->mainTexture, p.DefaultDeck);
  EXPECT_EQ(p.TopMaterial->mainTexture, p.DefaultTop);
  EXPECT_NE(OpenSealed("/player.data").find("TopName:Default Top"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(CatalogueTest, LargeImagesAreScaledRefusedOrLeftBlankOnceTheBudgetIsUsed) {
  AddImage("deck_Wide.png", 200, 2100, 100);
  AddImage("grip_A.png", 10);
  AddImage("grip_B.png", 20);
  // A PNG header claiming 9000 x 8000 pixels: refused before anything is decoded.
  AddImage("top_Huge.png", 30, 1, 1);
  std::string huge = RawFile("/Customization/top_Huge.png");
  // In a PNG, 8 signature bytes, a 4-byte length and the 4 letters IHDR come before the width,
  // hence offset 16. Width and height are big-endian: 0x2328 is 9000 and 0x1F40 is 8000. The
  // explicit length 8 is needed because the zero bytes would otherwise end the string at once.
  huge.replace(16, 8, std::string("\x00\x00\x23\x28\x00\x00\x1F\x40", 8));
  AddFile("top_Huge.png", huge);

  engine::LogCapture log;
  GameProfile& p = StartMenu();
  const engine::TexturePtr wide = p.GetItemByName("Wide")->Texture;
  EXPECT_EQ(wide->width(), GameProfile::kMaxCustomizationSide);
  // The sides shrink by the same factor: 100 * 2048 / 2100 is about 97.5, rounded to 98.
  EXPECT_EQ(wide->height(), 98);
  EXPECT_NEAR(Red(wide), 200, 2);
  EXPECT_TRUE(log.Contains("deck_Wide.png' scaled down to 2048 x 98"));
  EXPECT_EQ(p.GetItemByName("Huge")->Texture->width(), 2);
  EXPECT_TRUE(log.Contains("top_Huge.png' is too large (9000 x 8000 pixels")) << "the player learns why";

  // With room for the wide image and one small one, the next image shows the blank texture.
  p.CustomizationTextureBudget = wide->byteSize() + 4 * 2 * 4;
  p.RefreshCustomization();
  EXPECT_EQ(Red(p.GetItemByName("A")->Texture), 10);
  EXPECT_EQ(p.GetItemByName("B")->Texture->width(), 2);
  // The blank texture reads as 255, so it cannot be mistaken for B's own 20.
  EXPECT_EQ(Red(p.GetItemByName("B")->Texture), 255);
  EXPECT_TRUE(log.Contains("grip_B.png' is not loaded: the customization images already take"));
  EXPECT_EQ(p.GripList->options(), (Names{"Default Grip", "A", "B"}));  // still listed
}

}  // namespace

namespace {

TEST_F(CatalogueTest, NamesMatchIgnoringCaseBeyondAscii) {
  AddImage("deck_Été.png", 10);
  AddImage("top_Straße.png", 20);
  GameProfile& p = StartMenu();
  for (const char* asked : {"été", "ÉTÉ", "Été"}) {
    std::optional<Item> item = p.GetItemByName(asked);
    ASSERT_TRUE(item) << asked;
    EXPECT_EQ(item->Name, "Été");
  }
  ASSERT_TRUE(p.GetItemByName("STRASSE"));  // full folding: ß is ss
  EXPECT_EQ(p.GetItemByName("STRASSE")->Name, "Straße");
  EXPECT_FALSE(p.GetItemByName("ete"));  // accents count
}

TEST_F(CatalogueTest, AFileNameThatIsNotUtf8KeepsItsChoiceAcrossARestart) {
  AddImage("deck_Fl\xE9mes.png", 200);  // Latin-1, as an old archive tool may name it
  GameProfile& p = StartMenu();
  EXPECT_EQ(p.SkateList->options(), (Names{"Default Deck", "Flémes"}));
  p.SkateList->SetValue(1);
  // The single byte E9 has become the two-byte UTF-8 form of é. That form is what gets saved, so
  // the next start must convert the file name in the same way to find the item again.
  EXPECT_EQ(p.SavedName(ItemType::Deck), "Flémes");

  GameProfile& next = StartMenu();
  EXPECT_EQ(next.SavedName(ItemType::Deck), "Flémes");
  EXPECT_EQ(Red(next.SkateMaterial->mainTexture), 200);
  EXPECT_EQ(next.SkateList->value(), 1);
}

}  // namespace
