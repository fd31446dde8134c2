// "Send this filter setting to the Corvalin Filter Library" (TLibraryForm):
// three pages walked with "Next" and "Previous" (the terms, the author and
// the setting, the summary with the before/after picture and the icon),
// and "Send", which writes the submission's files into the work folder,
// mails them to the library and files the tool under My Tools/Library.
//
// The names, files, pictures and mail body are library_submission.h; the
// mail is library_mail.h. What the window needs of the gallery (the
// "Effect" box, the preview and result pictures, the render of the after
// picture, the tool palette) comes through ILibraryHost.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "gallery/library_submission.h"
#include "gr32/bitmap32.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTextBrowser;
class QToolButton;

namespace qtx {

class IProgress;
class TBitmapView;
class TFormStorage;

class ILibraryHost {
 public:
  virtual ~ILibraryHost() = default;
  // The gallery's "Effect" check box: an effect applied to a picture.
  virtual bool EffectChecked() = 0;
  // The gallery's preview picture and the result of the last render.
  virtual const TBitmap32& PreviewPicture() = 0;
  virtual const TBitmap32& ResultPicture() = 0;
  // A sample picture was chosen: the picture the render reads takes it
  // (the image source for a texture that draws from it, else the gallery's
  // original), the stop flags are cleared and the after picture is rendered;
  // the host calls SetImage when it is ready.
  virtual void RenderSample(const TBitmap32& sample) = 0;
  // Cancel while the after picture renders: the render stops.
  virtual void StopRender() = 0;
  // The current tool's setting is stored (no gallery run starts meanwhile).
  virtual void SaveToolSetting() = 0;
  // A library tool was filed: the tool palette reloads and selects it.
  virtual void ToolAdded(const std::string& group, const std::string& filterName) = 0;
  // The name of the tool last chosen in the tool palette (Ctrl+N).
  virtual std::string CurrentToolName() = 0;
};

class TLibraryForm : public QDialog {
  Q_OBJECT

 public:
  explicit TLibraryForm(ILibraryHost& host, QWidget* parent = nullptr);
  ~TLibraryForm() override;

  // The tool file (without extension) the tool-file writer is writing.
  std::string FilterFileName;
  // The mail's progress (nullptr: the program's progress bar).
  IProgress* MailProgress = nullptr;

  // ---------------------------------------------------------------- the controls
  QStackedWidget* PageControl1 = nullptr;
  QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet4 = nullptr;
  QTextBrowser* WebBrowser1 = nullptr;  // the terms page, read-only, links open outside
  QCheckBox* CheckBox2 = nullptr;
  QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
  QLineEdit *AuthorEdit = nullptr, *EmailEdit = nullptr, *SiteEdit = nullptr, *FilterNameEdit = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QComboBox* ComboBox = nullptr;
  QPlainTextEdit* Memo = nullptr;
  QLabel *FilterNameLabel = nullptr, *FilterGroupLabel = nullptr, *AuteurLabel = nullptr, *EmailLabel = nullptr,
         *SiteLabel = nullptr;
  QPlainTextEdit* DescriptionMemo = nullptr;
  QWidget* Panel1 = nullptr;
  QLabel* LabelSampleHint = nullptr;  // over Panel1 while a sample picture is wanted
  TBitmapView* Image1 = nullptr;
  TBitmapView* Image2 = nullptr;
  // The sample picture the before/after picture is cut from.
  TBitmap32 ImageSource;
  QPushButton *Button4 = nullptr, *Button5 = nullptr, *Button6 = nullptr, *SendButton = nullptr;
  QWidget* PanelImage = nullptr;
  std::vector<QToolButton*> ToolButtons;  // ToolButton1 .. ToolButton12
  QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;
  QMenu* ImagePopupMenu = nullptr;
  QAction *mn100 = nullptr, *mnHalf = nullptr;
  std::unique_ptr<TFormStorage> FormStorage1;

  // The view of the before/after picture and the icon's quadrant.
  TLibraryView& View() { return FView; }

  // ---------------------------------------------------------------- public methods
  void SetValue();
  // The pictures are hidden and "Send" disabled until SetImage; with
  // `sampleWanted` (nothing to render yet) the picture panel asks for a
  // sample picture and the sample bar shows.
  void WaitForPicture(bool sampleWanted);
  void SetImage();
  void SetIcon();
  // The pictures the submission sends: the after picture (the "Before"
  // button showing "Before"), the icon, the sample picture's view.
  TBitmap32 SaveImage1();
  TBitmap32 SaveImage2();
  TBitmap32 SaveImageSrc();
  // The group list for the gallery's "Effect" state (rebuilt only when the
  // state changed since the last showing).
  void ChooseGroups(bool effect);

  // ---------------------------------------------------------------- handlers
  void FormShow();
  void FormClose();
  void FormStorage1SavePlacement();
  void CheckBox2Click();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click() {}
  void Button6Click();
  void ComboBoxClick();
  // The sample picture of tool button n (1 .. 12).
  void ToolButtonClick(int n);
  void mn100Click();
  void mnHalfClick();
  void Image1MouseDown(Qt::MouseButton button, QPoint at);
  void Image1MouseMove(QPoint at);
  void Image1MouseUp(Qt::MouseButton button);
  void Image2Click();
  void SendButtonClick();

 public slots:
  // Cancel, Esc and the window's close button alike.
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void FormCreate();
  void BuildPages();
  void ShowPage(int page);
  bool Zoomed() const;
  // A confirmed submission: its files, the tool filed under My Tools, the mail.
  enum class TSendResult { Sent, NoAccount, Failed };
  TSendResult Submit();

  ILibraryHost& FHost;
  TLibraryView FView;
  bool FDragging = false;
  bool FShowsBefore = true;  // the picture button reads "Before"
  QPoint FDragFrom;
  int FGroupsEffect = -1;  // the "Effect" state of the group list shown (-1: none yet)
  std::string FStoredAuthor, FStoredEmail, FStoredSite;
};

}  // namespace qtx
