// The display component's readiness reports the device's real state: a
// picture that cannot be shown (its texture could not be made again after
// a reset) makes DisplayReady false and presents nothing, until the device
// can show it again.
#include <gtest/gtest.h>

#include <utility>

#include "render/display.h"

namespace {

class TFakeDevice final : public IDisplayDevice {
 public:
  bool Usable = true;
  bool LostOnce = false;
  int Presented = 0, Cleared = 0;

  bool Open(bool, const TDisplayMode& requested, TDisplayMode& obtained) override {
    obtained = requested;
    return true;
  }
  void Present(const TSurface&) override { ++Presented; }
  bool TakeLost() override { return std::exchange(LostOnce, false); }
  bool VisibleUsable() override { return Usable; }
  void ClearVisible() override { ++Cleared; }
  void Close() override {}
};

TEST(DisplayReady, ReportsWhetherTheVisiblePictureCanBeShown) {
  TFakeDevice device;
  TDXDraw draw;
  draw.Attach(&device, nullptr);
  ASSERT_TRUE(draw.Initialize());
  EXPECT_TRUE(draw.DisplayReady());

  // Lost, and the device cannot make its picture again: restored black, but
  // not ready, and frames are not presented.
  FillSurface(draw.Surface, 0x1234);
  device.LostOnce = true;
  device.Usable = false;
  const int clearedBefore = device.Cleared;
  EXPECT_FALSE(draw.DisplayReady());
  EXPECT_EQ(draw.Surface.Pixel(0, 0), 0);
  EXPECT_EQ(device.Cleared, clearedBefore + 1);
  draw.PresentFrame();
  EXPECT_EQ(device.Presented, 0);

  // Still unusable without a new loss: still not ready.
  EXPECT_FALSE(draw.DisplayReady());
  // The device can show its picture again: ready, and frames go out.
  device.Usable = true;
  EXPECT_TRUE(draw.DisplayReady());
  draw.PresentFrame();
  EXPECT_EQ(device.Presented, 1);
  draw.Finalize();
}

}  // namespace
