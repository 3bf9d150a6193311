/*
 * Opens the device in the requested mode, sizes the frame surface from what the device obtained,
 * and presents that surface each frame. PresentFrame goes through DisplayReady, which needs a
 * successful Initialize and restores lost surfaces before anything is shown.
 */
#include "render/display.h"

bool TDXDraw::Initialize() {
  if (Device == nullptr) return false;
  const bool fullScreen = (Options & doFullScreen) != 0;
  TDisplayMode requested = Display;
  requested.Width = SurfaceWidth;
  requested.Height = SurfaceHeight;
  if (!Device->Open(fullScreen, requested, Obtained)) return false;
  Surface.Allocate(Obtained.Width, Obtained.Height, LayoutFromGreenMask(Obtained.GreenMask), Obtained.Pitch);
  ClearAndMakeImages();
  IsInitialized = true;
  return true;
}

void TDXDraw::Finalize() {
  if (!IsInitialized) return;
  IsInitialized = false;
  if (Device != nullptr) Device->Close();
}

bool TDXDraw::RestoreIfLost() {
  // TakeLost reports a loss only once, so it is read on every call, before the frame surface's own
  // Lost flag is checked.
  const bool deviceLost = Device->TakeLost();
  if (!deviceLost && !Surface.Lost) return Device->VisibleUsable();
  // Both surfaces are restored and filled black, and the images made anew;
  // the answer is whether both can be used now.
  Surface.Lost = false;
  ClearAndMakeImages();
  return Surface.Exists() && Device->VisibleUsable();
}

void TDXDraw::ClearAndMakeImages() {
  FillSurface(Surface, 0);
  Device->ClearVisible();
  if (ImageList != nullptr) ImageList->Prepare(Surface.Layout);
}

bool TDXDraw::DisplayReady() {
  if (!IsInitialized || Device == nullptr || !Surface.Exists()) return false;
  return RestoreIfLost();
}

void TDXDraw::PresentFrame() {
  if (!DisplayReady()) return;
  Device->Present(Surface);
}

TCanvas& TDXDraw::SurfaceCanvas() {
  // The canvas is attached to the surface and font engine only at its first request.
  if (!CanvasCreated) {
    Canvas.Attach(&Surface, Fonts);
    CanvasCreated = true;
  }
  return Canvas;
}
