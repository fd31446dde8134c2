/*
 * Draws the model's object into an off-screen frame buffer with OpenGL's fixed pipeline, reads the
 * frame back as an image and paints that image in an ordinary widget. View and form share the one
 * TRender3DModel held by the form: the list, the reset button, the texture and the mouse change
 * the model first, then ask for a repaint. That request runs through RequestFrame, a zero-interval
 * timer and paintEvent, which renders the model's present state. Texture and display lists are
 * rebuilt within a frame when the model's generation numbers have moved on. A failed frame sets
 * Model.RenderStopped, and from then on the last good image is handed out.
 */
#include "tools/forms/render3d_form.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "document/forms/form_storage.h"
#include "os/folders.h"
#include "services/forms/help_context.h"
#include "services/forms/least_size.h"
#include "services/forms/message_box.h"
#include "services/help_contexts.h"
#include "services/forms/language_controller.h"

namespace qtx {

namespace {


// Middle and side buttons become Other, so the model hears of their presses and releases too and
// decides itself what they mean.
TPreviewButton ButtonOf(Qt::MouseButton b) {
  if (b == Qt::LeftButton) return TPreviewButton::Left;
  if (b == Qt::RightButton) return TPreviewButton::Right;
  return TPreviewButton::Other;
}

// The load messages use carriage returns for line breaks.
QString MessageText(const std::string& text) { return QString::fromStdString(text).replace('\r', '\n'); }

}  // namespace

// ------------------------------------------------------------ view

TRender3DView::TRender3DView(TRender3DModel& model, QWidget* parent) : QWidget(parent), Model(model) {
  setObjectName("PanelView");
  setCursor(Qt::SizeAllCursor);
  setStatusTip("Left Mouse : Move the 3D Object; Right Mouse : Move the Camera; Double Click : Specular Light On/Off.");
  // Move events now arrive with no button held as well; mouseMoveEvent passes them on but reports
  // a change only during a drag.
  setMouseTracking(true);
  // Qt no longer erases the background before a paint, so paintEvent must cover the whole
  // rectangle, which its black fill does.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// GL objects can be deleted only while their context is current, so the texture, the lists and the
// frame buffer go here, before the members holding context and surface are destroyed. A null F
// means no context was ever set up and there is nothing to free.
TRender3DView::~TRender3DView() {
  if (F && FContext->makeCurrent(FSurface.get())) {
    FreeGLObjects();
    FFbo.reset();
    FContext->doneCurrent();
  }
}

// A non-null F marks a finished context, which is simply made current again. Otherwise context and
// surface are built as locals and move into the members only when every step has worked, so a
// failure leaves the view without a half-made context. On success the context stays current, and
// the caller releases it when it needs to.
bool TRender3DView::MakeCurrent() {
  if (F) return FContext->makeCurrent(FSurface.get());
  if (FContextFailed) return false;
  // Set before the attempt, so that each early return below leaves it set and later calls give up
  // at once; only full success clears it.
  FContextFailed = true;
  auto context = std::make_unique<QOpenGLContext>();
  // OpenGL ES has no glBegin, display lists or matrix stack, all of which the drawing needs.
  if (!context->create() || context->isOpenGLES()) return false;
  auto surface = std::make_unique<QOffscreenSurface>();
  // The format is taken after create(), when it tells what the context really got; the surface has
  // to match it.
  surface->setFormat(context->format());
  surface->create();
  if (!surface->isValid() || !context->makeCurrent(surface.get())) return false;
  F = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(context.get());
  if (!F || !F->initializeOpenGLFunctions()) {
    // Usable() and the destructor take a non-null F as proof of a working context, so it must not
    // outlive the local one.
    F = nullptr;
    context->doneCurrent();
    return false;
  }
  FContext = std::move(context);
  FSurface = std::move(surface);
  FContextFailed = false;
  InitialiseGL();
  return true;
}

// Needs the context current. Besides deleting the objects it puts both generation marks back to
// their initial values.
void TRender3DView::FreeGLObjects() {
  if (FTexture) F->glDeleteTextures(1, &FTexture);
  FTexture = 0;
  for (unsigned list : FLists) F->glDeleteLists(list, 1);
  FLists.clear();
  FTextureGeneration = 0;
  FListGeneration = ~uint64_t(0);
}

void TRender3DView::InitialiseGL() {
  F->glClearColor(0, 0, 0, 0);
  F->glShadeModel(GL_SMOOTH);
  F->glClearDepth(1);
  F->glEnable(GL_DEPTH_TEST);
  // With GL_LEQUAL a fragment at the same depth as an earlier one replaces it, so of two
  // coinciding surfaces the later drawn shows.
  F->glDepthFunc(GL_LEQUAL);
  F->glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  F->glDisable(GL_BLEND);
  F->glDisable(GL_TEXTURE_2D);
  F->glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  // Sphere mapping is set up but not switched on: objects use their own coordinates.
  F->glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  F->glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
}

// Entry i of the vector becomes mipmap level i, so the largest image has to come first. The new
// texture is left bound, which the caller relies on when it sets filters afterwards.
unsigned TRender3DView::MakeGLTexture(const std::vector<TTextureLevel>& levels) {
  unsigned id = 0;
  F->glGenTextures(1, &id);
  F->glBindTexture(GL_TEXTURE_2D, id);
  F->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  F->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  F->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  // RGBA rows are multiples of 4 bytes at any width (3 pixels make 12 bytes), so this alignment
  // expects no padding in the level data.
  F->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  for (size_t i = 0; i < levels.size(); ++i)
    F->glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA, levels[i].Width, levels[i].Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    levels[i].Rgba.data());
  return id;
}

void TRender3DView::BitmapToGLTexture() {
  if (FTextureGeneration == Model.TextureGeneration) return;
  // Noted before the upload, so an empty image is not tried again on each frame, only when the
  // model's number changes.
  FTextureGeneration = Model.TextureGeneration;
  if (FTexture) F->glDeleteTextures(1, &FTexture);
  FTexture = 0;
  GLint maxSize = 0;
  F->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // The size limit passed on is at least 64, even if the query left maxSize at 0.
  const std::vector<TTextureLevel> levels = BuildTextureLevels(Model.TextureSource, std::max(64, int(maxSize)));
  if (levels.empty()) return;  // no image: the objects are drawn untextured
  FTexture = MakeGLTexture(levels);
  F->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  F->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

// Keeps FLists[k] as the list of material k, the pairing DrawPreview uses to find the colour.
// Geometry is sent once per model change; later frames only call the lists.
void TRender3DView::BuildMaterialLists() {
  if (FListGeneration == Model.ModelGeneration) return;
  FListGeneration = Model.ModelGeneration;
  for (unsigned list : FLists) F->glDeleteLists(list, 1);
  FLists.clear();
  for (size_t k = 0; k < Model.PreviewModel.NumMaterials(); ++k) {
    const unsigned list = F->glGenLists(1);
    FLists.push_back(list);
    // A failed list stays in the vector as 0, so that the following materials keep their index.
    if (!list) continue;
    F->glNewList(list, GL_COMPILE);
    F->glBegin(GL_TRIANGLES);
    for (const T3dsCorner& c : MaterialTriangles(Model.PreviewModel, uint16_t(k))) {
      // Texture coordinate and normal are current state that glVertex picks up, so both must be
      // set before the vertex.
      F->glTexCoord2f(c.TexCoord.U, c.TexCoord.V);
      F->glNormal3fv(c.Normal.data());
      F->glVertex3fv(c.Position.data());
    }
    F->glEnd();
    F->glEndList();
  }
}

void TRender3DView::DrawBox() {
  F->glBegin(GL_QUADS);
  for (const TBoxFace& face : Box1Faces()) {
    // One normal serves all four corners, which lights each face as a flat surface.
    F->glNormal3f(face.Normal[0], face.Normal[1], face.Normal[2]);
    for (int i = 0; i < 4; ++i) {
      F->glTexCoord2f(face.TexCoords[i][0], face.TexCoords[i][1]);
      F->glVertex3f(face.Corners[i][0], face.Corners[i][1], face.Corners[i][2]);
    }
  }
  F->glEnd();
}

// Expects the context current, the frame buffer bound, and texture and lists brought up to date by
// RenderFrame.
void TRender3DView::DrawPreview() {
  // The look of the object (set on every frame, so a new context has it too).
  const TPreviewLighting look = Model.Lighting();
  F->glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, kMaterialAmbient.data());
  F->glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kMaterialSpecular.data());
  F->glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, look.Shininess);
  F->glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, look.Emission.data());
  F->glLightfv(GL_LIGHT0, GL_AMBIENT, kLight0Ambient.data());
  F->glLightfv(GL_LIGHT0, GL_SPECULAR, kLight0Specular.data());
  F->glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, look.TwoSided ? GL_TRUE : GL_FALSE);
  F->glEnable(GL_LIGHTING);
  F->glEnable(GL_LIGHT0);
  F->glEnable(GL_DEPTH_TEST);
  if (FTexture) {
    F->glEnable(GL_TEXTURE_2D);
    F->glBindTexture(GL_TEXTURE_2D, FTexture);
  } else {
    F->glDisable(GL_TEXTURE_2D);
  }

  // The viewport counts device pixels while the projection gets the widget's logical size: a 400
  // by 300 view at ratio 1.5 fills a 600 by 450 buffer.
  F->glViewport(0, 0, FFbo->width(), FFbo->height());
  F->glMatrixMode(GL_PROJECTION);
  F->glLoadMatrixf(PreviewProjection(width(), height()).data());
  F->glMatrixMode(GL_MODELVIEW);
  F->glLoadIdentity();
  F->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  Model.UpdateDistanceOffset();
  // The light is placed while the model view is the identity: it sits at the eye.
  F->glLightfv(GL_LIGHT0, GL_POSITION, kLight0Position.data());
  F->glLoadMatrixf(Model.ModelView().data());
  if (Model.ShowsBox()) {
    DrawBox();
  } else {
    // Lists and colours may differ in number; the loop ends with the shorter, so neither is read
    // past its end.
    for (size_t k = 0; k < FLists.size() && k < Model.MaterialColours.size(); ++k) {
      F->glColor3fv(Model.MaterialColours[k].data());
      F->glCallList(FLists[k]);
    }
  }
}

