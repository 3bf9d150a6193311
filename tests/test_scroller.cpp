// The scroller: the text table, the rows' start values and movement, the
// window in which a row is drawn, and what it leaves on the canvas.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scenes/scene_steps.h"
#include "tests/test_scene_fixture.h"

namespace {

// Rows are indexed 1 to 80, so slot 0 of the flag table stays unused; a row must be empty exactly
// when it is listed, and a filled row may not start or end with a space.
TEST(ScrollLines, EightyRowsWithTheEmptyRowsInTheirPlaces) {
  const int empty[] = {10, 15, 20, 24, 29, 33, 34, 36, 37, 38, 40, 41, 42, 43, 44, 50, 52, 53, 55,
                       58, 62, 63, 65, 66, 69, 71, 74, 76, 77, 78, 80};
  bool isEmpty[81] = {};
  for (int n : empty) isEmpty[n] = true;
  for (int n = 1; n <= 80; ++n) {
    const std::string text = ScrollLines[n];
    EXPECT_EQ(text.empty(), isEmpty[n]) << n;
    if (!text.empty()) {
      EXPECT_NE(text.front(), ' ') << n;
      EXPECT_NE(text.back(), ' ') << n;
    }
  }
  const struct { int n; const char* text; } samples[] = {
      {1, "still"}, {8, "predictable"}, {12, "that minimalisms"}, {23, "nor you money"},
      {26, "010111110101000110"}, {47, "some sort of hidden part"}, {56, "all dudes @ #quarzlab"},
      {67, "don't forget to check out"}, {73, "of ideas for this scroll text"},
      {79, "wir lieben euch alle ;-)"},
  };
  for (const auto& s : samples) EXPECT_STREQ(ScrollLines[s.n], s.text) << s.n;
  // rfind from position 0 can only match at the start, so this checks that the row begins with the
  // prefix.
  EXPECT_EQ(std::string(ScrollLines[68]).rfind("www.", 0), 0u);  // the makers' web address
}

TEST(ScrollWindow, RowsBetweenMinus20And370ExclusiveAreDrawn) {
  // Going by the cases, the top is Y + 360 rounded half to even: 9.5 gives 369.5 and so 370, 8.5
  // gives 368.5 and so 368, and -379.5 gives -20. A row is drawn only when its top lies strictly
  // between -20 and 370.
  const struct { double y; int32_t top; bool inView; } cases[] = {
      {9.0, 369, true},   {9.5, 370, false},  {8.5, 368, true},   {10.0, 370, false},
      {-379.0, -19, true}, {-379.5, -20, false}, {-380.0, -20, false}, {-378.5, -18, true},
      {22.0, 382, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScrollRowTop(c.y), c.top) << c.y;
    EXPECT_EQ(ScrollRowInView(ScrollRowTop(c.y)), c.inView) << c.y;
  }
}

// Every character a solid 6 x 10 block from the text's top, so that drawn
// rows show as black boxes.
class TBlockFonts final : public IFontEngine {
 public:
  // Every one of the 60 bytes is nonzero, so every pixel of the 6 by 10 glyph is set.
  TBlockFonts() { std::memset(Bits, 1, sizeof Bits); }
  TFontMetrics Metrics(const TFont&) override { return {10, 12}; }
  const TGlyph* Glyph(const TFont&, uint8_t) override { return &Block; }

