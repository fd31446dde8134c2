// The download centre: the address of the maker's download page (opened in
// the browser), "Refresh" and the setting of the automatic download check.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace qtx {

class TFormStorage;

class TDownloadForm : public QDialog {
 public:
  explicit TDownloadForm(QWidget* parent = nullptr);
  ~TDownloadForm() override;

  QWidget* Panel1 = nullptr;
  QLabel* WebBrowser = nullptr;  // the page's address as a link
  QPushButton* btnOk = nullptr;  // "Refresh"
  QPushButton* btnCancel = nullptr;
  QCheckBox* CheckBox = nullptr;

  // The page the window offers.
  void SetPageAddress(const QString& address);
  QString PageAddress() const { return FAddress; }
  // "Refresh" reads the download list again (set by the download handler);
  // without it the button stays disabled.
  std::function<void()> OnRefresh;
  void SetRefreshHandler(std::function<void()> handler);
  void btnOkClick();

 private:
  QString FAddress;
  std::unique_ptr<TFormStorage> FStorage;
};

}  // namespace qtx