// Each early return gives the previous frame, which is null if none was ever drawn. Otherwise the
// frame is drawn at device resolution, and FFrame is replaced only when GL reports no error.
QImage TRender3DView::RenderFrame() {
  if (Model.RenderStopped || width() < 1 || height() < 1 || !MakeCurrent()) return FFrame;
  const qreal dpr = devicePixelRatioF();
  // Fractions are cut off (401 at ratio 1.25 gives 501), and the lower bound of 1 avoids an empty
  // buffer.
  const QSize size(std::max(1, int(width() * dpr)), std::max(1, int(height() * dpr)));
  if (!FFbo || FFbo->size() != size) {
    // The old buffer is released before the new one is allocated, so the two never take memory
    // together.
    FFbo.reset();
    FFbo = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::CombinedDepthStencil);
  }
  bool failed = !FFbo->isValid() || !FFbo->bind();
  if (!failed) {
    // Empties errors left by earlier calls, so that the check after glFinish speaks for this frame
    // alone.
    while (F->glGetError() != GL_NO_ERROR) {
    }
    BitmapToGLTexture();
    BuildMaterialLists();
    DrawPreview();
    F->glFinish();
    failed = F->glGetError() != GL_NO_ERROR;
    if (!failed) {
      // The clear colour has alpha 0; RGB32 carries no alpha, so the background comes out as
      // opaque black.
      FFrame = FFbo->toImage().convertToFormat(QImage::Format_RGB32);
      FFrame.setDevicePixelRatio(dpr);
      ++FFramesDrawn;
    }
    FFbo->release();
  }
  FContext->doneCurrent();
  if (failed) {
    // Set before the callback, so a repaint caused by the handler cannot start another failing
    // frame.
    Model.RenderStopped = true;
    if (OnDrawError) OnDrawError();
  }
  return FFrame;
}

