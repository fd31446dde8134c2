// "3D Preview" (TRender3DForm): the document's image as a texture on the
// built-in cube "Box1" or on one of the objects in the program's "Objects"
// folder. The left button turns the object, the right button moves the
// camera, a double click toggles the specular look; "Create New Image"
// closes the window with a snapshot of the view (PreviewSnapshot).
//
// The state lives in TRender3DModel (tools/render3d_model.h). The view draws
// with OpenGL's fixed pipeline (any compatibility context, Mesa's software
// renderer included) into a frame buffer of its own context and shows the
// frame it read back; so it draws on every platform that gives a context,
// Qt's offscreen one included, and the snapshot is exactly the frame shown.
// Without a usable context the window says so once and the view stays black.
//
// The main window's use:
//   TRender3DForm& form = Render3DForm();
//   form.SetPreviewTexture(composite);
//   if (ExecModal(form) == QDialog::Accepted) ... form.PreviewSnapshot ...
// and FreeRender3DForm() once the event loop has ended, before the other
// forms are freed (the window owns an OpenGL context).
#pragma once

#include <QDialog>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "gr32/bitmap32.h"
#include "tools/render3d_model.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QOpenGLFunctions_1_1;
class QPushButton;
class QTimer;

namespace qtx {

class TFormStorage;

// The drawing surface (PanelView): draws the model's object with the
// document's texture and turns mouse input into camera moves.
class TRender3DView : public QWidget {
 public:
  TRender3DView(TRender3DModel& model, QWidget* parent);
  ~TRender3DView() override;

  // Something the user did changed the view (a drag, a double click).
  std::function<void()> OnChanged;
  // A frame failed to draw; drawing is stopped (Model.RenderStopped).
  std::function<void()> OnDrawError;

  // Makes the context current, creating it on first use; false when no
  // context with the fixed pipeline can be made (then it is not tried again).
  bool MakeCurrent();
  // True once a context with the fixed pipeline is in use.
  bool Usable() const { return F != nullptr; }
  // Draws a frame at the view's size (unless drawing is stopped) and returns
  // the last frame drawn, first row at the top; null when none was drawn.
  QImage RenderFrame();
  // Frames drawn so far.
  int FramesDrawn() const { return FFramesDrawn; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  void InitialiseGL();
  void DrawPreview();
  void DrawBox();
  // The document's image as the bound texture, when it changed.
  void BitmapToGLTexture();
  // A new texture from the levels of an image (filters linear, modulating the lit colour).
  unsigned MakeGLTexture(const std::vector<TTextureLevel>& levels);
  // One display list per material of the model, when it changed.
  void BuildMaterialLists();
  void FreeGLObjects();

  TRender3DModel& Model;
  std::unique_ptr<QOpenGLContext> FContext;
  std::unique_ptr<QOffscreenSurface> FSurface;
  std::unique_ptr<QOpenGLFramebufferObject> FFbo;
  bool FContextFailed = false;
  QImage FFrame;
  QOpenGLFunctions_1_1* F = nullptr;
  unsigned FTexture = 0;
  uint64_t FTextureGeneration = 0;
  std::vector<unsigned> FLists;
  uint64_t FListGeneration = ~uint64_t(0);
  int FFramesDrawn = 0;
};

class TRender3DForm : public QDialog {
  Q_OBJECT

 public:
  // objectsFolder: where the object files are (default: "Objects" beside the program).
  explicit TRender3DForm(QWidget* parent = nullptr, const std::filesystem::path& objectsFolder = {});
  ~TRender3DForm() override;

  TRender3DModel Model;

  QGroupBox* TopGroup = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* ComboBox = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnReset = nullptr;
  QFrame* Panel = nullptr;
  TRender3DView* PanelView = nullptr;

  // The view as it was when "Create New Image" closed the window, at the
  // view's size, first row at the top.
  TBitmap32 PreviewSnapshot;

  // The image to show on the objects (the main window passes the flattened document).
  void SetPreviewTexture(const TBitmap32& bitmap);

  void ComboBoxChange(int index);
  void btnOkClick();
  void btnResetClick();
  // Asks for a frame once the event queue has run empty.
  void RequestFrame();
  // Draws a frame, unless drawing is stopped or the window is hidden.
  void AppEvents1Idle();

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  void FillComboBox();
  void ShowLoadMessage(const std::string& caption, const std::string& text, bool error);
  void CheckContext();
  void DrawError(bool showing);

  std::unique_ptr<TFormStorage> FStorage;
  QTimer* FIdle = nullptr;
  int FFramesAtShow = 0;         // frames drawn before the window last showed
  bool FContextChecked = false;  // the missing context was reported
};

// The program's one window, created on first use; FreeRender3DForm frees it.
TRender3DForm& Render3DForm();
void FreeRender3DForm();

}  // namespace qtx
