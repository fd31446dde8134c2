// "3D Preview" on Qt's offscreen platform: the window's texts and object
// list, loading and its messages, the mouse on the view, Reset, Cancel, and
// (where an OpenGL context can be made) a drawn frame taken as the snapshot
// with the texture's colours the right way up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include "form_waits.h"
#include "os/folders.h"
#include "services/forms/help_context.h"
#include "services/forms/message_box.h"
#include "test_support.h"
#include "tools/modal_test_support.h"
#include "tools/forms/render3d_form.h"
#include "tools/model_3ds_writer.h"

namespace qtx {
namespace {

using test::RunModal;

// Whether this platform gives an OpenGL context with the fixed pipeline.
bool CanMakeGLContext() {
  QOpenGLContext context;
  if (!context.create() || context.isOpenGLES()) return false;
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  return context.makeCurrent(&surface);
}

struct TMessage {
  QString Text;
  QMessageBox::Icon Icon;
};

class Render3DFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDocumentsFolderOverride(dir.Path / "docs");  // the placement goes there
    SetMessageHandlers({}, [this](QWidget*, const QString& text, QMessageBox::Icon icon) {
      messages.push_back({text, icon});
    });
  }
  void TearDown() override {
    SetMessageHandlers({}, {});
    SetDocumentsFolderOverride({});
  }
  // Messages other than the one about a missing OpenGL context.
  std::vector<TMessage> LoadMessages() const {
    std::vector<TMessage> r;
    for (const TMessage& m : messages)
      if (m.Text != "Error setting pixel format.") r.push_back(m);
    return r;
  }
  test::TTempDir dir;
  std::vector<TMessage> messages;
};

void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint p) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST_F(Render3DFormTest, OffersTheShippedObjectsAndTheCubeAndStartsOnTheSecond) {
  TRender3DForm form;
  EXPECT_EQ(form.windowTitle(), "3D Preview");
  EXPECT_EQ(HelpContext(&form), 1052);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(form.Label1->text(), "3D Object Name");
  EXPECT_EQ(form.btnOk->text(), "Create New Image");
  EXPECT_EQ(form.btnCancel->text(), "Cancel");
  EXPECT_EQ(form.btnReset->text(), "Reset");
  EXPECT_EQ(form.PanelView->statusTip(),
            "Left Mouse : Move the 3D Object; Right Mouse : Move the Camera; Double Click : Specular Light On/Off.");

  QStringList items;
  for (int i = 0; i < form.ComboBox->count(); ++i) items << form.ComboBox->itemText(i);
  EXPECT_EQ(items, (QStringList{"Box1", "Cone", "Cube", "Cylinder", "Knot", "Sphere", "Torus", "Vase"}));
  EXPECT_EQ(form.ComboBox->currentText(), "Cone");
  EXPECT_EQ(form.Model.CurrentObjectName, "Cone");
  EXPECT_EQ(form.Model.PreviewModel.NumMeshes(), 1u);
  EXPECT_EQ(form.Model.MaterialColours.size(), 1u);

  form.ComboBox->setCurrentText("Box1");
  EXPECT_TRUE(form.Model.ShowsBox());
  EXPECT_EQ(form.Model.PreviewModel.NumMeshes(), 0u);
  form.ComboBox->setCurrentText("Torus");
  EXPECT_EQ(form.Model.CurrentObjectName, "Torus");
  EXPECT_EQ(form.Model.PreviewModel.NumMeshes(), 1u);
  EXPECT_TRUE(LoadMessages().empty());
}

