/*
 * Builds a program folder for photo-list tests. InPhotoFolder writes a theme with one list form,
 * its images and string table, then starts the thumbnail, string-table and skin singletons.
 * PhotoForm opens that form and counts the list's thumbnail and photo-count events. AddPhotos
 * fills the list with generated pictures in rotating formats, one of them damaged.
 * WaitForThumbnails pumps the desktop until a new report leaves every undamaged photo with a
 * thumbnail.
 */
#include "PhotoListFixture.h"

#include <filesystem>

#include "ImageFiles.h"
#include "PhotoFiles.h"
#include "TempDir.h"
#include "common/AppPaths.h"
#include "common/MutiLanSupport.h"
#include "display/Desktop.h"
#include "ui/photo/ListItemData.h"
#include "ui/photo/UIListItem.h"
#include "ui/skin/UISkinManager.h"
#include "ui/thumb/ThumbManager.h"
#include "win32/Thread.h"

namespace uitest {

namespace fs = std::filesystem;

namespace {

// AddPhotos cuts the fourth photo short; it never gets a thumbnail.
bool IsDamaged(const UI::ListItemData* record) { return record->GetOriPath().Right(11) == L"/photo3.jpg"; }

// Styles the list's Cell items at 170 by 200 and places the Photos list at 540 by 440, with a
// right scroll bar; mark, flag and warn images are written by InPhotoFolder.
const char kSkin[] =
    "<css><CUIForm><Win BkColor=\"255, 255, 255\" MinSize=\"10, 10\"/></CUIForm>"
    "<CUIList><Photos ItemCss=\"Cell\" ItemSize=\"170, 200\" BkColor=\"246, 248, 250\"/>"
    "<Grid ItemCss=\"Cell\" ItemSize=\"100, 120\"/></CUIList>"
    "<CUIListItem><Cell BigPhoto=\"Big\" BottomPanel=\"Bar\" NumberEdit=\"Count\" NumLabel=\"Unit\" "
    "ModifyInchLabel=\"Size\" PixNotEnoughPhoto=\"Warn\" ClippedFlagPhoto=\"Flag\" PreserveFlagPhoto=\"Flag\">"
    "<DefaultImage File=\"%SysBmp/defaultimage.png\"/></Cell></CUIListItem>"
    "<CUIPhotoEx><Big ListItemPhoto=\"true\"><SelectedImage File=\"mark.png\"/></Big>"
    "<Flag><BkImage File=\"flag.png\"><EdgeCenter mid=\"0, 0, 16, 16\"/></BkImage></Flag></CUIPhotoEx>"
    "<CUIPhoto><Warn><BkImage File=\"warn.png\"><EdgeCenter mid=\"0, 0, 16, 16\"/></BkImage></Warn></CUIPhoto>"
    "<CUIPanel><Bar BkColor=\"40, 40, 40\"/></CUIPanel>"
    "<CUIEditEx><Count><Font FontFace=\"SimSun\" FontSize=\"12\"/></Count></CUIEditEx>"
    "<CUILabel><Unit><Font FontFace=\"SimSun\" FontSize=\"12\"/></Unit><Size><Font FontFace=\"SimSun\" FontSize=\"12\"/></Size></CUILabel>"
    "<CUIScrollBar><VScrollBar IsHorz=\"false\" BkImage=\"\"/></CUIScrollBar></css>"
    "<ass><CUIList><Photos Size=\"540, 440\" AnchorStyle=\"topleft\" Margin=\"10, 10, 0, 0\"/></CUIList>"
    "<CUIScrollBar><VScrollBar Size=\"16, 0\" DockStyle=\"right\"/></CUIScrollBar>"
    "<CUIButton><VSUpBotton Size=\"0, 16\" DockStyle=\"top\"/><VSDownButton Size=\"0, 16\" DockStyle=\"bottom\"/>"
    "</CUIButton></ass>";
// One CUIList named Photos, which Open looks up by that name.
const char kBuild[] = "<PhotoForm css=\"Win\"><Photos type=\"CUIList\" css=\"Photos\" ass=\"Photos\"/></PhotoForm>";

// An ARGB image of w by h filled with a single colour.
juce::Image Solid(int w, int h, juce::Colour c) {
  juce::Image image(juce::Image::ARGB, w, h, true);
  image.clear(image.getBounds(), c);
  return image;
}

}  // namespace

bool InPhotoFolder() {
  Files files = SkinTheme(kSkin, "", kBuild);
  // The default image and string table come from the source tree and join the theme's files before
  // they are written.
  files["SysBmp/defaultimage.png"] = dorvtest::ReadFile(fs::path(DORV_SOURCE_DIR) / "ui/photo/SysBmp/defaultimage.png");
  files["Theme/gdstrings.ini"] = dorvtest::ReadFile(fs::path(DORV_THEME_SOURCE_DIR) / "gdstrings.ini");
  // On failure no images are written and no singleton is started.
  if (!InProgramFolder(files)) return false;
  const fs::path root(Common::GetAppPath().str());
  fs::create_directories(root / "Theme/Default/images");
  WritePng(root / "Theme/Default/images/mark.png", Solid(15, 15, juce::Colour(45, 127, 249)));
  WritePng(root / "Theme/Default/images/flag.png", Solid(16, 16, juce::Colour(48, 164, 108)));
  WritePng(root / "Theme/Default/images/warn.png", Solid(16, 16, juce::Colour(245, 166, 35)));
  fs::create_directories(root / "thumbs");
  // The empty last element gives the path a trailing separator.
  UI::ThumbManager::SetTempPath(CString((root / "thumbs" / "").wstring()));
  UI::ThumbManager::InitInstance();
  Common::CMutiLanSupport::GetInstance()->LoadStringTable(CString((root / "Theme/gdstrings.ini").wstring()));
  UI::CUISkinManager::GetInstance()->InitSkinData();
  return true;
}

PhotoForm::PhotoForm() : FixtureForm(L"PhotoForm") {}

int PhotoForm::Open(int width, int height, int x, int y) {
  // Listeners are registered only after Make succeeds; the result is 1 only when the Photos list
  // was found too.
  if (!Make(width, height, x, y)) return 0;
  m_list = Get<UI::CUIList>(L"Photos");
  ListenEvent(UI::CUIList::kThumbsDoneEvent, fastdelegate::MakeDelegate(this, &PhotoForm::OnThumbsDone));
  ListenEvent(UI::CUIList::kPhotoCountEvent, fastdelegate::MakeDelegate(this, &PhotoForm::OnPhotoCount));
  return m_list ? 1 : 0;
}

int PhotoForm::OnThumbsDone(UI::CUIControl*, void*) {
  ++m_thumbsDone;
  m_thumbsDoneThread = ::GetCurrentThreadId();
  return 1;
}

int PhotoForm::OnPhotoCount(UI::CUIControl*, void* count) {
  ++m_photoCountEvents;
  // The count arrives as the pointer's integer value, not as a pointed-to object.
  m_lastPhotoCount = reinterpret_cast<intptr_t>(count);
  return 1;
}

// The same folder InPhotoFolder gave ThumbManager.
std::string PhotoForm::ThumbFolder() const { return (fs::path(Common::GetAppPath().str()) / "thumbs").string(); }

void PhotoForm::AddPhotos(int count) {
  const fs::path root(Common::GetAppPath().str());
  const juce::Colour tints[] = {juce::Colour(214, 90, 60), juce::Colour(70, 150, 210), juce::Colour(90, 170, 90),
                                juce::Colour(230, 190, 60), juce::Colour(150, 100, 190)};
  for (int i = 0; i < count; ++i) {
    const std::string name = "photo" + std::to_string(i);
    fs::path file;
    // Widths cycle 400, 440, 480, 520 with i mod 4; the ellipse tint cycles with i mod 5.
    juce::Image picture = Quadrants(400 + 40 * (i % 4), 300);
    {
      juce::Graphics g(picture);
      g.setColour(tints[i % 5]);
      // Graphics is closed by the scope before the picture is encoded below.
      g.fillEllipse(120, 80, 160, 140);
    }
    // i = 1 gives a PNG, i = 2 a JPEG with a thumbnail, i = 3 a truncated JPEG, and i = 7 falls
    // through to a plain JPEG.
    switch (i % 4) {
      case 1:
        file = root / (name + ".png");
        WritePng(file, picture);
        break;
      case 2:
        file = root / (name + ".jpg");
        // Third argument is 6 for i = 2, 10, 18 and so on, else 1.
        WriteJpegWithExif(file, picture, picture.rescaled(160, 120), i % 8 == 2 ? 6 : 1);
        break;
      case 3:
        if (i == 3) {
          file = root / (name + ".jpg");
          // Only the first 200 bytes of the encoding, so IsDamaged can spot this one file by name.
          dorvtest::WriteFile(file, JpegBytes(picture).substr(0, 200));  // damaged: see IsDamaged
          break;
        }
        [[fallthrough]];
      default:
        file = root / (name + ".jpg");
        WriteJpeg(file, picture);
        break;
    }
    auto* record = new UI::ListItemData(CString(file.wstring()));
    record->m_nPrintSize = 1;
    record->SetCanDrag(TRUE);
    m_list->AddItemData(record);
  }
  // Measured once, after every record is in.
  m_list->MeasureItems();
}

// The worker reports done each time its queue runs dry, which can happen while
// AddPhotos is still writing the next file: wait for a report after which every
// photo but the damaged one has its thumbnail.
bool PhotoForm::WaitForThumbnails() {
  // A report counted before this call cannot end the wait.
  const int before = m_thumbsDone;
  return display::Desktop::Get().PumpUntil(
      [&] {
        if (m_thumbsDone <= before) return false;
        for (int i = 0; i < m_list->GetDataCount(); ++i) {
          auto* record = dynamic_cast<UI::ListItemData*>(m_list->GetDataFromIndex(i));
          // Records that are not ListItemData are skipped.
          if (record && record->GetPhotoThumbPath().IsEmpty() && !IsDamaged(record)) return false;
        }
        return true;
      },
      30000);
}

// Stems in list order, so photo1.png reads as photo1.
std::vector<std::string> PhotoForm::Order() {
  std::vector<std::string> names;
  for (int i = 0; i < m_list->GetDataCount(); ++i) {
    auto* record = dynamic_cast<UI::ListItemData*>(m_list->GetDataFromIndex(i));
    names.push_back(fs::path(record->GetOriPath().str()).stem().string());
  }
  return names;
}

CPoint PhotoForm::PhotoCentre(int dataIndex) {
  auto* cell = dynamic_cast<UI::CUIListItem*>(m_list->GetItemFromDataIndex(dataIndex));
  // (-1, -1) when the data index has no item cell.
  if (!cell) return CPoint(-1, -1);
  return cell->GetPhotoBounds().CenterPoint();
}

}  // namespace uitest