void TRender3DView::paintEvent(QPaintEvent*) {
  const QImage frame = RenderFrame();
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (!frame.isNull()) painter.drawImage(QRectF(rect()), frame);
}

void TRender3DView::mousePressEvent(QMouseEvent* e) {
  Model.MouseDown(ButtonOf(e->button()), int(e->position().x()), int(e->position().y()));
}

void TRender3DView::mouseMoveEvent(QMouseEvent* e) {
  // Read before the model handles the move, so the flags tell whether a drag was under way when
  // the event arrived.
  const bool dragging = Model.RotateDrag || Model.CameraDrag;
  Model.MouseMove(int(e->position().x()), int(e->position().y()));
  if (dragging && OnChanged) OnChanged();
}

void TRender3DView::mouseReleaseEvent(QMouseEvent* e) { Model.MouseUp(ButtonOf(e->button())); }

void TRender3DView::mouseDoubleClickEvent(QMouseEvent* e) {
  // The second press of a double click is a press too.
  Model.MouseDown(ButtonOf(e->button()), int(e->position().x()), int(e->position().y()));
  if (e->button() != Qt::LeftButton) return;
  Model.DblClick();
  if (OnChanged) OnChanged();
}

// ------------------------------------------------------------ form

TRender3DForm::TRender3DForm(QWidget* parent, const std::filesystem::path& objectsFolder) : QDialog(parent) {
  setObjectName("Render3DForm");
  setWindowTitle("3D Preview");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  SetHelpContext(this, kHelpPreview3D);

  TopGroup = new QGroupBox(this);
  TopGroup->setObjectName("TopGroup");
  Label1 = new QLabel("3D Object Name", TopGroup);
  Label1->setObjectName("Label1");
  ComboBox = new QComboBox(TopGroup);
  ComboBox->setObjectName("ComboBox");
  KeepCaptionUntranslated(ComboBox);  // the objects by their file names
  ComboBox->setMinimumWidth(160);
  Label1->setBuddy(ComboBox);
  btnReset = new QPushButton("Reset", TopGroup);
  btnReset->setObjectName("btnReset");
  btnOk = new QPushButton("Create New Image", this);
  btnOk->setObjectName("btnOk");
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  // A dialog's auto-default button would take over Return when it gets the focus; with this off,
  // the default stays with btnOk.
  for (QPushButton* b : {btnReset, btnOk, btnCancel}) b->setAutoDefault(false);
  btnOk->setDefault(true);  // Return creates the new image

  Panel = new QFrame(this);
  Panel->setObjectName("Panel");
  Panel->setFrameShape(QFrame::StyledPanel);
  Panel->setStyleSheet("QFrame#Panel { background: black; }");
  PanelView = new TRender3DView(Model, Panel);

  auto* top = new QHBoxLayout(TopGroup);
  top->addWidget(Label1);
  top->addWidget(ComboBox, 1);
  top->addSpacing(12);
  top->addWidget(btnReset);
  auto* panel = new QVBoxLayout(Panel);
  panel->setContentsMargins(1, 1, 1, 1);
  panel->addWidget(PanelView);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* main = new QVBoxLayout(this);
  main->addWidget(TopGroup);
  main->addWidget(Panel, 1);
  main->addLayout(buttons);
  SetLeastSize(*this, QSize(463, 522));
  resize(496, 534);

  // A single shot at interval 0 fires once the waiting events are handled, so many requests in one
  // burst cost one repaint.
  FIdle = new QTimer(this);
  FIdle->setSingleShot(true);
  FIdle->setInterval(0);
  connect(FIdle, &QTimer::timeout, this, [this] { AppEvents1Idle(); });

  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
  PanelView->OnChanged = [this] {
    // A double click reloads: the list keeps its entry, the view its camera.
    RequestFrame();
  };
  // The box waits for the frame to end; the frame that shows the window says "Load Error.".
  PanelView->OnDrawError = [this] {
    const bool showing = PanelView->FramesDrawn() == FFramesAtShow + 1;
    QTimer::singleShot(0, this, [this, showing] { DrawError(showing); });
  };

  // Connected before Initialise, so that a message raised while loading finds its handler.
  Model.OnMessage = [this](const std::string& caption, const std::string& text, bool error) {
    ShowLoadMessage(caption, text, error);
  };
  Model.Initialise(objectsFolder.empty() ? GetExeFolder() / kObjectsFolderName : objectsFolder);
  FillComboBox();
  connect(ComboBox, &QComboBox::currentIndexChanged, this, [this](int index) { ComboBoxChange(index); });

  FStorage = std::make_unique<TFormStorage>("TRender3DForm");
  FStorage->Restore(this);
}

