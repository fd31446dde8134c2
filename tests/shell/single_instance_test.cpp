#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "form_waits.h"
#include "os/instance_socket.h"
#include "shell/forms/single_instance.h"
#include "test_support.h"

namespace qtx {
namespace {

// Runs a second copy's hand-over on another thread while this one serves.
bool HandOverFromAnotherCopy(const QString& name, const QString& text, std::vector<QString>& received) {
  std::atomic<bool> done{false};
  bool handed = false;
  std::thread second([&] {
    TMainInstance other(name);
    handed = other.HandOver(text);
    done = true;
  });
  // The copy is done once it has written; the text is here once this copy
  // has read it.
  const size_t before = received.size();
  const bool arrived = test::WaitFor([&] { return done && received.size() > before; });
  second.join();
  return handed && arrived;
}

TEST(SingleInstance, ASecondCopyHandsItsCommandLineToTheFirst) {
  const QString name = QString("qtx-test-instance-%1").arg(QCoreApplication::applicationPid());
  TMainInstance first(name);
  std::vector<QString> received;
  first.OnText = [&](const QString& t) { received.push_back(t); };
  ASSERT_TRUE(first.Listen());

  EXPECT_TRUE(HandOverFromAnotherCopy(name, "/home/u/My Pictures/sky.png", received));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], QString("/home/u/My Pictures/sky.png"));
  // An over-long text is not passed on as a path, but the copy still ends.
  EXPECT_TRUE(HandOverFromAnotherCopy(name, QString(TMainInstance::kMaxPayload + 10, 'x'), received));
  ASSERT_EQ(received.size(), 2u);
  EXPECT_TRUE(received[1].isEmpty());
}

TEST(SingleInstance, WithoutARunningCopyNothingIsHandedOver) {
  TMainInstance alone(QString("qtx-test-nobody-%1").arg(QCoreApplication::applicationPid()));
  EXPECT_FALSE(alone.HandOver("x.png"));
}

// The launcher asks whether the main program runs through the socket path;
// a copy listening under the default name must be the one it finds.
TEST(SingleInstance, TheLauncherSeesTheListeningCopy) {
  test::TTempDir runtime;
  test::TScopedEnv env("XDG_RUNTIME_DIR", runtime.Path.string());
  EXPECT_EQ(TMainInstance::DefaultName().toStdString(), MainInstanceSocketPath().string());
  EXPECT_FALSE(MainInstanceListening());
  TMainInstance first;
  ASSERT_TRUE(first.Listen());
  EXPECT_TRUE(MainInstanceListening());
}

}  // namespace
}  // namespace qtx