TEST_F(Render3DFormTest, ABrokenObjectFileIsReportedWithLineBreaksAndDrawsNothing) {
  std::string bytes = Compose3ds({{"Tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {}, "m"}});
  std::ofstream(dir / "Bad.3ds", std::ios::binary) << bytes.substr(0, bytes.size() - 5);
  TRender3DForm form(nullptr, dir.Path);  // Bad, Box1: Box1 is chosen
  EXPECT_EQ(form.ComboBox->currentText(), "Box1");
  EXPECT_TRUE(LoadMessages().empty());

  form.ComboBox->setCurrentIndex(0);
  const auto shown = LoadMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].Text.startsWith("Error While loading 3DS file!\n\nLast Processed File Segment: ")) << shown[0].Text.toStdString();
  EXPECT_TRUE(shown[0].Text.contains("\nMsg: "));
  EXPECT_FALSE(shown[0].Text.contains('\r'));
  EXPECT_EQ(shown[0].Icon, QMessageBox::Critical);
  EXPECT_EQ(form.Model.PreviewModel.NumMeshes(), 0u);
  EXPECT_FALSE(form.Model.RenderStopped);
}

TEST_F(Render3DFormTest, DragsOnTheViewTurnAndMoveResetPutsTheCameraBackEscCancels) {
  TRender3DForm form;
  const int result = RunModal(form, [&] {
    QWidget* view = form.PanelView;
    SendMouse(view, QEvent::MouseButtonPress, Qt::LeftButton, {100, 100});
    SendMouse(view, QEvent::MouseMove, Qt::LeftButton, {104, 110});
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, {104, 110});
    EXPECT_FLOAT_EQ(form.Model.RotX, 45);
    EXPECT_FLOAT_EQ(form.Model.RotY, 42);

    SendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, {50, 50});
    SendMouse(view, QEvent::MouseMove, Qt::RightButton, {50, 45});
    SendMouse(view, QEvent::MouseButtonRelease, Qt::RightButton, {50, 45});
    EXPECT_FLOAT_EQ(form.Model.CameraDistance, -34);

    // A double click: the specular look, the same object read again.
    const auto generation = form.Model.ModelGeneration;
    SendMouse(view, QEvent::MouseButtonDblClick, Qt::LeftButton, {50, 45});
    SendMouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, {50, 45});
    EXPECT_TRUE(form.Model.SpecularOn);
    EXPECT_GT(form.Model.ModelGeneration, generation);
    EXPECT_EQ(form.Model.CurrentObjectName, "Cone");

    form.btnReset->click();
    EXPECT_EQ(form.Model.CameraDistance, -24);
    EXPECT_EQ(form.Model.RotX, 40);
    EXPECT_EQ(form.Model.RotY, 40);
    QTest::keyClick(&form, Qt::Key_Escape);
  });
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_TRUE(form.PreviewSnapshot.Empty());
}

