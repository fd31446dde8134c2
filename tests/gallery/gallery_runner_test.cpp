// The gallery runner the texture recipes hand their image to, and the
// stand-in installed until the gallery window puts its own in place.
#include "gallery/gallery_runner.h"

#include <gtest/gtest.h>

#include "engine/cal.h"
#include "engine/engine_instance.h"
#include "gallery/gallery_model.h"
#include "test_support.h"

namespace qtx {
namespace {

TEST(StandInGalleryRunner, RunsNoStageAndHandsBackTheEnginesImage) {
  TCal engine;
  SetCal(&engine);
  // Noise makes the comparison below meaningful, since a blank result could not match it.
  test::FillNoise(engine.bmap, 5);
  TGalleryModel model;
  TStandInGalleryRunner runner(model);
  runner.InitFilter();
  runner.RunFilter();
  EXPECT_TRUE(test::SamePixels(runner.GalleryResultBitmap(), engine.bmap));
  // The global pointer must not outlive the local engine.
  SetCal(nullptr);
}

TEST(StandInGalleryRunner, KeepsTheSeedScaleAndTheMakeSeamlessOptionInTheModel) {
  TGalleryModel model;
  TStandInGalleryRunner runner(model);
  // 1000 is the neutral scale: a seed of 1234 stays 1234.
  EXPECT_EQ(runner.GallerySeedScale(), 1000);
  runner.SetGallerySeedScale(1500);
  EXPECT_EQ(model.Seeds.StageSeedFactor, 1500);

  model.Values.SetValue("CheckBox7", 1);
  model.Values.SetValue("Slider80", 7);
  runner.SaveMSValue();
  // Both values are moved away after saving, so only RestoreMSValue can bring back 1 and 7.
  model.Values.SetValue("CheckBox7", 0);
  model.Values.SetValue("Slider80", 3);
  runner.RestoreMSValue();
  EXPECT_TRUE(model.Values.Checked("CheckBox7"));
  EXPECT_EQ(model.Values.Value("Slider80"), 7);
}

TEST(GalleryRunner, TheInstalledRunnerIsUsedAndNullRestoresTheStandIn) {
  TGalleryModel model;
  TStandInGalleryRunner mine(model);
  SetGalleryRunner(&mine);
  EXPECT_EQ(&GalleryRunner(), &mine);
  SetGalleryRunner(nullptr);
  EXPECT_NE(&GalleryRunner(), &mine);
  EXPECT_NE(dynamic_cast<TStandInGalleryRunner*>(&GalleryRunner()), nullptr);
}

}  // namespace
}  // namespace qtx
