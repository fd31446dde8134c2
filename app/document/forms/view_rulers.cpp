// The document window's rulers: created around the image view, shown and
// hidden by the View menu, fed with the view's scroll offset and zoom.
#include <QBoxLayout>
#include <QFrame>

#include "document/forms/rulers.h"
#include "document/forms/view_form.h"
#include "numerics/numerics.h"

namespace qtx {

void TView::AttachRulers() {
  // The horizontal ruler spans the top of the view's panel, its corner box
  // over the vertical ruler, which runs down the left beside the image view:
  // both scales start where the image view does.
  auto* inner = qobject_cast<QBoxLayout*>(PanelView->layout());
  HorizRuler1 = new THorizRuler(PanelView);
  HorizRuler1->setObjectName("HorizRuler1");
  VertRuler1 = new TVertRuler(PanelView);
  VertRuler1->setObjectName("VertRuler1");
  QFont f = font();
  f.setPointSize(6);
  HorizRuler1->setFont(f);
  VertRuler1->setFont(f);
  HorizRuler1->setFixedHeight(kRulerCorner);
  VertRuler1->setFixedWidth(kRulerCorner);
  HorizRuler1->Canto = kRulerCorner;
  HorizRuler1->SetScalaEdgePos(plBottom);
  HorizRuler1->SetScalaOffset(60);
  VertRuler1->SetScalaEdgePos(plRight);
  VertRuler1->SetScalaOffset(0);
  for (TCustomRuler* r : {static_cast<TCustomRuler*>(HorizRuler1), static_cast<TCustomRuler*>(VertRuler1)}) {
    r->SetColor(Qt::white);
    r->SetScalaFactor(5);
    r->SetScalaFontSize(6);
    r->SetScalaTextIncrement(50);
    r->SetTextUnit("pixel");
    r->hide();
  }
  if (inner) {
    inner->removeWidget(ImageView);
    inner->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(VertRuler1);
    row->addWidget(ImageView);
    inner->addWidget(HorizRuler1);
    inner->addLayout(row);
  }
}

bool TView::RulersVisible() const { return HorizRuler1 && !HorizRuler1->isHidden(); }

void TView::SetRulersVisible(bool visible) {
  if (!HorizRuler1 || !VertRuler1) return;
  HorizRuler1->setVisible(visible);
  VertRuler1->setVisible(visible);
  if (PanelView->layout()) PanelView->layout()->activate();
  ViewDraw();
  update();
}

void TView::Update_Ruler() {
  if (!HorizRuler1 || !VertRuler1) return;
  // The image's top-left in the view: its scroll shift, or where it lies centred.
  const QPoint shift = ImageView->ImageOrigin();
  const float zoom = static_cast<float>(FDocument->Scale) / 100.0f;
  // Unit, zoom and resolution first, so that the redraw the offset writer
  // makes already shows the labels of the current zoom.
  for (TCustomRuler* r : {static_cast<TCustomRuler*>(HorizRuler1), static_cast<TCustomRuler*>(VertRuler1)}) {
    r->Unidade = "px";
    r->scalaimg32 = zoom;
    r->DPI = 300;
  }
  VertRuler1->SetScalaOffset(shift.y());
  HorizRuler1->SetScalaOffset(shift.x());
  if (OnRulerUpdate) OnRulerUpdate(*this);
}

void TView::ShowRulerPosition(QPoint viewPoint) {
  if (!HorizRuler1 || !VertRuler1) return;
  VertRuler1->FShowPosition = viewPoint.y();
  VertRuler1->Update_Position();
  HorizRuler1->FShowPosition = viewPoint.x();
  HorizRuler1->Update_Position();
}

}  // namespace qtx
