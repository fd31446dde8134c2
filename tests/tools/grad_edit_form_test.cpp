// "Randomize Gradient" on Qt's offscreen platform: the callers' contract
// (gradient in, modal, OK gives the new gradient back, Cancel nothing) and
// the controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "ini/ini_file.h"
#include "numerics/random.h"
#include "os/folders.h"
#include "test_support.h"
#include "engine/gradient_string.h"
#include "tools/forms/grad_edit_form.h"

namespace qtx {
namespace {

constexpr const char* kBlackWhite = "$FF000000$FFFFFFFF,$0000$2710";

class GradEditForm : public ::testing::Test {
 protected:
  void SetUp() override {
    kept = MainSeed();
    SetDocumentsFolderOverride(dir.Path / "docs");
    SetWorkFolderOverride(dir.Path / "work");
  }
  void TearDown() override {
    SetDocumentsFolderOverride({});
    SetWorkFolderOverride({});
    MainSeed() = kept;
  }
  test::TTempDir dir;
  uint32_t kept = 0;
};

TEST_F(GradEditForm, StartsWithItsDesignValues) {
  TGradEditForm f;
  EXPECT_EQ(f.windowTitle(), "Randomize Gradient");
  EXPECT_EQ(f.Mini->value(), 2);
  EXPECT_EQ(f.Maxi->value(), 10);
  EXPECT_EQ(f.Mini->maximum(), 20);
  EXPECT_EQ(f.Maxi->maximum(), 30);
  for (QSpinBox* low : {f.HM, f.SM, f.LM}) EXPECT_EQ(low->value(), 0);
  for (QSpinBox* high : {f.HP, f.SP, f.LP}) EXPECT_EQ(high->value(), 100);
  EXPECT_FALSE(f.Hue->isChecked());
  EXPECT_EQ(f.btnGenerate->text(), "Random");
}

TEST_F(GradEditForm, PreserveHueSwitchesTheRangesOff) {
  TGradEditForm f;
  f.Hue->setChecked(true);
  for (QSpinBox* box : {f.HM, f.HP, f.SM, f.SP, f.LM, f.LP}) EXPECT_FALSE(box->isEnabled());
  EXPECT_TRUE(f.Mini->isEnabled());
  f.Hue->setChecked(false);
  for (QSpinBox* box : {f.HM, f.HP, f.SM, f.SP, f.LM, f.LP}) EXPECT_TRUE(box->isEnabled());
}

TEST_F(GradEditForm, RandomThenOkGivesTheNewGradientBackCancelKeepsIt) {
  MainSeed() = 777;
  TGradEditForm& f = qtx::GradEditForm();
  f.Mini->setValue(5);
  f.Maxi->setValue(5);
  // OK after "Random": a gradient of five stops comes back.
  QTimer::singleShot(0, &f, [&f] {
    f.btnGenerate->click();
    f.btnOK->click();
  });
  std::string gradient = kBlackWhite;
  EXPECT_TRUE(ExecuteGradEditForm(gradient));
  EXPECT_NE(gradient, kBlackWhite);
  EXPECT_EQ(gradient.size(), 14u * 5 + 1);
  EXPECT_EQ(gradient, f.Model.GradientText());
  // Cancel after "Random": the caller's gradient stays; the dialog was shown
  // with it.
  QTimer::singleShot(0, &f, [&f] {
    f.btnGenerate->click();
    f.btnCancel->click();
  });
  std::string kept = kBlackWhite;
  EXPECT_FALSE(ExecuteGradEditForm(kept));
  EXPECT_EQ(kept, kBlackWhite);
  EXPECT_EQ(GradientToString(f.Model.Snapshot), kBlackWhite);
  // The ranges and "Preserve Hue" are kept in the settings, the node counts not.
  f.HM->setValue(20);
  QTimer::singleShot(0, &f, [&f] { f.btnCancel->click(); });
  ExecuteGradEditForm(kept);
  const TMemIniFile ini(DefaultSettingsIniPath());
  EXPECT_EQ(ini.ReadString("TGradEditForm", "HM_Value", ""), "20");
  EXPECT_EQ(ini.ReadString("TGradEditForm", "Mini_Value", "none"), "none");
}

}  // namespace
}  // namespace qtx
