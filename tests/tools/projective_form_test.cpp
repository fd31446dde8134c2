// "Transforming Perspective" on Qt's offscreen platform, opened modally: a
// vertex dragged on the source view reshapes the output, OK gives the
// rectangle of the automatic size, the quadrilateral comes back on the next
// showing (also for another image) from encoded stored values, the output
// rectangle moves but keeps its size while "Auto Size" is checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <functional>

#include "ini/ini_file.h"
#include "os/folders.h"
#include "services/forms/help_context.h"
#include "services/settings_file.h"
#include "test_support.h"
#include "tools/modal_test_support.h"
#include "tools/forms/projective_form.h"

namespace qtx {
namespace {

using test::RunModal;

void Mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
  QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// A press at `from`, moves in two steps, the release at `to` (view pixels).
void Drag(QWidget* w, QPointF from, QPointF to) {
  Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
  Mouse(w, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
  Mouse(w, QEvent::MouseMove, to, Qt::LeftButton);
  Mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Where a vertex shows on the source view now.
QPointF Screen(TProjectiveForm& f, int vertex) {
  f.UpdateShift();
  const TFloatPoint s = f.Tool.ScreenVertex(vertex);
  return QPointF(s.X, s.Y);
}

// The nearest point with even coordinates.
QPointF Even(QPointF p) {
  const auto even = [](double v) { return 2 * std::floor(v / 2 + 0.5); };
  return QPointF(even(p.x()), even(p.y()));
}

class ProjectiveForm : public ::testing::Test {
 protected:
  void SetUp() override { SetDocumentsFolderOverride(dir.Path / "docs"); }
  void TearDown() override { SetDocumentsFolderOverride({}); }
  test::TTempDir dir;
  const TBitmap32 picture = test::NoiseBitmap(120, 80, 3);
};

TEST_F(ProjectiveForm, Texts) {
  TProjectiveForm f;
  EXPECT_EQ(f.windowTitle(), "Transforming Perspective");
  EXPECT_EQ(HelpContext(&f), 1037);
  EXPECT_EQ(f.minimumSize(), QSize(713, 400));
  EXPECT_EQ(f.LabelConvex->text(), "Polygon is not Convex !");
  const struct {
    QAbstractButton* Button;
    const char* Text;
    const char* Hint;
  } buttons[] = {{f.SpeedButton1, "+", "Zoom In"},     {f.SpeedButton2, "-", "Zoom Out"},
                 {f.SpeedButton3, "1:1", "Scales 1:1"}, {f.ButtonReset, "Reset", "Reset transformation"},
                 {f.CheckBoxAutoSize, "Auto Size", ""}, {f.CheckBoxDoTransform, "Auto Preview", ""},
                 {f.btnOk, "OK", ""},                   {f.btnCancel, "Cancel", ""}};
  for (const auto& b : buttons) {
    EXPECT_EQ(b.Button->text(), b.Text);
    EXPECT_EQ(b.Button->toolTip(), b.Hint) << b.Text;
  }
  EXPECT_TRUE(f.CheckBoxAutoSize->isChecked());
  EXPECT_TRUE(f.CheckBoxDoTransform->isChecked());
  EXPECT_TRUE(f.btnOk->isDefault());
  bool original = false, transformed = false;
  for (QLabel* l : f.findChildren<QLabel*>()) original |= l->text() == "Original", transformed |= l->text() == "Transformed";
  EXPECT_TRUE(original && transformed);
}

TEST_F(ProjectiveForm, DragAVertexAndOkGivesTheAutomaticSize) {
  TProjectiveForm f;
  f.SrcBitmap() = picture;
  const int result = RunModal(f, [&] {
    // The first use starts on the source's corners: the output is the source.
    EXPECT_EQ(f.Tool.Vertices[2], (TPoint{120, 80}));
    EXPECT_TRUE(test::SamePixels(f.Tool.Output, picture));
    EXPECT_EQ(f.EditVertices->text(), "Vertices: [0] = (0, 0) [1] = (120, 0) [2] = (120, 80) [3] = (0, 80) ");
    // The bottom-right corner 20 pixels left and 30 up.
    Drag(f.Src, Screen(f, 2), Screen(f, 2) + QPointF(-20, -30));
    EXPECT_EQ(f.Tool.Vertices[2], (TPoint{100, 50}));
    EXPECT_EQ(f.Tool.Vertices[0], (TPoint{0, 0}));
    EXPECT_EQ(f.EditVertices->text(), "Vertices: [0] = (0, 0) [1] = (120, 0) [2] = (100, 50) [3] = (0, 80) ");
    // Auto Size: the mean lengths of opposite edges, (120 + 100) / 2 by (80 + 50) / 2.
    EXPECT_EQ(f.Tool.Output.Width(), 110);
    EXPECT_EQ(f.Tool.Output.Height(), 65);
    EXPECT_EQ(f.EditRect->text(), "Left: 0 Top: 0 Right: 110 Bottom: 65");
    EXPECT_FALSE(f.LabelConvex->isVisible());
    f.btnOk->click();
  });
  ASSERT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(f.DstBitmap().Width(), 110);
  EXPECT_EQ(f.DstBitmap().Height(), 65);
  TBitmap32 expected;
  ASSERT_TRUE(f.Tool.Result(expected));
  EXPECT_TRUE(test::SamePixels(f.DstBitmap(), expected));
  // The top-left corner of the quadrilateral is the source's.
  EXPECT_EQ(f.DstBitmap().Pixel(0, 0), picture.Pixel(0, 0));
}

TEST_F(ProjectiveForm, QuadrilateralComesBackEncodedAfterAnyClose) {
  {
    TProjectiveForm f;
    f.SrcBitmap() = picture;
    RunModal(f, [&] {
      Drag(f.Src, Screen(f, 1), Screen(f, 1) + QPointF(-10, 5));
      QTest::keyClick(&f, Qt::Key_Escape);  // Cancel keeps the quadrilateral too
    });
  }
  TMemIniFile ini(DefaultSettingsIniPath());
  EXPECT_EQ(ini.ReadString("TProjectiveForm", "Flag", ""), EncodeStoredValue("True", "HarborMistPeak"));
  EXPECT_EQ(ini.ReadString("TProjectiveForm", "Vertices1X", ""), EncodeStoredValue("110", "HarborMistPeak"));
  EXPECT_EQ(ini.ReadString("TProjectiveForm", "Vertices1Y", ""), EncodeStoredValue("5", "HarborMistPeak"));
  EXPECT_EQ(ini.ReadString("TProjectiveForm", "CheckBoxAutoSize_Checked", ""), "True");

  // Another image shows the same quadrilateral; parts outside stay transparent.
  TProjectiveForm g;
  g.SrcBitmap() = test::NoiseBitmap(40, 30, 9);
  RunModal(g, [&] {
    const std::array<TPoint, 4> kept{TPoint{0, 0}, TPoint{110, 5}, TPoint{120, 80}, TPoint{0, 80}};
    EXPECT_EQ(g.Tool.Vertices, kept);
    EXPECT_EQ(g.Tool.Output.Pixel(g.Tool.Output.Width() - 1, g.Tool.Output.Height() - 1), 0u);
    g.ButtonReset->click();  // back to this image's corners
    EXPECT_EQ(g.Tool.Vertices[2], (TPoint{40, 30}));
    EXPECT_EQ(g.Tool.Output.Width(), 40);
    QTest::keyClick(&g, Qt::Key_Return);  // Enter is OK
  });
  EXPECT_EQ(g.result(), QDialog::Accepted);
  EXPECT_TRUE(test::SamePixels(g.DstBitmap(), g.Tool.Output));
}

TEST_F(ProjectiveForm, CrossedEdgesShowTheLabelAndZoomScalesTheDrag) {
  TProjectiveForm f;
  f.SrcBitmap() = picture;
  RunModal(f, [&] {
    // Bottom-left past bottom-right: crossed edges.
    Drag(f.Src, Screen(f, 3), Screen(f, 2) + QPointF(40, 0));
    EXPECT_TRUE(f.LabelConvex->isVisible());
    f.ButtonReset->click();
    EXPECT_FALSE(f.LabelConvex->isVisible());
    f.SpeedButton1->click();
    EXPECT_EQ(f.Tool.ZoomPercent(), 108);
    f.SpeedButton3->click();
    EXPECT_EQ(f.Tool.ZoomPercent(), 100);
    f.SpeedButton2->click();
    EXPECT_EQ(f.Tool.ZoomPercent(), 93);
    // At 200 % ten view pixels are five image pixels (pressed on an even
    // view column, so that no half pixel is rounded).
    f.Tool.Scale = 2;
    f.UpdateShift();
    const QPointF at = Even(Screen(f, 0));
    Drag(f.Src, at, at + QPointF(10, 0));
    EXPECT_EQ(f.Tool.Vertices[0], (TPoint{5, 0}));
    // A press away from every vertex drags the whole quadrilateral.
    const QPointF away = Even(Screen(f, 0) + QPointF(60, 60));
    Drag(f.Src, away, away + QPointF(20, 0));
    EXPECT_EQ(f.Tool.Vertices[0], (TPoint{15, 0}));
    EXPECT_EQ(f.Tool.Vertices[2], (TPoint{130, 80}));
    f.btnCancel->click();
  });
}

TEST_F(ProjectiveForm, OutputRectangleMovesAndResizesOnlyWithoutAutoSize) {
  TProjectiveForm f;
  f.SrcBitmap() = picture;
  RunModal(f, [&] {
    const QPointF o = f.DstOrigin();
    // Inside the rectangle: a move.
    Drag(f.Dst, o + QPointF(50, 40), o + QPointF(60, 45));
    EXPECT_EQ(f.Tool.OutputRect, (TFloatRect{10, 5, 130, 85}));
    // The right edge with Auto Size: refused.
    Drag(f.Dst, o + QPointF(130, 40), o + QPointF(100, 40));
    EXPECT_EQ(f.Tool.OutputRect, (TFloatRect{10, 5, 130, 85}));
    f.CheckBoxAutoSize->click();
    EXPECT_FALSE(f.Tool.AutoSize);
    Drag(f.Dst, o + QPointF(130, 40), o + QPointF(100, 40));
    EXPECT_EQ(f.Tool.OutputRect, (TFloatRect{10, 5, 100, 85}));
    f.btnOk->click();
  });
  EXPECT_EQ(f.DstBitmap().Width(), 90);
  EXPECT_EQ(f.DstBitmap().Height(), 80);
}

// A photo larger than the view is shown whole: the four corner squares (white
// inside a black frame) and the outline between them are in sight, the zoom
// buttons go on from the fitted zoom, and a corner dragged there moves in
// image pixels. A picture that fits keeps 1:1 (the tests above).
TEST_F(ProjectiveForm, ALargePictureIsShownWholeWithItsCornersInSight) {
  TProjectiveForm f;
  f.SrcBitmap() = test::NoiseBitmap(1600, 1200, 5);
  RunModal(f, [&] {
    const double scale = f.Tool.Scale;
    EXPECT_LT(scale, 0.35);
    EXPECT_GT(scale, 0.1);
    const QRectF image(f.SrcOrigin(), QSizeF(1600 * scale, 1200 * scale));
    EXPECT_TRUE(QRectF(f.Src->rect()).adjusted(3, 3, -3, -3).contains(image));
    EXPECT_GE(std::max(image.width() / f.Src->width(), image.height() / f.Src->height()), 0.9);
    const QImage shot = f.Src->grab().toImage();
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const QPoint at = Screen(f, i).toPoint();
      EXPECT_EQ(shot.pixel(at), qRgb(255, 255, 255));
      EXPECT_EQ(shot.pixel(at + QPoint(3, 3)), qRgb(0, 0, 0));
      EXPECT_EQ(shot.pixel(at - QPoint(3, 3)), qRgb(0, 0, 0));
    }
    // The top edge of the outline, dashed black and white, halfway along.
    const QPoint mid = ((Screen(f, 0) + Screen(f, 1)) / 2).toPoint();
    int dashes = 0;
    for (int x = mid.x() - 4; x < mid.x() + 4; ++x) {
      const QRgb c = shot.pixel(x, mid.y());
      dashes += c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255);
    }
    EXPECT_EQ(dashes, 8);
    // The output, the source's size at first, fits its view as well.
    const QRectF output(f.DstOrigin(), QSizeF(1600 * scale, 1200 * scale));
    EXPECT_TRUE(QRectF(f.Dst->rect()).contains(output));
    // The bottom-right corner dragged 50 view pixels left.
    const QPointF corner = Screen(f, 2);
    Drag(f.Src, corner, corner + QPointF(-50, 0));
    EXPECT_EQ(f.Tool.Vertices[2].Y, 1200);
    EXPECT_NEAR(f.Tool.Vertices[2].X, 1600 - 50 / scale, 1 / scale + 1);
    f.SpeedButton1->click();
    EXPECT_EQ(f.Tool.ZoomPercent(), int(std::lround(scale * 1.08 * 100)));
    f.btnCancel->click();
  });
}

}  // namespace
}  // namespace qtx

namespace qtx {
namespace {

// Stored values that do not decode (edited by hand, another key) are left
// alone; the others are taken.
TEST_F(ProjectiveForm, UndecodableStoredValuesAreIgnored) {
  {
    TMemIniFile ini(DefaultSettingsIniPath());
    ini.WriteString("TProjectiveForm", "Flag", EncodeStoredValue("True", "HarborMistPeak"));
    ini.WriteString("TProjectiveForm", "Vertices0X", "ZZ");
    ini.WriteString("TProjectiveForm", "Vertices0Y", "12");  // plain text, not encoded
    ini.WriteString("TProjectiveForm", "Vertices2X", EncodeStoredValue("37", "HarborMistPeak"));
    ini.WriteString("TProjectiveForm", "Vertices2Y", EncodeStoredValue("x9", "HarborMistPeak"));
    ini.UpdateFile();
  }
  TProjectiveForm f;
  EXPECT_TRUE(f.StoredFlag);
  EXPECT_EQ(f.StoredVertices, (std::array<int, 8>{0, 0, 0, 0, 37, 0, 0, 0}));
}

}  // namespace
}  // namespace qtx
