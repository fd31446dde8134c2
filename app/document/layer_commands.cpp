/*
 * Carries out the editing commands on a document's layers, image size and rectangular selection,
 * changing the document in place. A pending selection is itself an entry in the layer list, and
 * doc.Selector holds its index or -1, so commands that turn it into something else or delete it
 * reset Selector first. Commands that record an undo point do so before they replace pixels or
 * reorder layers. ShownPart works out the picture in sight inside a rectangle; converting, cutting
 * and copying use it, and ClearShownPart removes the same pixels again for a cut. MLBringToFront
 * puts the mask overlay back on top after layers were added or moved.
 */
#include "document/layer_commands.h"

#include <algorithm>
#include <cmath>

#include "document/blend_modes.h"
#include "numerics/number_text.h"
#include "numerics/numerics.h"

namespace qtx {

namespace {

int BitmapLayerCount(const TDocument& doc) {
  int n = 0;
  for (int i = 0; i < doc.LayerCount(); ++i) n += dynamic_cast<TBitmapLayerPlus*>(doc.Layer(i)) != nullptr;
  return n;
}

// Copies the part of `src` inside r (which lies inside src) into a new bitmap.
TBitmap32 CopyPart(const TBitmap32& src, const TRect& r) {
  // An empty rectangle still gives a 1 x 1 bitmap, so callers need no special case for it.
  TBitmap32 part(std::max(r.Width(), 1), std::max(r.Height(), 1));
  part.Draw(0, 0, r, src);  // a fresh bitmap draws opaque: a plain copy
  return part;
}

// Selector is a position and not a pointer, so it goes stale when layers before it are removed or
// moved.
TBitmapLayer* PendingSelection(TDocument& doc) {
  if (doc.Selector == -1) return nullptr;
  return doc.Layer(doc.Selector);
}

// The scope opens and closes within this one line, so whatever the caller changes comes after it
// has ended.
void UndoPoint(TDocument& doc) { ModifyScope scope(doc.UndoRedo()); }

// The first steps of converting, cutting and copying: a too-small rectangle
// is widened, an undo point taken and the rectangle clamped into the image.
// Gives the pixel rectangle and the background's part inside it.
TBitmap32 TakeSelectionPart(TDocument& doc, TBitmapLayer& sel, bool forConvert, TRect& p) {
  if (SelectionTooSmall(sel.Location)) {
    // A selection of 2 x 3 grows to 7 x 8. This happens before the undo point, which therefore
    // sees the widened rectangle.
    sel.Location.Right += 5;
    sel.Location.Bottom += 5;
  }
  UndoPoint(doc);
  // A converted selection stops being pending and lives on as an ordinary layer; for cut and copy
  // it stays pending.
  if (forConvert) doc.Selector = -1;
  sel.Location = ClampSelection(sel.Location, doc.Background.Width(), doc.Background.Height(), forConvert);
  // SelectionPixelRect gives at least one pixel even for a selection beyond the right or bottom
  // edge, so the result still has to be cut to the image.
  p = IntersectRect(SelectionPixelRect(sel.Location), doc.Background.BoundsRect());
  return CopyPart(doc.Background, p);
}

// Clears what ShownPart takes from the layers inside the pixel rectangle p:
// in every visible layer other than `skip` and the mask overlay, the bitmap
// pixels whose centres the layer shows inside p become transparent. Pixels
// outside p and hidden layers stay as they are.
void ClearShownPart(TDocument& doc, const TBitmapLayer* skip, const TRect& p) {
  for (int i = 0; i < doc.LayerCount(); ++i) {
    TBitmapLayer* layer = doc.Layer(i);
    // The same test as in ShownPart; if the two drift apart, a cut would remove other pixels than
    // it copied.
    if (layer == skip || layer == doc.MaskLayer() || !layer->Visible || layer->Bitmap.Empty()) continue;
    const TRect l = layer->PixelRect();
    // Also sorts out a layer with an empty rectangle, so the scales used as divisors below are not
    // zero.
    if (IntersectRect(l, p).IsEmpty()) continue;
    TBitmap32& b = layer->Bitmap;
    // The bitmap columns and rows whose centres fall inside p (the layer is
    // stretched over l).
    const double sx = double(l.Width()) / b.Width(), sy = double(l.Height()) / b.Height();
    // Column k has its centre at origin + (k + 0.5) * scale, and this gives the first k whose
    // centre is at or past the edge. With origin 0, scale 2 and p from 3 to 7 the results are 1
    // and 3, so columns 1 and 2 (centres 3 and 5) are cleared. The right end is exclusive, so
    // adjoining rectangles never claim the same column.
    const auto first = [](int edge, int origin, double scale) {
      return int(std::ceil((edge - origin) / scale - 0.5));
    };
    const TRect r = IntersectRect(TRect{first(p.Left, l.Left, sx), first(p.Top, l.Top, sy),
                                        first(p.Right, l.Left, sx), first(p.Bottom, l.Top, sy)},
                                  b.BoundsRect());
    // Happens with a strongly enlarged layer when p falls between two pixel centres.
    if (r.IsEmpty()) continue;
    // A layer drawn opaque shows every pixel whole: it becomes a blended
    // layer of opaque pixels, which looks the same and can hold a hole.
    if (b.DrawMode == dmOpaque) {
      b.ResetAlpha(255);
      b.DrawMode = dmBlend;
      b.MasterAlpha = 255;
    }
    // In a dmTransparent layer a hole is made of the key colour in OuterColor; in the other modes
    // it is transparent black.
    b.FillRectS(r, b.DrawMode == dmTransparent ? b.OuterColor : 0);
    b.Changed();
    // The pixels are no longer those of the layer's transform: a later free
    // transform starts from them, not from the source before the cut.
    if (auto* l = dynamic_cast<TBitmapLayerPlus*>(layer); l && !l->IsTextLayer() && !l->DataTransform.empty()) {
      l->DataTransform.clear();
      if (l->SrcBitmap) l->SrcBitmap->SetSize(0, 0);
    }
  }
}

}  // namespace

// Works upwards from a copy of the background's pixels in p, which must lie inside the background.
// Each layer in sight is drawn into two scratch bitmaps: alone over transparent black, giving its
// colour and coverage, and over the picture so far made opaque, giving the view's mix. The alpha
// of the picture below then decides per pixel which of the two counts. `covered` turns true as
// soon as one layer has a non-zero alpha at some pixel of p.
TBitmap32 ShownPart(const TDocument& doc, const TBitmapLayer* skip, const TRect& p, bool& covered) {
  TBitmap32 out = CopyPart(doc.Background, p);
  // A background drawn opaque shows its pixels whole whatever alpha they store, so the stored
  // alpha must not reach the weighing below.
  if (doc.Background.DrawMode == dmOpaque) out.ResetAlpha(255);
  covered = false;
  const int w = out.Width(), h = out.Height();
  for (int i = 0; i < doc.LayerCount(); ++i) {
    const TBitmapLayer* layer = doc.Layer(i);
    if (layer == skip || layer == doc.MaskLayer() || !layer->Visible || layer->Bitmap.Empty()) continue;
    const TRect l = layer->PixelRect();
    // The layer's rectangle relative to p. It is left unclipped, since cutting it would change how
    // the bitmap is stretched.
    const TRect r{l.Left - p.Left, l.Top - p.Top, l.Right - p.Left, l.Bottom - p.Top};
    if (IntersectRect(r, out.BoundsRect()).IsEmpty()) continue;
    // How much of the layer shows at each pixel, with its own colour.
    TBitmap32 own = layer->Bitmap;
    // `own` is a copy, so these changes do not reach the document's layer. An opaque layer covers
    // fully whatever alpha its pixels store.
    if (own.DrawMode == dmOpaque) own.ResetAlpha(255);
    // Pixels of the key colour are not shown, so they must count as no coverage.
    if (own.DrawMode == dmTransparent)
      for (int64_t k = 0, n = int64_t(own.Width()) * own.Height(); k < n; ++k)
        if (own.Bits()[k] == own.OuterColor) own.Bits()[k] = 0;
    own.DrawMode = dmBlend;
    TBitmap32 cover(w, h);
    cover.Clear(0);
    cover.Draw(r, own.BoundsRect(), own);
    // The layer over the picture below taken as opaque, as the view mixes it.
    TBitmap32 mixed = out;
    mixed.ResetAlpha(255);
    mixed.Draw(r, layer->Bitmap.BoundsRect(), layer->Bitmap);
    for (int y = 0; y < h; ++y) {
      const TColor32* c = cover.ScanLine(y);
      const TColor32* m = mixed.ScanLine(y);
      TColor32* o = out.ScanLine(y);
      for (int x = 0; x < w; ++x) {
        const int la = AlphaComponent(c[x]);
        // The layer does not show here, so the picture below stays untouched and `covered` is not
        // set.
        if (la == 0) continue;
        covered = true;
        const int ba = AlphaComponent(o[x]);
        if (ba == 255) {
          o[x] = m[x] | 0xFF000000u;
        } else if (ba == 0) {
          o[x] = c[x];
        } else {
          // The mixed colour where the picture below shows, the layer's own
          // where it does not; 255 times the resulting alpha below.
          const int a255 = la * 255 + ba * (255 - la);
          // The weights ba * 255 and la * (255 - ba) add up to a255, so a channel cannot leave
          // 0..255. With la = ba = 128, a255 is 32640 + 16256 = 48896 and the alpha becomes 192; a
          // mixed value of 100 and a layer value of 200 give 133. The added halves round to
          // nearest, and the largest sum, about 16.6 million, fits an int.
          TColor32 v = TColor32((a255 + 127) / 255) << 24;
          for (int shift = 0; shift < 24; shift += 8) {
            const int mc = (m[x] >> shift) & 0xFF, lc = (c[x] >> shift) & 0xFF;
            v |= TColor32((mc * ba * 255 + lc * la * (255 - ba) + a255 / 2) / a255) << shift;
          }
          o[x] = v;
        }
      }
    }
  }
  return out;
}

// ---------------------------------------------------------------- layers

void MLBringToFront(TDocument& doc) {
  TMaskLayer* mask = doc.MaskLayer();
  if (!mask || doc.LayerCount() < 2) return;
  doc.MoveLayer(doc.IndexOf(mask), doc.LayerCount() - 1);
  // The overlay lies above the other layers and would otherwise stand between the mouse and them.
  mask->MouseEvents = false;
}

void SelectNewLayer(TDocument& doc, TBitmapLayer* layer) {
  if (doc.Mode == tmSelect) doc.SetSelection(layer);
  MLBringToFront(doc);
  // Named last, because raising the mask can shift the new layer: one at index 3 above a mask at
  // index 2 moves down to 2 and is numbered 3.
  if (auto* l = doc.SelectedBitmapLayer()) l->LayerName = DefaultLayerName(doc.IndexOf(l) + 1);
}

TBitmapLayerPlus* NewBitmapLayerAt(TDocument& doc, int width, int height, double cx, double cy) {
  const int W = doc.Background.Width(), H = doc.Background.Height();
  // Either -1 for both sides or exactly the image's size means a layer over the whole image; cx
  // and cy are then not used.
  const bool whole = (width == -1 && height == -1) || (width == W && height == H);
  TBitmapLayerPlus* l = doc.NewBitmapLayer(whole ? W : std::max(width, 0), whole ? H : std::max(height, 0));
  if (!whole) {
    // The edges are whole numbers, so the layer's pixels fall on image pixels: a width of 5 around
    // 50.4 gives 48 to 53.
    const int left = static_cast<int>(Round(cx)) - width / 2, top = static_cast<int>(Round(cy)) - height / 2;
    l->Location = TFloatRect{float(left), float(top), float(left + width), float(top + height)};
  }
  SelectNewLayer(doc, l);
  return l;
}

TBitmapLayerPlus* AddPictureLayer(TDocument& doc, TBitmap32&& picture, double cx, double cy, bool noSave) {
  TBitmapLayerPlus* l = doc.NewBitmapLayer(0, 0);
  // Takes the pixels over without copying, which empties the caller's picture. The size must be
  // read after this line.
  l->Bitmap.SwapPixels(picture);
  l->NoSave = noSave;
  const double w = l->Bitmap.Width(), h = l->Bitmap.Height();
  // Not rounded, unlike in NewBitmapLayerAt: a picture 5 wide centred on 50 lies from 47.5 to
  // 52.5.
  l->Location = TFloatRect{float(cx - w / 2), float(cy - h / 2), float(cx + w / 2), float(cy + h / 2)};
  SelectNewLayer(doc, l);
  return l;
}

std::string ProposedLayerName(const TDocument& doc) { return DefaultLayerName(BitmapLayerCount(doc) + 1); }

TBitmapLayerPlus* NewEmptyLayer(TDocument& doc, const std::string& name) {
  // Read before the new layer exists; the new one is then moved to p + 1, directly above the
  // selected layer.
  const int p = doc.IndexOf(doc.Selection());
  TBitmapLayerPlus* l = doc.NewBitmapLayer(-1, -1);
  l->Bitmap.Clear(0);
  l->LayerName = name;
  doc.MoveLayer(doc.IndexOf(l), p + 1);
  MLBringToFront(doc);
  return l;
}

TBitmapLayerPlus* BackgroundToLayer(TDocument& doc) {
  // The size is read first, because the swap leaves the background with the new layer's empty
  // bitmap; it is then given its old size again as a blended, blank background. No undo point is
  // taken here, that is up to the caller.
  const int width = doc.Background.Width(), height = doc.Background.Height();
  TBitmapLayerPlus* l = doc.NewBitmapLayer(0, 0);
  l->Bitmap.SwapPixels(doc.Background);
  l->Location = TFloatRect{0, 0, float(width), float(height)};
  doc.Background.SetSizeSparse(width, height);
  doc.Background.DrawMode = dmBlend;
  return l;
}

void LayerFromBackground(TDocument& doc) {
  UndoPoint(doc);
  TBitmapLayerPlus* l = BackgroundToLayer(doc);
  // At index 0 the former background stays beneath the other layers, where its picture was before.
  doc.MoveLayer(doc.IndexOf(l), 0);
}

void FlattenLayer(TDocument& doc, bool undoPoint) {
  TBitmapLayerPlus* s = doc.SelectedBitmapLayer();
  if (!s) return;
  if (undoPoint) UndoPoint(doc);
  // The other layers are hidden for a moment so that PaintTo gives just the background with the
  // selected layer on it.
  std::vector<bool> visible;
  for (int i = 0; i < doc.LayerCount(); ++i) {
    visible.push_back(doc.Layer(i)->Visible);
    if (doc.Layer(i) != s) doc.Layer(i)->Visible = false;
  }
  TBitmap32 flat;
  doc.PaintTo(flat, false);
  flat.ResetAlpha();
  doc.Background.SwapPixels(flat);
  doc.Background.MasterAlpha = 255;
  doc.Background.DrawMode = dmOpaque;
  doc.Background.Resampler = TLinearResampler();
  // The flags were stored by index, so they have to be put back before the deletion below shifts
  // the layers.
  for (int i = 0; i < doc.LayerCount(); ++i) doc.Layer(i)->Visible = visible[size_t(i)];
  const int saved = doc.Selector;
  // DeleteSelectedLayer refuses to work while a selection is pending, so Selector is lifted for
  // the call.
  doc.Selector = -1;
  DeleteSelectedLayer(doc, false);
  doc.Selector = saved;
}

void FlattenAll(TDocument& doc) {
  UndoPoint(doc);
  std::unique_ptr<TBitmap32> maskBitmap;
  // The mask is no part of the picture: its bitmap is copied and the layer hidden before painting,
  // since ClearLayers removes it with the rest.
  if (TMaskLayer* m = doc.MaskLayer()) {
    maskBitmap = std::make_unique<TBitmap32>(m->Bitmap);
    m->Visible = false;
  }
  // Dropped before the layers are cleared, so that the selection does not refer to a deleted
  // layer.
  doc.SetSelection(nullptr);
  TBitmap32 flat;
  doc.PaintTo(flat, false);
  doc.ClearLayers();
  flat.ResetAlpha();
  doc.Background.SwapPixels(flat);
  doc.Background.MasterAlpha = 255;
  doc.Background.Resampler = TLinearResampler();
  doc.Selector = -1;
  // The mask comes back as the sole layer, laid over the whole background.
  if (maskBitmap) {
    auto mask = std::make_unique<TMaskLayer>();
    mask->Bitmap.Assign(*maskBitmap);
    mask->Bitmap.DrawMode = dmBlend;
    mask->Location = TFloatRect{0, 0, float(doc.Background.Width()), float(doc.Background.Height())};
    doc.AddLayer(std::move(mask));
  }
}

void ReorderLayer(TDocument& doc, TReorder how) {
  TBitmapLayer* s = doc.Selection();
  if (!s) return;
  UndoPoint(doc);
  const int index = doc.IndexOf(s);
  // The highest place a layer may take, just below the mask if there is one: four layers with a
  // mask among them give 4 - 1 - 1 = 2.
  const int top = doc.LayerCount() - 1 - (doc.MaskLayer() ? 1 : 0);
  int to = index;
  switch (how) {
    case TReorder::BringToFront: to = top; break;
    case TReorder::SendToBack: to = 0; break;
    case TReorder::UpOneLevel: to = index + 1; break;
    case TReorder::DownOneLevel: to = index - 1; break;
  }
  // The clamp turns a step past either end into no move: up from 2 with top 2 asks for 3 and stays
  // at 2.
  doc.MoveLayer(index, std::clamp(to, 0, std::max(top, 0)));
  MLBringToFront(doc);
}

void ToggleLayerVisible(TDocument& doc) {
  TBitmapLayer* s = doc.Selection();
  // Does nothing while a selection rectangle is pending.
  if (!s || doc.Selector != -1) return;
  UndoPoint(doc);
  s->Visible = !s->Visible;
}

void DeleteSelectedLayer(TDocument& doc, bool undoPoint) {
  TBitmapLayer* s = doc.Selection();
  if (!s || doc.Selector != -1) return;
  if (undoPoint) UndoPoint(doc);
  // The index is needed after the selection has been dropped, and the selection is dropped first
  // so that it never refers to a deleted layer.
  const int index = doc.IndexOf(s);
  doc.SetSelection(nullptr);
  doc.DeleteLayer(index);
}

bool CanResizeAsBackground(const TBitmapLayerPlus& layer) {
  if (!layer.DataFont.empty()) return false;
  if (layer.DataTransform.empty()) return true;
  const auto items = SplitCommaText(layer.DataTransform);
  // Compares the text, so just "0" counts and "0.0" does not; a list too short to have the entry
  // fails as well.
  auto zero = [&](size_t i) { return i < items.size() && items[i] == "0"; };
  return zero(0) && zero(7) && zero(8);
}

void ResizeLayerLanczos(TBitmap32& bitmap, double scaleX, double scaleY) {
  if ((scaleX == 1.0 && scaleY == 1.0) || bitmap.Empty()) return;
  const TResampler keep = bitmap.Resampler;
  const TDrawMode mode = bitmap.DrawMode;
  bitmap.Resampler = TKernelResampler(TKernelKind::Lanczos);
  // Drawn opaque, the pixels are resampled with their alpha instead of being blended over the
  // empty target; the layer's own mode returns after the swap.
  bitmap.DrawMode = dmOpaque;
  // A strong reduction can round to 0, as 10 * 0.04 does, so an empty result is possible.
  const auto w = static_cast<int>(Clamp<int64_t>(Round(bitmap.Width() * scaleX), 0, TBitmap32::kMaxSide));
  const auto h = static_cast<int>(Clamp<int64_t>(Round(bitmap.Height() * scaleY), 0, TBitmap32::kMaxSide));
  TBitmap32 tmp(w, h);
  tmp.Draw(tmp.BoundsRect(), bitmap.BoundsRect(), bitmap);
  bitmap.SwapPixels(tmp);
  bitmap.DrawMode = mode;
  bitmap.Resampler = TKernelResampler(TKernelKind::Lanczos);
  (void)keep;
  bitmap.Changed();
}

TFloatRect CropToOpaqueArea(const TBitmap32& copy, TBitmap32& bitmap, const TFloatRect& location) {
  const int w = copy.Width(), h = copy.Height();
  // The box starts inside out, so the first pixel with any alpha sets all four sides, and right
  // stays -1 when there is none.
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y) {
    const TColor32* row = copy.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      if ((row[x] >> 24) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // With no visible pixel, or a box that already fills the bitmap, bitmap and location stay as
  // they are.
  if (right < 0 || (left == 0 && top == 0 && right == w - 1 && bottom == h - 1)) return location;
  TBitmap32 box(right - left + 1, bottom - top + 1);
  for (int y = top; y <= bottom; ++y)
    std::copy(copy.PixelPtr(left, y), copy.PixelPtr(right, y) + 1, box.ScanLine(y - top));
  bitmap.AssignPixels(box);
  // Maps bitmap pixels to the layer's place in the image. A bitmap 10 wide shown from 0 to 20 has
  // scale 2; visible columns 2 to 4 give 4 to 10, with right + 1 because the edge lies behind the
  // last column.
  const double sx = double(location.Width()) / w, sy = double(location.Height()) / h;
  return TFloatRect{float(location.Left + left * sx), float(location.Top + top * sy),
                    float(location.Left + (right + 1) * sx), float(location.Top + (bottom + 1) * sy)};
}

void ClearDataTransform(TDocument& doc) {
  TBitmapLayerPlus* l = doc.SelectedBitmapLayer();
  if (!l) return;
  // The crop reads from one bitmap while it replaces the other, so it needs a separate copy of the
  // pixels.
  const TBitmap32 scratch = l->Bitmap;
  l->Location = CropToOpaqueArea(scratch, l->Bitmap, l->Location);
  // A text layer is cropped too, but keeps its transform data.
  if (l->IsTextLayer()) return;
  l->DataTransform.clear();
  if (l->SrcBitmap) l->SrcBitmap->SetSize(0, 0);
}

void ResizeAsBackground(TDocument& doc) {
  TBitmapLayerPlus* l = doc.SelectedBitmapLayer();
  if (!l) return;
  UndoPoint(doc);
  const int W = doc.Background.Width(), H = doc.Background.Height();
  l->Location = TFloatRect{0, 0, float(W), float(H)};
  if (!l->DataTransform.empty()) {
    l->DataTransform.clear();
    if (l->SrcBitmap) {
      // Goes back to the pixels from before the transform, so the scaling starts from the source
      // and not from an already resampled picture. The source itself is only copied.
      TBitmap32 copy = *l->SrcBitmap;
      l->Bitmap.SwapPixels(copy);
    }
  }
  // Guards the divisions in the scale factors against an empty bitmap.
  if (l->Bitmap.Width() > 0 && l->Bitmap.Height() > 0)
    ResizeLayerLanczos(l->Bitmap, double(W) / l->Bitmap.Width(), double(H) / l->Bitmap.Height());
}

// ---------------------------------------------------------------- image size

void ResizeImage(TDocument& doc, int width, int height, const TResampler& filter) {
  const int oldW = doc.Background.Width(), oldH = doc.Background.Height();
  UndoPoint(doc);
  TBitmap32 source = doc.Background;
  // With opaque drawing the alpha is resampled along with the colours instead of blending the
  // picture into the empty target.
  source.DrawMode = dmOpaque;
  source.Resampler = filter;
  TBitmap32 resized(std::max(width, 1), std::max(height, 1));
  resized.Draw(resized.BoundsRect(), source.BoundsRect(), source);
  resized.Resampler = TLinearResampler();
  // A background with transparency keeps it; made opaque, it would turn its
  // transparent pixels black on screen and in every export.
  resized.DrawMode = doc.Background.DrawMode;
  doc.Background = resized;  // pixels and drawing properties of the new bitmap
  doc.ImageWidth = doc.Background.Width();
  doc.ImageHeight = doc.Background.Height();
  // Of the layers, just the pending selection follows the new size. Going from 200 to 100 wide, a
  // selection from 40 to 80 ends up from 20 to 40.
  if (TBitmapLayer* sel = PendingSelection(doc); sel && oldW > 0 && oldH > 0) {
    const double sx = double(doc.ImageWidth) / oldW, sy = double(doc.ImageHeight) / oldH;
    TFloatRect& r = sel->Location;
    r = TFloatRect{float(r.Left * sx), float(r.Top * sy), float(r.Right * sx), float(r.Bottom * sy)};
  }
}

void ExpandCanvas(TDocument& doc, int width, int height, int dx, int dy, TColor32 fill) {
  UndoPoint(doc);
  // The background is resized and filled below, so the old picture has to be drawn back from a
  // copy.
  const TBitmap32 copy = doc.Background;
  doc.Background.SetSize(std::max(width, 1), std::max(height, 1));
  doc.Background.Clear(fill | 0xFF000000u);
  doc.Background.Draw(dx, dy, copy);
  // Every entry in the list moves by the same offset as the picture, mask and pending selection
  // included, so they stay in register with it.
  for (int i = 0; i < doc.LayerCount(); ++i) {
    TFloatRect& l = doc.Layer(i)->Location;
    l = TFloatRect{l.Left + dx, l.Top + dy, l.Right + dx, l.Bottom + dy};
  }
  doc.ImageWidth = doc.Background.Width();
  doc.ImageHeight = doc.Background.Height();
}

// ---------------------------------------------------------------- selection

bool SelectionTooSmall(const TFloatRect& r) { return r.Width() <= 5 && r.Height() <= 5; }

TFloatRect ClampSelection(const TFloatRect& r, int width, int height, bool forCrop) {
  TFloatRect c = r;
  if (c.Left < 0) c.Left = 0;
  if (c.Top < 0) c.Top = 0;
  // Keeps at least the last column or row for a selection beyond the image: 120 to 150 in an image
  // 100 wide becomes 99 to 100. Without forCrop the result is 120 to 100, with the edges reversed,
  // which SelectionPixelRect copes with.
  if (forCrop && c.Left >= width) c.Left = float(width - 1);
  if (forCrop && c.Top >= height) c.Top = float(height - 1);
  if (c.Right > width) c.Right = float(width);
  if (c.Bottom > height) c.Bottom = float(height);
  return c;
}

TRect SelectionPixelRect(const TFloatRect& r) {
  // Limits the value first, because converting a double outside the int range is undefined.
  auto i = [](double v) { return static_cast<int>(Clamp<double>(v, -1e9, 1e9)); };
  // Rounds inwards, so pixels touched only in part are left out: 2.3 to 7.8 gives 3 to 7. A sliver
  // from 4.2 to 4.9 gives 5 to 4, which the lines below turn into the single pixel 5 to 6.
  TRect p{i(std::ceil(r.Left)), i(std::ceil(r.Top)), i(std::floor(r.Right)), i(std::floor(r.Bottom))};
  if (p.Right < p.Left) p.Right = p.Left;
  if (p.Bottom < p.Top) p.Bottom = p.Top;
  if (p.Width() < 1) p.Right = p.Left + 1;
  if (p.Height() < 1) p.Bottom = p.Top + 1;
  return p;
}

void SelectAll(TDocument& doc) {
  if (doc.Mode != tmSelect) return;
  UndoPoint(doc);
  const int W = doc.Background.Width(), H = doc.Background.Height();
  if (doc.Selector == -1) {
    NewBitmapLayerAt(doc, -1, -1, 0, 0);
    // The new layer is the selected one because the mode is tmSelect here. Its index is looked up
    // afterwards, since raising the mask may have moved it.
    doc.Selector = doc.IndexOf(doc.Selection());
  } else if (TBitmapLayer* sel = PendingSelection(doc)) {
    sel->Location = TFloatRect{0, 0, float(W), float(H)};
  }
}

void Deselect(TDocument& doc) {
  TBitmapLayer* sel = PendingSelection(doc);
  if (!sel || !doc.Selection()) return;
  UndoPoint(doc);
  // Kept because Selector is reset before the layer it points to is deleted.
  const int index = doc.Selector;
  doc.Selector = -1;
  doc.SetSelection(nullptr);
  doc.DeleteLayer(index);
}

bool CropToSelection(TDocument& doc) {
  TBitmapLayer* sel = PendingSelection(doc);
  if (!sel) return true;
  // False is returned for this case alone; no selection at all counts as success. Unlike
  // converting and copying, cropping does not widen a small rectangle.
  if (SelectionTooSmall(sel->Location)) return false;
  UndoPoint(doc);
  const int index = doc.Selector;
  doc.Selector = -1;
  sel->Location = ClampSelection(sel->Location, doc.Background.Width(), doc.Background.Height(), true);
  const TRect p = IntersectRect(SelectionPixelRect(sel->Location), doc.Background.BoundsRect());
  TBitmap32 part = CopyPart(doc.Background, p);
  doc.Background.SwapPixels(part);
  doc.Background.Resampler = TLinearResampler();
  doc.Background.Changed();
  doc.SetSelection(nullptr);
  // Removed before the loop, so only the remaining layers are shifted.
  doc.DeleteLayer(index);
  for (int i = 0; i < doc.LayerCount(); ++i) {
    TFloatRect& l = doc.Layer(i)->Location;
    // Shifts by the whole-pixel corner the background was cut at, not by the selection's
    // fractional edge, or the layers would drift against the picture. With p.Left at 30 a layer at
    // 50 moves to 20.
    l = TFloatRect{l.Left - p.Left, l.Top - p.Top, l.Right - p.Left, l.Bottom - p.Top};
  }
  doc.ImageWidth = doc.Background.Width();
  doc.ImageHeight = doc.Background.Height();
  return true;
}

void ConvertToLayer(TDocument& doc) {
  TBitmapLayer* sel = PendingSelection(doc);
  if (!sel) return;
  TRect p;
  TBitmap32 part = TakeSelectionPart(doc, *sel, true, p);
  // Where other layers show inside the rectangle, the new layer takes the
  // picture as it is seen and goes above them, so that whatever a command
  // then does to it shows; over the background alone it takes the
  // background's pixels and goes to the back.
  bool covered = false;
  // The selection is itself in the layer list and has to be skipped, or its own bitmap would count
  // as part of the picture.
  TBitmap32 shown = ShownPart(doc, sel, p, covered);
  if (covered) part.SwapPixels(shown);
  sel->Bitmap.SwapPixels(part);
  sel->Bitmap.Resampler = TLinearResampler();
  sel->Bitmap.DrawMode = dmCustom;
  doc.SetSelection(sel);
  if (auto* l = dynamic_cast<TBitmapLayerPlus*>(sel)) l->LayerName = DefaultLayerName(doc.IndexOf(sel) + 1);
  // Last place when other layers showed, with the mask then raised above it again; otherwise index
  // 0, beneath the others.
  doc.MoveLayer(doc.IndexOf(sel), covered ? doc.LayerCount() - 1 : 0);
  if (covered) MLBringToFront(doc);
  doc.Background.Changed();
}

void CutCopyToSelection(TDocument& doc, bool cut, TBitmap32& bit) {
  TBitmapLayer* sel = PendingSelection(doc);
  if (!sel) return;
  TRect p;
  TBitmap32 part = TakeSelectionPart(doc, *sel, false, p);
  // Where other layers show inside the rectangle, the picture as it is seen
  // there, and Cut takes it out of each of them; over the background alone
  // the background's pixels.
  bool covered = false;
  TBitmap32 shown = ShownPart(doc, sel, p, covered);
  if (covered) part.SwapPixels(shown);
  bit.SwapPixels(part);
  if (cut) {
    // Both pictures were taken above, so clearing comes last; done earlier, the copy would already
    // contain the hole.
    doc.Background.FillRectS(p, 0);
    doc.Background.Changed();
    if (covered) ClearShownPart(doc, sel, p);
  }
}

TMaskLayer* CreateMaskLayerFromByteMap(TDocument& doc, const TByteMap& Source) {
  auto layer = std::make_unique<TMaskLayer>();
  // Supplies size and colours from the background; the byte map then replaces just the alpha
  // channel.
  layer->Bitmap.Assign(doc.Background);
  layer->Bitmap.DrawMode = dmBlend;
  // An empty map still yields a layer, with a 0 x 0 bitmap that has nothing to draw.
  if (Source.Empty()) {
    layer->Bitmap.SetSize(0, 0);
  } else {
    Source.WriteTo(layer->Bitmap, ctAlpha);
  }
  layer->Location = TFloatRect{0, 0, float(doc.Background.Width()), float(doc.Background.Height())};
  // Taken before the move, after which the document owns the layer and the local pointer is null.
  TMaskLayer* made = layer.get();
  doc.AddLayer(std::move(layer));
  return made;
}

}  // namespace qtx
