/*
 * Turns the selected layer into an adjustable transform and bakes the result back into it.
 * Entering runs the check, copies the layer's source into a child of a new frame and stores the
 * frame in the document's ERBLayer, where commit and cancel find it. A kept source and its
 * parameters are picked up at the next entry, so repeated transforms need not start from an
 * earlier rendering. The caller must note the layer's master alpha before entering, because commit
 * and cancel take it as an argument.
 */
#include "document/free_transform.h"

#include <cmath>

#include "numerics/numerics.h"

namespace qtx {

namespace {

// The untransformed source of a layer: its kept source when it carries a
// transform, else its pixels.
const TBitmap32& FreeTransformSource(const TBitmapLayerPlus& layer) {
  // Stored parameters alone are not enough: Bitmap already shows their result, so without a kept
  // source its pixels count as a fresh start.
  if (!layer.DataTransform.empty() && layer.SrcBitmap && !layer.SrcBitmap->Empty()) return *layer.SrcBitmap;
  return layer.Bitmap;
}

bool FreeTransformNear(double a, double b) { return std::abs(a - b) < 2.0; }

}  // namespace

int NormalizeFreeTransformAngle(int v) {
  // The second test also sees the first one's result: -180 becomes 180 and then -180 again, the
  // same value that 180 gives. 190 gives -170, while 540 stops at 180.
  if (v <= -180) v += 360;
  if (v >= 180) v -= 360;
  return v;
}

TSinglePoint PivotForTag(int tag, double w, double h) {
  switch (tag) {
    case 2: return {float(w), 0};
    case 3: return {float(w), float(h)};
    case 4: return {0, float(h)};
    case 5: return {0, 0};
    default: return {float(w / 2), float(h / 2)};
  }
}

int PivotTagOf(TSinglePoint pivot, double w, double h) {
  int tag = 0;
  const int order[5] = {5, 2, 4, 3, 1};
  // There is no early exit, so a small copy can match twice: at 3 x 3 a pivot of 0, 0 matches tag
  // 5 and then the centre at 1.5, 1.5, and the answer is 1.
  for (int t : order) {
    const TSinglePoint p = PivotForTag(t, w, h);
    if (FreeTransformNear(pivot.X, p.X) && FreeTransformNear(pivot.Y, p.Y)) tag = t;
  }
  return tag;
}

TFloatPoint FreeTransformUnscaledSize(const TExtRubberBandLayer& frame) {
  TTransformParams p = frame.Params();
  p.Angle = 0;
  p.Skew = {0, 0};
  TAffineTransformation t = TransformMatrix(p);
  t.SrcRect = TFloatRect{0, 0, float(frame.SourceWidth()), float(frame.SourceHeight())};
  const TFloatRect r = t.GetTransformedBounds();
  const double sx = frame.Scaling.X, sy = frame.Scaling.Y;
  return TFloatPoint{sx != 0 ? (double(r.Right) - r.Left) / sx : 0, sy != 0 ? (double(r.Bottom) - r.Top) / sy : 0};
}

bool FreeTransformAllowed(const TDocument* doc) {
  return doc && !doc->Background.Empty() && doc->Selection() != nullptr && doc->Selector == -1;
}

TFreeTransformEntry FreeTransformCheck(TDocument& doc) {
  TBitmapLayerPlus* layer = doc.SelectedBitmapLayer();
  if (!layer || doc.Selector != -1) return TFreeTransformEntry::NoBitmapLayer;
  if (FreeTransformSource(*layer).Empty()) return TFreeTransformEntry::NoBitmapLayer;
  // Unreadable parameters matter only when FreeTransformSource would pick the kept source; the
  // same condition here lets entering dereference the loaded result without another test.
  if (!layer->DataTransform.empty() && layer->SrcBitmap && !layer->SrcBitmap->Empty() &&
      !LoadTransformData(layer->DataTransform))
    return TFreeTransformEntry::BadTransformData;
  return TFreeTransformEntry::Entered;
}

TFreeTransformEntry EnterFreeTransform(TDocument& doc, bool interactive) {
  const TFreeTransformEntry check = FreeTransformCheck(doc);
  if (check != TFreeTransformEntry::Entered) return check;
  TBitmapLayerPlus& layer = *doc.SelectedBitmapLayer();
  auto frame = std::make_unique<TExtRubberBandLayer>();
  frame->Options &= ~(rboShowFrame | rboShowHandles);
  frame->Target = &layer;
  auto copy = std::make_unique<TExtBitmapLayer>();
  copy->Visible = false;
  const TFloatRect loc = layer.Location;
  const TBitmap32& source = FreeTransformSource(layer);
  copy->Bitmap.Assign(source);
  if (&source != &layer.Bitmap) {
    copy->Params() = *LoadTransformData(layer.DataTransform);
    copy->Position = {loc.Left, loc.Top};
  } else {
    copy->Position = {loc.Left, loc.Top};
    copy->PivotPoint = {float(source.Width() / 2.0), float(source.Height() / 2.0)};
    copy->Scaling = {float((double(loc.Right) - loc.Left) / source.Width()),
                     float((double(loc.Bottom) - loc.Top) / source.Height())};
  }
  // A layer shown with no width or height would give a matrix without an
  // inverse: it is taken at its bitmap's size.
  if (copy->Scaling.X == 0) copy->Scaling.X = 1;
  if (copy->Scaling.Y == 0) copy->Scaling.Y = 1;
  const TSinglePoint FreeTransformStartPos = copy->Position;
  // The copy is drawn as the layer is: draw mode, opacity and blend routine.
  copy->Bitmap.DrawMode = layer.Bitmap.DrawMode;
  // Read before the layer's own alpha goes to 0 below; the other way round the copy would be
  // invisible as well.
  copy->Bitmap.MasterAlpha = layer.Bitmap.MasterAlpha;
  copy->Bitmap.OnPixelCombine = layer.Bitmap.OnPixelCombine;
  layer.Bitmap.MasterAlpha = 0;
  frame->Params() = copy->Params();
  frame->ChildLayer = std::move(copy);
  if (interactive) frame->Options |= rboAllowPivotMove;
  frame->Visible = false;
  // The transformed bounds begin where the layer's location began.
  const TFloatRect r = frame->TransformedBounds();
  // Rotation, skew or the pivot can put the bounds' corner away from Position, so the difference
  // is added: a location starting at 40 with bounds starting at 25 moves Position by 15.
  frame->Position.X = float(frame->Position.X + (double(FreeTransformStartPos.X) - r.Left));
  frame->Position.Y = float(frame->Position.Y + (double(FreeTransformStartPos.Y) - r.Top));
  // The shift touched just the frame; the child was filled before it and has to follow before both
  // are shown.
  frame->SyncChild();
  frame->Visible = true;
  frame->ChildLayer->Visible = true;
  doc.ERBLayer = std::move(frame);
  return TFreeTransformEntry::Entered;
}

void CommitFreeTransform(TDocument& doc, uint8_t masterAlpha) {
  if (!doc.ERBLayer) return;
  TExtRubberBandLayer* frame = doc.ERBLayer.get();
  auto* layer = dynamic_cast<TBitmapLayerPlus*>(frame->Target);
  if (!layer || doc.IndexOf(layer) < 0 || !frame->ChildLayer) {
    doc.ERBLayer.reset();
    return;
  }
  TExtBitmapLayer& copy = *frame->ChildLayer;
  copy.Params() = frame->Params();
  const TFloatRect r = frame->TransformedBounds();
  const TPixelCombineEvent combine = layer->Bitmap.OnPixelCombine;
  // Throws when the bounds are too large to hold; the frame, the copy and the
  // layer are then as they were.
  TBitmap32 rendered(RoundInt32(double(r.Right) - r.Left), RoundInt32(double(r.Bottom) - r.Top));
  rendered.Clear(0);
  // The pixels are rendered without opacity or blending, since both go back onto the layer below;
  // left on the copy they would take effect twice.
  copy.Bitmap.DrawMode = dmOpaque;
  copy.Bitmap.MasterAlpha = 255;
  copy.Bitmap.OnPixelCombine = nullptr;
  // Image column r.Left lands on column 0.
  copy.PaintTo(rendered, RoundInt32(-double(r.Left)), RoundInt32(-double(r.Top)));
  layer->Bitmap.AssignPixels(rendered);
  layer->Location = r;
  layer->Bitmap.MasterAlpha = masterAlpha;
  layer->Bitmap.DrawMode = dmCustom;
  layer->Bitmap.OnPixelCombine = combine;
  layer->Bitmap.Changed();
  if (!layer->IsTextLayer()) {
    auto source = std::make_unique<TBitmap32>();
    source->Assign(copy.Bitmap);
    source->DrawMode = dmOpaque;
    layer->SrcBitmap = std::move(source);
  }
  layer->DataTransform = SaveTransformData(copy.Params());
  doc.ERBLayer.reset();
}

void CancelFreeTransform(TDocument& doc, uint8_t masterAlpha) {
  if (!doc.ERBLayer) return;
  TBitmapLayer* target = doc.ERBLayer->Target;
  doc.ERBLayer.reset();
  // Entering left the layer's pixels and location alone, so restoring the alpha is enough.
  if (target && doc.IndexOf(target) >= 0) target->Bitmap.MasterAlpha = masterAlpha;
}

}  // namespace qtx
