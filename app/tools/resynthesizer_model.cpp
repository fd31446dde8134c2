#include "tools/resynthesizer_model.h"

#include <algorithm>
#include <filesystem>

#include "document/document.h"
#include "document/layer_commands.h"
#include "services/translated_text.h"
#include "numerics/numerics.h"
#include "progress/progress.h"

namespace qtx {

namespace {

std::string FileNamePart(const std::string& fileName) { return std::filesystem::path(fileName).filename().string(); }

}  // namespace

TResynthesizerModel::TResynthesizerModel(IToolHost* host) : FHost(host) {}

TResynthesizerModel::~TResynthesizerModel() { Unlock(); }

void TResynthesizerModel::Unlock() {
  if (!FLocked) return;
  FLocked = false;
  Host().LockForTool(false);
}

void TResynthesizerModel::FormShow() {
  if (!FLocked) Host().LockForTool(true);
  FLocked = true;
  FNames.clear();
  FDocuments.clear();
  std::vector<TDocument*> open = Host().OpenDocuments();
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (!*it) continue;
    FNames.push_back(FileNamePart((*it)->FileName));
    FDocuments.push_back(*it);
  }
  FChosenAtShow = -1;
  if (TDocument* active = Host().ActiveDocument()) {
    const auto at = std::find(FNames.begin(), FNames.end(), FileNamePart(active->FileName));
    if (at != FNames.end()) FChosenAtShow = int(at - FNames.begin());
  }
}

void TResynthesizerModel::FormClose() { Unlock(); }

double TResynthesizerModel::SliderChanged(int position) {
  const double value = position <= 0 ? 0.01 : position / 100.0;
  FResynth.SetAutism(value);
  return value;
}

int TResynthesizerModel::SliderPosition(double value) { return RoundInt32(value * 100); }

std::string TResynthesizerModel::LargeOutputWarning() {
  return TranslatedText("SMsg_Warning1",
                        "This texture is very large and the resynthesizer process is slow. %s The calculation will last "
                        "several minutes.",
                        "\n\r");
}

TResynthOutcome TResynthesizerModel::Generate(int chosen, const std::function<bool()>& confirmLarge,
                                              const std::function<void()>& runEnded) {
  Unlock();
  TBusyScope busy;
  // However the work ends, the layer palette and the progress bar follow.
  struct TEnding {
    IToolHost& Host;
    ~TEnding() {
      Host.UpdateLayerPalette();
      Host.ProgressComplete();
    }
  } ending{Host()};

  TDocument* output = Host().ActiveDocument();
  if (!output) return TResynthOutcome::NoOutput;
  // Only a document of the list, and only while it is still open.
  TDocument* input = chosen >= 0 && chosen < int(FDocuments.size()) ? FDocuments[chosen] : nullptr;
  if (!input || !Host().IsOpen(input)) return TResynthOutcome::NoInput;

  TWithdrawablePoint point(output->UndoRedo());
  FResynth.Data() = output->TargetBitmap();
  if (int64_t(FResynth.Data().Width()) * FResynth.Data().Height() > kLargeOutput && confirmLarge && !confirmLarge())
    return TResynthOutcome::Aborted;

  // The texture: the input's target; a pending selection rectangle is turned
  // into a layer for the copy and the conversion undone right after.
  Host().FocusDocument(*input);
  if (input->Selector != -1) {
    ConvertToLayer(*input);
    FResynth.Corpus() = input->TargetBitmap();
    input->UndoRedo().Undo();
    Host().DocumentChanged(*input);
  } else {
    FResynth.Corpus() = input->TargetBitmap();
  }

  Host().FocusDocument(*output);
  TBitmap32& target = output->TargetBitmap();
  // (The copies of a large picture take a while: the program answers before
  // the run begins too.)
  Progress().Pump();
  FResult = Progress().Aborted() ? TResynthResult::Stopped : FResynth.Run(target);
  if (runEnded && (FResult == TResynthResult::Stopped || FResult == TResynthResult::Done)) runEnded();
  // The engine's copies stay allocated between runs, shrunk; what it worked
  // in goes.
  FResynth.Data().SetSize(10, 10);
  FResynth.Corpus().SetSize(10, 10);
  FResynth.ReleaseWork();
  if (FResult == TResynthResult::Stopped) {
    // The run writes into the output only once it is done: the output is as
    // the undo point holds it, and its window shows it so already.
    point.WithdrawUnchanged();
    return TResynthOutcome::Stopped;
  }
  if (FResult != TResynthResult::Done) return TResynthOutcome::Failed;
  target.Changed();
  Host().DocumentChanged(*output);
  return TResynthOutcome::Done;
}

}  // namespace qtx
