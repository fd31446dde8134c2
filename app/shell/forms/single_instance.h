// One running copy per user: a second start hands its command line to the
// first over a local socket that only the user can reach, and ends.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace qtx {

class TMainInstance : public QObject {
  Q_OBJECT

 public:
  // The largest command line handed over, in bytes.
  static constexpr int kMaxPayload = 32 * 1024;

  // `name` tells apart independent groups of instances (tests use their own).
  explicit TMainInstance(QString name = DefaultName(), QObject* parent = nullptr);
  ~TMainInstance() override;

  // Tries to reach a running copy and hand it `text` (empty: only bring it
  // forward). True when a running copy took it: this process should end.
  bool HandOver(const QString& text);
  // Becomes the running copy: listens for hand-overs. False when that fails.
  bool Listen();

  // Called with each handed-over text (already checked and size-bounded).
  std::function<void(const QString&)> OnText;

  static QString DefaultName();

 private:
  QString FName;
  QLocalServer* FServer = nullptr;
};

}  // namespace qtx