TRender3DForm::~TRender3DForm() = default;

void TRender3DForm::FillComboBox() {
  // clear(), the first addItem and setCurrentIndex can all emit currentIndexChanged, which must
  // not pass for a choice by the user.
  const QSignalBlocker block(ComboBox);
  ComboBox->clear();
  for (const TPreviewObject& o : Model.Objects) ComboBox->addItem(QString::fromStdString(ShownObjectName(o.Name)));
  ComboBox->setCurrentIndex(Model.ItemIndex);
}

void TRender3DForm::ShowLoadMessage(const std::string& caption, const std::string& text, bool error) {
  ShowMessageBox(this, QString::fromStdString(caption), MessageText(text),
                 error ? QMessageBox::Critical : QMessageBox::Warning);
}

// Makes no GL call, so it works before a context exists; the upload waits for BitmapToGLTexture in
// the next frame.
void TRender3DForm::SetPreviewTexture(const TBitmap32& bitmap) {
  Model.SetPreviewTexture(bitmap);
  RequestFrame();
}

void TRender3DForm::ComboBoxChange(int index) {
  Model.ComboBoxChange(index);
  // The model has the last word on the index. If it settled on another entry, the list follows,
  // with signals blocked so that this method is not entered again.
  if (ComboBox->currentIndex() != Model.ItemIndex) {
    const QSignalBlocker block(ComboBox);
    ComboBox->setCurrentIndex(Model.ItemIndex);
  }
  RequestFrame();
}

