// The icon strip of the filter gallery: one 64 x 42 cell per line of the
// gallery list's normalized text (an effect's icon is the cell of its first
// line), each effect's cell made by running the effect through the gallery's
// dispatcher on the landscape picture with its default values and shrinking
// the result. Lines that are not effects get an empty cell; an effect whose
// wrapper is not registered gets the landscape with its name, so that the
// strip is complete before every wrapper exists (run the tool again then).
//
//   qtx_gallery_icons <output png>   (resources/Data/GalleryIcons.png)
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <string>

#include "gallery/effect_dispatcher.h"
#include "hosts/test_hosts.h"
#include "gallery/effect_wrappers.h"
#include "gallery/gallery_list.h"
#include "gallery/gallery_model.h"
#include "gallery/gallery_run_state.h"
#include "gr32/qimage_view.h"
#include "landscape_picture.h"
#include "numerics/random.h"

using namespace qtx;

namespace {

// The picture the effects run on: the landscape at twice the cell's size
// (small enough that the strokes and cells of the effects still show).
constexpr int kRunW = 2 * kIconWidth, kRunH = 2 * kIconHeight;

QImage Shrink(const TBitmap32& bmp) {
  return AsQImage(bmp).copy().scaled(kIconWidth, kIconHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A cell for an effect that cannot run yet: the landscape, faded, with the name.
QImage NamedCell(const QImage& sample, const QString& name) {
  QImage cell = sample.copy();
  QPainter p(&cell);
  p.fillRect(cell.rect(), QColor(255, 255, 255, 120));
  p.fillRect(QRect(0, kIconHeight - 16, kIconWidth, 16), QColor(30, 40, 70, 190));
  QFont f("DejaVu Sans");
  f.setPixelSize(9);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(1, kIconHeight - 16, kIconWidth - 2, 16), Qt::AlignCenter | Qt::TextSingleLine,
             p.fontMetrics().elidedText(name, Qt::ElideRight, kIconWidth - 2));
  return cell;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: qtx_gallery_icons <output png>\n");
    return 2;
  }
  const TGalleryList& list = TGalleryList::BuiltIn();
  const QImage land = AsQImage(tools::LandscapePicture()).copy();
  const QImage runImage = land.scaled(kRunW, kRunH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
  TBitmap32 source(kRunW, kRunH);
  for (int y = 0; y < kRunH; ++y)
    for (int x = 0; x < kRunW; ++x) source.SetPixel(x, y, runImage.pixel(x, y));
  const QImage sample = Shrink(source);

  QImage strip(kIconWidth, kIconHeight * std::max(list.LineCount(), 1), QImage::Format_ARGB32);
  strip.fill(QColor(255, 255, 255));
  QPainter painter(&strip);

  TGalleryModel model;
  TGalleryRunState run;
  test::TTestGalleryHost host;
  TEffectDispatcher dispatcher(model, run, host);
  int ran = 0, named = 0;
  for (const TGalleryCategory& category : list.Categories())
    for (const TGalleryEntry& entry : category.Entries) {
      if (entry.IsCommand() || entry.Page < 0) continue;
      QImage cell;
      if (EffectWrapperFor(entry.Name)) {
        // Every effect from the same seeds and defaults, so the strip is the same on every run.
        model.Values = TGalleryValues();
        model.Seeds = TGallerySeeds{1234, 1000};
        MainSeed() = 1234;
        FilterSeed() = 1234;
        run.Shown();
        run.FlagFocused = true;
        run.SourceBitmap.Assign(source);
        run.ExpandedSource.Assign(source);
        run.OriginalBitmap.Assign(source);
        run.ResultBitmap.Delete();
        model.EffectText = entry.Name;
        dispatcher.ExeFilter(entry.Name);
        if (!run.ResultBitmap.Empty()) {
          cell = Shrink(run.ResultBitmap);
          ++ran;
        }
      }
      if (cell.isNull()) {
        cell = NamedCell(sample, QString::fromStdString(entry.Name));
        ++named;
      }
      // Opaque cells: transparent results show over white.
      painter.drawImage(QPoint(0, entry.Icon * kIconHeight), cell);
    }
  painter.end();
  if (!strip.save(argv[1])) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s: %d cells, %d effects run, %d named only\n", argv[1], list.LineCount(), ran, named);
  return 0;
}
