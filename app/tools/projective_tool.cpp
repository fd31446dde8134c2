/*
 * Rectifies a quadrilateral of a source bitmap into an upright rectangle and lets the mouse move
 * its corners. The mouse handlers change Vertices; DoTransform copies them into PT, sizes Output
 * from OutputRect and fills it by mapping output pixels back into FSrc. Result renders nothing
 * anew but stretches what the last DoTransform left in Output, so moved vertices reach it only
 * through a DoTransform.
 */
#include "tools/projective_tool.h"

#include <algorithm>
#include <cmath>

#include "numerics/number_text.h"
#include "numerics/numerics.h"
#include "parallel/parallel_for.h"

namespace qtx {

TProjectiveTool::TProjectiveTool() {
  FSrc.OuterColor = 0;
  Output.Resampler = TLinearResampler();
  Output.DrawMode = dmBlend;
}

void TProjectiveTool::SetSource(const TBitmap32& src) {
  FSrc.Assign(src);
  // Set after Assign, so that no outer colour or clip rectangle brought along with src can decide
  // what reads past the edges give.
  FSrc.OuterColor = 0;
  FSrc.ResetClipRect();
}

void TProjectiveTool::InitVertices() {
  // The far corners lie at w and h, not one less, so AutoSize gives a 100 x 50 source exactly 100
  // x 50.
  const int w = FSrc.Width(), h = FSrc.Height();
  Vertices = {TPoint{0, 0}, TPoint{w, 0}, TPoint{w, h}, TPoint{0, h}};
}

void TProjectiveTool::GenTransform() {
  PT.X0 = Vertices[0].X, PT.Y0 = Vertices[0].Y;
  PT.X1 = Vertices[1].X, PT.Y1 = Vertices[1].Y;
  PT.X2 = Vertices[2].X, PT.Y2 = Vertices[2].Y;
  PT.X3 = Vertices[3].X, PT.Y3 = Vertices[3].Y;
}

bool TProjectiveTool::IsConvex() const {
  static constexpr int kTriples[4][3] = {{0, 1, 2}, {1, 2, 3}, {2, 3, 0}, {3, 0, 1}};
  bool positive = false, negative = false;
  for (const auto& t : kTriples) {
    const TPoint a = Vertices[t[0]], b = Vertices[t[1]], c = Vertices[t[2]];
    const double cross = double(c.X - a.X) * double(b.Y - a.Y) - double(c.Y - a.Y) * double(b.X - a.X);
    if (cross > 0) positive = true;
    if (cross < 0) negative = true;
  }
  // Both signs mean a dent or a crossing, neither means that all four points are collinear; a
  // square such as (0, 0), (10, 0), (10, 10), (0, 10) gives -100 four times and passes.
  return positive != negative;
}

std::string TProjectiveTool::GetVerticesString() const {
  std::string s = "Vertices: ";
  for (int i = 0; i < 4; ++i) {
    s += "[" + IntToStr(i) + "] = (" + IntToStr(Vertices[i].X) + ", " + IntToStr(Vertices[i].Y) + ") ";
  }
  return s;
}

std::string TProjectiveTool::OutputRectString() const {
  return "Left: " + FloatToStr(OutputRect.Left) + " Top: " + FloatToStr(OutputRect.Top) +
         " Right: " + FloatToStr(OutputRect.Right) + " Bottom: " + FloatToStr(OutputRect.Bottom);
}

void TProjectiveTool::DoTransform() {
  if (FBusy) return;
  FBusy = true;
  // Clears the flag on every way out, the early returns and exceptions included.
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } clear{FBusy};
  if (ProcessMessages) ProcessMessages();
  // Comes after ProcessMessages, so that vertices moved by input answered there, whose own
  // DoTransform returned at once, are part of this render.
  GenTransform();

  if (AutoSize) {
    const TPoint* v = Vertices.data();
    // The mean lengths of the opposite edges; a crossed or collapsed
    // quadrilateral still gets a one-pixel layer, never an empty image.
    const double w = std::max(1.0, (double(v[1].X) + v[2].X - v[0].X - v[3].X) / 2);
    const double h = std::max(1.0, (double(v[3].Y) + v[2].Y - v[0].Y - v[1].Y) / 2);
    OutputRect.Right = static_cast<float>(OutputRect.Left + w);
    OutputRect.Bottom = static_cast<float>(OutputRect.Top + h);
  }