void TRender3DForm::btnResetClick() {
  Model.ResetCamera();
  RequestFrame();
}

// Renders afresh, so a change whose repaint is still pending is in the snapshot. PreviewSnapshot
// has the view's logical size: at ratio 2 an 800 by 600 frame is scaled down to 400 by 300. With
// no frame it stays black.
void TRender3DForm::btnOkClick() {
  const int w = PanelView->width(), h = PanelView->height();
  PreviewSnapshot.SetSize(w, h);
  PreviewSnapshot.Clear(clBlack32);
  QImage frame = PanelView->RenderFrame();
  if (!frame.isNull()) {
    if (frame.width() != w || frame.height() != h)
      frame = frame.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The view is opaque: the frame as seen over black, alpha full.
    frame = frame.convertToFormat(QImage::Format_RGB32);
    frame.setDevicePixelRatio(1);
    for (int y = 0; y < h && y < frame.height(); ++y) {
      const auto* row = reinterpret_cast<const TColor32*>(frame.constScanLine(y));
      // The OR forces full alpha whatever the top byte holds: 0x00123456 becomes 0xFF123456.
      for (int x = 0; x < w && x < frame.width(); ++x) PreviewSnapshot.SetPixel(x, y, row[x] | 0xFF000000u);
    }
  }
  accept();
}

void TRender3DForm::RequestFrame() {
  if (!FIdle->isActive()) FIdle->start();
}

void TRender3DForm::AppEvents1Idle() {
  // Checked when the timer fires, since the window may have been hidden after the request.
  if (Model.RenderStopped || !isVisible()) return;
  PanelView->update();
}

void TRender3DForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FFramesAtShow = PanelView->FramesDrawn();
  RequestFrame();
  // Deferred, so that the message box does not open in the middle of the show event.
  QTimer::singleShot(0, this, [this] { CheckContext(); });
}

void TRender3DForm::CheckContext() {
  if (FContextChecked || !isVisible() || PanelView->MakeCurrent()) return;
  // Set before the box opens, because the box runs an event loop in which this could be called
  // again.
  FContextChecked = true;
  ShowMessageBox(this, "SetPixelFormat", "Error setting pixel format.", QMessageBox::Critical);
}

void TRender3DForm::DrawError(bool showing) { ShowError(this, showing ? "Load Error." : "Error."); }

// accept() and reject() both end here, so the placement is stored on either way out.
void TRender3DForm::done(int r) {
  FStorage->Store(this);
  QDialog::done(r);
}

namespace {
TRender3DForm* gRender3DForm = nullptr;
}  // namespace

TRender3DForm& Render3DForm() {
  if (!gRender3DForm) gRender3DForm = new TRender3DForm;
  return *gRender3DForm;
}

// Clearing the pointer makes a second call do nothing and lets Render3DForm() build a new window;
// the form has no parent that would delete it.
void FreeRender3DForm() {
  delete gRender3DForm;
  gRender3DForm = nullptr;
}

}  // namespace qtx
