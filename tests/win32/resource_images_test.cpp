// Pictures from the program's resources: the image an .ico file offers for a
// size, icons at the sizes each DPI needs, the background and its shape.
#include "win32/resource_images.h"

#include "win32/resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tindrel::win32 {
namespace {

// An .ico file whose images are `sizes` pixels wide, each image's bytes
// filled with its size so the pick can be told apart.
std::vector<std::uint8_t> IcoFile(const std::vector<int>& sizes) {
  // The header is three little-endian 16-bit fields: reserved 0, type 1 for icons, and the image
  // count.
  std::vector<std::uint8_t> file = {0, 0, 1, 0, static_cast<std::uint8_t>(sizes.size()), 0};
  // Image data follows the 6-byte header and the 16-byte directory entries. With three images it
  // starts at 6 + 48 = 54, and the 4-byte images lie at 54, 58 and 62.
  const size_t data_start = 6 + 16 * sizes.size();
  for (size_t i = 0; i < sizes.size(); ++i) {
    const std::uint32_t offset = static_cast<std::uint32_t>(data_start + 4 * i);
    // One byte cannot hold 256, so the format writes that width and height as 0.
    const std::uint8_t w = sizes[i] == 256 ? 0 : static_cast<std::uint8_t>(sizes[i]);
    // Bytes 8 to 11 hold the image length, 4, and bytes 12 to 15 its offset. Only the low two
    // offset bytes are filled in, which limits these files to offsets below 65536.
    const std::uint8_t entry[16] = {w, w, 0, 0, 1, 0, 32, 0, 4, 0, 0, 0,
                                    static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8), 0, 0};
    file.insert(file.end(), entry, entry + 16);
  }
  // The 256 image is filled with 255, the largest byte value, and the test below maps it the same
  // way.
  for (int size : sizes) file.insert(file.end(), 4, static_cast<std::uint8_t>(size == 256 ? 255 : size));
  return file;
}

struct PickCase {
  std::vector<int> sizes;
  int wanted;
  int picked;
};

class PickIconImageTest : public ::testing::TestWithParam<PickCase> {};

TEST_P(PickIconImageTest, TakesTheSmallestAtLeastAsLargeElseTheLargest) {
  const std::vector<std::uint8_t> file = IcoFile(GetParam().sizes);
  const auto image = PickIconImage(file, GetParam().wanted);
  ASSERT_EQ(image.size(), 4u);
  EXPECT_EQ(image[0], GetParam().picked == 256 ? 255 : GetParam().picked);
}

// Wanting 20 from 16, 24, 32 gives 24; wanting 40 gives 32, as nothing is large enough. The
// unsorted list shows that the order of entries does not matter, and the last case needs the 0
// width byte to be read as 256.
INSTANTIATE_TEST_SUITE_P(Sizes, PickIconImageTest,
                         ::testing::Values(PickCase{{16, 24, 32}, 16, 16}, PickCase{{16, 24, 32}, 20, 24},
                                           PickCase{{32, 16, 24}, 24, 24}, PickCase{{16, 24, 32}, 40, 32},
                                           PickCase{{16, 24, 32}, 8, 16}, PickCase{{48, 256}, 100, 256}));

// Apart from the bare three-byte header, each case damages one thing in a valid 26-byte file with
// a single image. The parameterised cases run under the suite name Sizes/PickIconImageTest, so
// this plain TEST does not clash with their fixture.
TEST(PickIconImageTest, RejectsMalformedFiles) {
  std::vector<std::uint8_t> file = IcoFile({16});
  EXPECT_THROW(PickIconImage(std::vector<std::uint8_t>{0, 0, 1}, 16), std::runtime_error) << "short header";
  std::vector<std::uint8_t> cursor = file;
  cursor[2] = 2;  // a cursor file
  EXPECT_THROW(PickIconImage(cursor, 16), std::runtime_error);
  // Ten bytes keep the header and only four bytes of the 16-byte directory entry.
  std::vector<std::uint8_t> truncated(file.begin(), file.begin() + 10);
  EXPECT_THROW(PickIconImage(truncated, 16), std::runtime_error) << "directory cut short";
  std::vector<std::uint8_t> outside = file;
  // The low offset byte of the first entry becomes 240, well past the 26 bytes of the file.
  outside[6 + 12] = 0xF0;  // image offset beyond the file
  EXPECT_THROW(PickIconImage(outside, 16), std::runtime_error);
  std::vector<std::uint8_t> empty = file;
  empty[4] = 0;
  EXPECT_THROW(PickIconImage(empty, 16), std::runtime_error) << "no images";
}

class ProgramResourcesTest : public ::testing::TestWithParam<int> {};

TEST_P(ProgramResourcesTest, EveryKindIconLoadsAtTheSizeOfTheDpi) {
  const int size = GetParam();
  for (const wchar_t* name : kKindIconResources) {
    UniqueIcon icon = LoadIconResource(::GetModuleHandleW(nullptr), name, size);
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(icon.get(), &info));
    // GetIconInfo hands out new bitmaps that the caller must delete, so both are owned here, the
    // unused mask included.
    UniqueBitmap colour(info.hbmColor);
    UniqueBitmap mask(info.hbmMask);
    BITMAP bitmap{};
    ASSERT_TRUE(::GetObjectW(colour.get(), sizeof bitmap, &bitmap));
    EXPECT_EQ(bitmap.bmWidth, size);
    EXPECT_EQ(bitmap.bmHeight, size);
  }
}

// A 16-pixel icon at 96, 144 and 192 DPI: 16, 16 * 1.5 = 24 and 16 * 2 = 32.
INSTANTIATE_TEST_SUITE_P(Dpis, ProgramResourcesTest, ::testing::Values(16, 24, 32));

TEST(ProgramResourcesTest, TheBackgroundScalesAndItsOpaquePartIsTheWhitePanel) {
  // The second size is the first times 1.5, so the same checks run on a scaled picture.
  for (const auto& [width, height] : {std::pair{620, 480}, std::pair{930, 720}}) {
    const TPremultipliedBitmap picture =
        LoadPngResource(::GetModuleHandleW(nullptr), kBackgroundResource, width, height);
    ASSERT_EQ(picture.width, width);
    ASSERT_EQ(picture.height, height);
    EXPECT_EQ(picture.AlphaAt(0, 0), 0) << "transparent corner";
    EXPECT_EQ(picture.AlphaAt(width / 2, height / 2), 255);
    EXPECT_GT(picture.AlphaAt(width / 2, 2), 0) << "shadow";
    EXPECT_LT(picture.AlphaAt(width / 2, 2), 255);
    UniqueRegion region = OpaqueRegion(picture);
    EXPECT_TRUE(::PtInRegion(region.get(), width / 2, height / 2));
    // Partly transparent shadow pixels stay outside the region; only fully opaque ones belong to
    // it.
    EXPECT_FALSE(::PtInRegion(region.get(), width / 2, 2));
    EXPECT_FALSE(::PtInRegion(region.get(), 7, 7)) << "the rounded corner is cut";
  }
}

TEST(ProgramResourcesTest, AMissingResourceNamesItself) {
  try {
    RawResource(::GetModuleHandleW(nullptr), L"NoSuchPicture");
    // Without this, a call that returned normally would let the test pass.
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("NoSuchPicture"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tindrel::win32