  // Rounds the edges, while Result rounds their difference: 0.4 to 10.6 is 11 pixels here and 10
  // there, which Result evens out by stretching.
  const int64_t w = Round(OutputRect.Right) - Round(OutputRect.Left);
  const int64_t h = Round(OutputRect.Bottom) - Round(OutputRect.Top);
  try {
    // The clamp keeps the casts in range, yet leaves an oversized side one above the limit instead
    // of shrinking it to fit.
    Output.SetSize(static_cast<int>(std::clamp<int64_t>(w, 0, TBitmap32::kMaxSide + 1)),
                   static_cast<int>(std::clamp<int64_t>(h, 0, TBitmap32::kMaxSide + 1)));
  } catch (const EBitmapSizeError&) {
    Output.Delete();  // a rectangle too large to hold shows nothing
  }
  Output.Clear(0);
  if (Output.Empty()) return;

  // The mapping runs from the output to the source, so PT's SrcRect is the output bitmap and has
  // to follow SetSize.
  PT.SrcRect = TFloatRect{0, 0, float(Output.Width()), float(Output.Height())};
  if (!PT.Valid()) {
    Output.Changed();
    return;
  }
  // Each output pixel depends on its position alone.
  ParallelForStoppable(Output.Height(), 8, [&](int r0, int r1) {
    for (int row = r0; row < r1; ++row) {
      TColor32* d = Output.ScanLine(row);
      for (int col = 0; col < Output.Width(); ++col) {
        const TFloatPoint p = PT.Transform(col, row);
        d[col] = FSrc.PixelXS(Fixed(p.X), Fixed(p.Y));
      }
    }
  });
  Output.Changed();
}

TFloatRect TProjectiveTool::SetOutputRect(const TFloatRect& r) {
  if (AutoSize) {
    // With 80 x 50 held, a request for (5, 5, 300, 300) gives (5, 5, 85, 55).
    const float w = OutputRect.Width(), h = OutputRect.Height();
    OutputRect = TFloatRect{r.Left, r.Top, r.Left + w, r.Top + h};
  } else {
    OutputRect = r;
    if (OutputRect.Width() < 1) OutputRect.Right = OutputRect.Left + 1;
    if (OutputRect.Height() < 1) OutputRect.Bottom = OutputRect.Top + 1;
  }
  return OutputRect;
}

bool TProjectiveTool::Result(TBitmap32& dst) const {
  const int64_t w = std::max<int64_t>(1, Round(double(OutputRect.Right) - OutputRect.Left));
  const int64_t h = std::max<int64_t>(1, Round(double(OutputRect.Bottom) - OutputRect.Top));
  if (w > TBitmap32::kMaxSide || h > TBitmap32::kMaxSide) return false;
  try {
    dst.SetSize(static_cast<int>(w), static_cast<int>(h));
  } catch (const EBitmapSizeError&) {
    return false;
  }
  dst.Clear(0);
  if (!Output.Empty()) {
    // Works on a copy because Output itself must stay in dmBlend for the view.
    TBitmap32 layer = Output;
    layer.DrawMode = dmOpaque;
    layer.Resampler = TLinearResampler();
    dst.Draw(dst.BoundsRect(), layer.BoundsRect(), layer);
  }
  dst.Changed();
  return true;
}

int TProjectiveTool::ZoomPercent() const { return RoundInt32(Scale * 100); }

TFloatPoint TProjectiveTool::ScreenVertex(int i) const {
  return TFloatPoint{Vertices[i].X * Scale + Shift.X, Vertices[i].Y * Scale + Shift.Y};
}

TPoint TProjectiveTool::ImagePoint(int x, int y) const {
  // Shift is not subtracted: only differences of two such points are used, and it cancels out in
  // them.
  return TPoint{RoundInt32(x / Scale), RoundInt32(y / Scale)};
}

void TProjectiveTool::MouseDown(int x, int y) {
  DraggedVertex = 4;
  for (int i = 0; i < 4; ++i) {
    const TFloatPoint s = ScreenVertex(i);
    if (std::fabs(s.X - x) < 10 && std::fabs(s.Y - y) < 10) {
      DraggedVertex = i;
      break;
    }
  }
  LastMousePos = ImagePoint(x, y);
}

bool TProjectiveTool::MouseMove(int x, int y) {
  if (DraggedVertex < 0) return false;
  const TPoint p = ImagePoint(x, y);
  const int dx = p.X - LastMousePos.X, dy = p.Y - LastMousePos.Y;
  for (int i = 0; i < 4; ++i) {
    if (DraggedVertex == 4 || DraggedVertex == i) {
      Vertices[i].X += dx;
      Vertices[i].Y += dy;
    }
  }
  // Keeping the rounded point makes the steps add up to the whole movement, so slow drags at high
  // zoom lose nothing.
  LastMousePos = p;
  if (AutoPreview) DoTransform();
  return true;
}

void TProjectiveTool::MouseUp() {
  // Ends the drag before rendering, since input answered inside DoTransform could otherwise still
  // move the vertices.
  DraggedVertex = -1;
  if (!AutoPreview) DoTransform();
}

}  // namespace qtx
