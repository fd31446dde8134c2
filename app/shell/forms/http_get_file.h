// Downloads one file in a thread of its own and reports the outcome on the
// GUI thread: OnDoneFile(FileName, FileSize) after the file was replaced,
// OnError(text) otherwise (the old file then stays). One download at a time;
// GetFile while one is in flight does nothing. Destroying the object gives
// a running download up and waits for its thread.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

#include "shell/http_download.h"

namespace qtx {

class THTTPGetFile : public QObject {
 public:
  explicit THTTPGetFile(QObject* parent = nullptr);
  ~THTTPGetFile() override;

  QString URL;
  QString FileName;
  THttpDownloadOptions Options;

  std::function<void(QObject* Sender, const QString& FileName, qint64 FileSize)> OnDoneFile;
  std::function<void(QObject* Sender, const QString& Error)> OnError;

  // Starts the download and returns at once; false when one is in flight.
  bool GetFile();
  bool Busy() const { return FBusy; }

 private:
  void Finished(const THttpDownloadResult& result, const QString& fileName);
  void JoinWorker();

  std::thread FWorker;
  std::atomic<bool> FAbort{false};
  bool FBusy = false;
};

}  // namespace qtx