// Return, wherever the keyboard is in the window, is "Create New Image".
TEST_F(Render3DFormTest, ReturnCreatesTheNewImage) {
  TRender3DForm form;
  const int result = RunModal(form, [&] {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && focus->window() == &form ? focus : form.ComboBox, Qt::Key_Return);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_FALSE(form.PreviewSnapshot.Empty());
}

// A picture whose top half is red and bottom half blue.
TBitmap32 RedOverBlue() {
  TBitmap32 b(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) b.SetPixel(x, y, y < 32 ? Color32(255, 0, 0) : Color32(0, 0, 255));
  return b;
}

bool IsRed(TColor32 c) { return RedComponent(c) > 80 && GreenComponent(c) < 30 && BlueComponent(c) < 30; }
bool IsBlue(TColor32 c) { return BlueComponent(c) > 80 && GreenComponent(c) < 30 && RedComponent(c) < 30; }

// Opens the window over the picture, lets `set` choose object and camera,
// waits for a drawn frame and closes with "Create New Image".
void TakeSnapshot(TRender3DForm& form, const std::function<void()>& set) {
  form.SetPreviewTexture(RedOverBlue());
  const int result = RunModal(form, [&] {
    set();
    const int drawn = form.PanelView->FramesDrawn();
    form.RequestFrame();
    EXPECT_TRUE(test::WaitFor([&] { return form.PanelView->FramesDrawn() > drawn; }));
    form.btnOk->click();
  });
  EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(Render3DFormTest, TheSnapshotShowsTheTexturedCubeUpright) {
  if (!CanMakeGLContext()) GTEST_SKIP() << "no OpenGL context can be made here (run under xvfb-run to draw)";
  TRender3DForm form;
  TakeSnapshot(form, [&] {
    form.ComboBox->setCurrentText("Box1");
    form.Model.RotX = 0;  // the front face, straight on
    form.Model.RotY = 0;
  });
  ASSERT_TRUE(form.PanelView->Usable());
  EXPECT_TRUE(LoadMessages().empty());
  const TBitmap32& shot = form.PreviewSnapshot;
  ASSERT_EQ(shot.Width(), form.PanelView->width());
  ASSERT_EQ(shot.Height(), form.PanelView->height());
  const int cx = shot.Width() / 2, cy = shot.Height() / 2, d = shot.Height() / 8;
  // The picture's top is at the top of the face, and around the cube is black.
  EXPECT_TRUE(IsRed(shot.Pixel(cx, cy - d))) << std::hex << shot.Pixel(cx, cy - d);
  EXPECT_TRUE(IsBlue(shot.Pixel(cx, cy + d))) << std::hex << shot.Pixel(cx, cy + d);
  EXPECT_EQ(shot.Pixel(2, 2), clBlack32);
  EXPECT_EQ(shot.Pixel(shot.Width() - 3, shot.Height() - 3), clBlack32);
}

TEST_F(Render3DFormTest, TheSnapshotOfAnObjectFileShowsTheTexturesColours) {
  if (!CanMakeGLContext()) GTEST_SKIP() << "no OpenGL context can be made here (run under xvfb-run to draw)";
  TRender3DForm form;
  TakeSnapshot(form, [&] { form.ComboBox->setCurrentText("Sphere"); });
  ASSERT_TRUE(form.PanelView->Usable());
  const TBitmap32& shot = form.PreviewSnapshot;
  int red = 0, blue = 0, lit = 0;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x) {
      const TColor32 c = shot.Pixel(x, y);
      red += IsRed(c);
      blue += IsBlue(c);
      lit += (c & 0xFFFFFF) != 0;
    }
  const int area = shot.Width() * shot.Height();
  EXPECT_GT(lit, area / 20);  // the sphere covers a good part of the view
  EXPECT_LT(lit, area);       // with black around it
  EXPECT_GT(red, area / 100);
  EXPECT_GT(blue, area / 100);
}

// The specular look: the material's emission of 1 saturates the lit colour,
// which the texture modulates, so the object shows its texture at full
// brightness wherever it is seen; the plain look lights it below that. The
// cube has normals of half length, the object files unit ones.
TEST_F(Render3DFormTest, TheSpecularLookShowsTheTextureAtFullBrightness) {
  if (!CanMakeGLContext()) GTEST_SKIP() << "no OpenGL context can be made here (run under xvfb-run to draw)";
  const int red = 200, green = 120, blue = 60;
  TBitmap32 texture(64, 64);
  texture.Clear(Color32(red, green, blue));
  struct TShot {
    int Count = 0;   // pixels of the object (not black)
    int Darker = 0;  // of them, darker than the texture in a channel
    double Red = 0, Green = 0, Blue = 0;
  };
  auto shoot = [&](const char* object, bool specular) {
    TRender3DForm form;
    form.SetPreviewTexture(texture);
    const int result = RunModal(form, [&] {
      form.ComboBox->setCurrentText(object);
      if (form.Model.SpecularOn != specular) form.Model.DblClick();
      const int drawn = form.PanelView->FramesDrawn();
      form.RequestFrame();
      EXPECT_TRUE(test::WaitFor([&] { return form.PanelView->FramesDrawn() > drawn; }));
      form.btnOk->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(form.PanelView->Usable());
    TShot shot;
    const TBitmap32& b = form.PreviewSnapshot;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const TColor32 c = b.Pixel(x, y);
        if ((c & 0xFFFFFF) == 0) continue;
        ++shot.Count;
        shot.Darker += RedComponent(c) + 2 < red || GreenComponent(c) + 2 < green || BlueComponent(c) + 2 < blue;
        shot.Red += RedComponent(c);
        shot.Green += GreenComponent(c);
        shot.Blue += BlueComponent(c);
      }
    if (shot.Count) {
      shot.Red /= shot.Count;
      shot.Green /= shot.Count;
      shot.Blue /= shot.Count;
    }
    return shot;
  };
  for (const char* object : {"Box1", "Sphere"}) {
    SCOPED_TRACE(object);
    const TShot plain = shoot(object, false), specular = shoot(object, true);
    ASSERT_GT(plain.Count, 1000);
    EXPECT_EQ(specular.Count, plain.Count);  // the same view, only lit otherwise
    EXPECT_GT(plain.Darker, plain.Count / 2);
    EXPECT_LT(plain.Red, red - 10);
    EXPECT_EQ(specular.Darker, 0);
    EXPECT_NEAR(specular.Red, red, 2);
    EXPECT_NEAR(specular.Green, green, 2);
    EXPECT_NEAR(specular.Blue, blue, 2);
  }
}

}  // namespace
}  // namespace qtx
