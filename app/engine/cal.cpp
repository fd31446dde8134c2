/*
 * Keeps the state around the engine's operations: working image, visible result, batch flag and
 * busy cursor. Results travel from bmap to Prima through SetPrima, which then tells the host. The
 * paste methods go the other way round, showing a stored bitmap first and then copying it into
 * bmap.
 */
#include "engine/cal.h"

#include "engine/bitmap_helpers.h"
#include "progress/progress.h"

namespace qtx {

namespace {

// The engine without a program around it: nothing to show, no image source.
class TNullEngineHost final : public IEngineHost {
 public:
  void SetBusyCursor(bool) override {}
  void VisibleResultChanged(const TBitmap32&) override {}
  void GetImageSource(TBitmap32&) override {}
};

}  // namespace

IEngineHost& NullEngineHost() {
  // One shared instance stands in whenever no host is given, so FHost is never null and its
  // callers need no check.
  static TNullEngineHost host;
  return host;
}

TCal::TCal(IEngineHost* host) : FHost(host ? host : &NullEngineHost()) {
  GradBmp.SetSize(75, 75);
  bmap.SetSize(256, 256);
  bmap.Clear(clBlack32);
  LiteRay = MakeLiteRay();
  SetPrima(bmap);
}

// ---------------------------------------------------------------- frame

void TCal::PushBusy() {
  // Only the outermost push shows the cursor; nested frames just raise the depth.
  if (FBusyDepth++ == 0) FHost->SetBusyCursor(true);
}

void TCal::PopBusy() {
  // The depth test absorbs a pop without a push, as when SetFastMode(true) is followed by EndDraw.
  if (FBusyDepth > 0 && --FBusyDepth == 0) FHost->SetBusyCursor(false);
}

void TCal::SetPrima(const TBitmap32& from) {
  if (&from != &Prima) Prima.Assign(from);
  FHost->VisibleResultChanged(Prima);
}

void TCal::Publish() { SetPrima(bmap); }

// ---------------------------------------------------------------- batch mode

void TCal::BeginDraw() {
  // Batches do not nest: a second BeginDraw is ignored, and the first EndDraw closes the batch.
  if (FFastMode) return;
  FFastMode = true;
  PushBusy();
}

void TCal::EndDraw() {
  EndDrawLayers();
  Publish();
}

void TCal::EndDrawLayers() {
  if (!FFastMode) return;
  FFastMode = false;
  PopBusy();
}

// ---------------------------------------------------------------- MAP buffer

void TCal::CopyToBuffer() {
  Progress().Pump();
  // Must come before the copy, since buf is taken from Prima, which may be stale inside a batch.
  Publish();
  CopyMe(buf, Prima);
  imBuffer.Assign(buf);
  imBuffer.DrawMode = dmBlend;
  PasteBuffertoImageEnabled = true;
}

void TCal::PasteBufferToImage() {
  SetPrima(buf);
  CopyMe(bmap, buf);
}

void TCal::PasteGradientToImage() {
  SetPrima(GradBmp);
  CopyMe(bmap, GradBmp);
}

// ---------------------------------------------------------------- helpers

void TCal::TintMe(uint16_t rd, uint16_t gr, uint16_t bl) { TintBitmap(bmap, rd, gr, bl); }

void TCal::Erase() {
  Prima.Clear(clBlack32);
  CopyMe(bmap, Prima);
  FHost->VisibleResultChanged(Prima);
  Progress().StepIt();
}

void TCal::TexErase() {
  Prima.Clear(0xFF7F7F7Fu);
  FHost->VisibleResultChanged(Prima);
}

void TCal::ResetTmpBitmap() {
  for (TBitmap32* b : {&GradBmp, &bmap, &buf, &tBufr, &imBuffer, &imGrad}) b->SetSize(10, 10);
  // A 256 x 100 result shrinks, a 200 x 200 one stays.
  if (std::max(Prima.Width(), Prima.Height()) > 200) {
    Prima.SetSize(10, 10);
    FHost->VisibleResultChanged(Prima);
  }
}

}  // namespace qtx
