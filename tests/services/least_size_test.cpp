// A window with a design size keeps it as its least size and grows until its
// controls fit: shown through the layer name window (298 x 75 by design).
#include "services/forms/least_size.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>

#include "document/forms/layer_palette_form.h"
#include "form_waits.h"

namespace qtx {
namespace {

using test::WaitFor;
using test::WaitShown;

constexpr QSize kDesign(298, 75);

// What the window's layout needs at least.
QSize LayoutNeeds(QWidget& w) {
  w.layout()->activate();
  return w.layout()->totalMinimumSize();
}

TEST(LeastSize, AWindowOpensAtItsDesignSizeOrAsLargeAsItsControlsNeed) {
  struct TCase {
    const char* Name;
    QString Caption;
    double FontScale;
    bool Wider, Taller;  // than the design
  } cases[] = {
      {"its controls fit", "Layer Name: ", 1.0, false, false},
      {"a longer caption", "The name this layer goes by in the layer palette and the menus: ", 1.0, true, false},
      {"a larger font", "Layer Name: ", 2.5, false, true},
  };
  for (const TCase& c : cases) {
    TLayerNameForm form;
    QFont font = form.font();
    font.setPointSizeF(font.pointSizeF() * c.FontScale);
    form.setFont(font);
    form.Label1->setText(c.Caption);
    form.show();
    ASSERT_TRUE(WaitShown(&form)) << c.Name;
    const QSize need = LayoutNeeds(form);
    // The smallest size that holds both: the design's, and the controls'.
    EXPECT_EQ(form.size(), kDesign.expandedTo(need)) << c.Name;
    EXPECT_EQ(form.minimumSize(), kDesign.expandedTo(need)) << c.Name;
    EXPECT_EQ(form.width() > kDesign.width(), c.Wider) << c.Name;
    EXPECT_EQ(form.height() > kDesign.height(), c.Taller) << c.Name;
  }
}

TEST(LeastSize, AShownWindowGrowsWhenItsControlsNeedMore) {
  TLayerNameForm form;
  form.show();
  ASSERT_TRUE(WaitShown(&form));
  EXPECT_EQ(form.size(), kDesign);
  QFont font = form.font();
  font.setPointSizeF(font.pointSizeF() * 2.5);
  form.setFont(font);
  ASSERT_TRUE(WaitFor([&form] {
    const QSize need = LayoutNeeds(form);
    return form.width() >= need.width() && form.height() >= need.height() && form.height() > kDesign.height();
  }));
  // Back at the first font, the design size is the least size again.
  form.setFont(QFont());
  ASSERT_TRUE(WaitFor([&form] { return form.minimumSize() == kDesign; }));
}

TEST(LeastSize, AFixedWidthGrowsAndTheHeightIsLeftToTheUser) {
  TLayerNameForm form;
  SetLeastSize(form, QSize(320, 0), true);
  form.show();
  ASSERT_TRUE(WaitShown(&form));
  EXPECT_EQ(form.minimumWidth(), 320);
  EXPECT_EQ(form.maximumWidth(), 320);
  EXPECT_EQ(form.minimumHeight(), LayoutNeeds(form).height());
  form.Label1->setText("The name this layer goes by in the layer palette, the menus and the window list: ");
  ASSERT_TRUE(WaitFor([&form] { return form.width() > 320 && form.width() >= LayoutNeeds(form).width(); }));
  EXPECT_EQ(form.minimumWidth(), form.maximumWidth());
}

}  // namespace
}  // namespace qtx