 private:
  uint8_t Bits[60];
  TGlyph Block{0, 10, 6, 10, 7, Bits};
};

TBlockFonts& BlockFonts() {
  // A function-local static lives for the whole test program, so it outlives each fixture's show,
  // which keeps a pointer to it.
  static TBlockFonts fonts;
  return fonts;
}

struct Scroller : SceneTest {
  Scroller() : SceneTest({}, 3u, &BlockFonts()) {}
  void SetUp() override {
    SceneTest::SetUp();
    F->TimeStep = 1.0;
  }
  // The topmost row holding a black pixel, or -1.
  int32_t TopInk() {
    // The tests fill the frame white first, so the first zero pixel found in this top-down scan is
    // ink from a drawn row.
    const TSurface& f = Frame();
    for (int32_t y = 0; y < f.Height; ++y)
      for (int32_t x = 0; x < f.Width; ++x)
        if (f.Pixel(x, y) == 0) return y;
    return -1;
  }
};

TEST_F(Scroller, StartValuesAndMovementByTimeStep) {
  // Row n starts at 20 * n + 2, so row 1 is at 22 and row 80 at 1602. One call then lowers every Y
  // by the TimeStep.
  EXPECT_EQ(F->ScrollRows[1].Y, 22.0);
  EXPECT_EQ(F->ScrollRows[80].Y, 1602.0);
  EXPECT_STREQ(F->ScrollRows[68].Text, ScrollLines[68]);
  F->TimeStep = 2.5;
  F->DrawScroller();
  for (int n = 1; n <= 80; ++n) EXPECT_EQ(F->ScrollRows[n].Y, 20.0 * n + 2 - 2.5) << n;
}

TEST_F(Scroller, RowOneFirstShowsOnTheThirteenthCall) {
  TSurface& frame = F->DXDraw1.Surface;
  FillSurface(frame, 0xFFFF);
  // Twelve steps of 1 take row 1 from 22 to 10, which gives top 370 and so no ink. The thirteenth
  // call gives 9 and top 369.
  for (int call = 1; call <= 12; ++call) F->DrawScroller();
  EXPECT_EQ(F->ScrollRows[1].Y, 10.0);  // s = 370: not yet
  EXPECT_EQ(TopInk(), -1);
  F->DrawScroller();
  EXPECT_EQ(TopInk(), 369);
  EXPECT_EQ(frame.Pixel(160, 369), 0);  // the text starts at x = 160
  EXPECT_EQ(frame.Pixel(159, 369), 0xFFFF);
}

TEST_F(Scroller, YOfNineAndAHalfRoundsToTenAndIsNotDrawn) {
  TSurface& frame = F->DXDraw1.Surface;
  FillSurface(frame, 0xFFFF);
  // One call gives 9.5, whose top 369.5 rounds to the even 370, so nothing is drawn. The next call
  // gives 8.5, whose top 368.5 rounds to 368.
  F->ScrollRows[1].Y = 10.5;
  F->DrawScroller();  // 9.5 -> 10 -> s = 370
  EXPECT_EQ(TopInk(), -1);
  F->DrawScroller();  // 8.5 -> 8 -> s = 368
  EXPECT_EQ(TopInk(), 368);
}

TEST_F(Scroller, SetsTheFontOnlyForRowsItDraws) {
  // The canvas starts with values unlike the scroller's, so a call that draws no row must leave
  // the font alone. It still sets the brush to clear and holds no context afterwards.
  TCanvas& canvas = F->DXDraw1.SurfaceCanvas();
  canvas.Font.SetName("arial");
  canvas.Font.Size = 9;
  canvas.Font.Color = 0xFFFFFF;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  F->DrawScroller();  // no row in view yet
  EXPECT_STREQ(canvas.Font.Name, "arial");
  EXPECT_EQ(canvas.Font.Size, 9);
  EXPECT_EQ(canvas.Font.Color, 0xFFFFFFu);
  EXPECT_EQ(canvas.Brush.Style, TBrushStyle::bsClear);
  EXPECT_FALSE(canvas.HasContext());
  for (int call = 2; call <= 13; ++call) F->DrawScroller();
  EXPECT_STREQ(canvas.Font.Name, "verdana");
  EXPECT_EQ(canvas.Font.Size, 20);
  EXPECT_EQ(canvas.Font.Color, 0u);
  EXPECT_EQ(canvas.Font.Charset, DEFAULT_CHARSET);  // left as the reset set it
  EXPECT_FALSE(canvas.HasContext());
}

TEST_F(Scroller, RowsNeverWrap) {
  // 60 calls of 50 move every row up by 3000, so row 80 ends near -1398, above the window. Y keeps
  // falling on later calls and never returns to the bottom.
  F->TimeStep = 50.0;
  for (int call = 0; call < 60; ++call) F->DrawScroller();  // 3000 units: all rows past the top
  FillSurface(F->DXDraw1.Surface, 0xFFFF);
  F->DrawScroller();
  EXPECT_EQ(TopInk(), -1);
  EXPECT_EQ(F->ScrollRows[80].Y, 1602.0 - 61 * 50.0);
}

}  // namespace
