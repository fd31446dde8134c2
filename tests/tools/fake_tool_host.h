// The program around a tool dialog in tests: one open document (Doc), which
// is also the active one unless Active says otherwise, and counters of what
// the dialog asked of the main window.
#pragma once

#include <functional>
#include <optional>

#include "document/document.h"
#include "hosts/test_hosts.h"
#include "document/tool_session.h"

namespace qtx::test {

class TFakeToolHost : public test::TTestToolHost {
 public:
  explicit TFakeToolHost(TDocument* doc = nullptr) : Doc(doc) {}

  TDocument* ActiveDocument() override { return Active ? *Active : Doc; }
  bool IsOpen(const TDocument* doc) override { return doc && doc == Doc; }
  void DocumentChanged(TDocument&) override { ++Repaints; }
  void UpdateLayerPalette() override { ++PaletteUpdates; }
  void ProgressComplete() override {
    ++Completions;
    if (OnComplete) OnComplete();
  }
  void FocusDocument(TDocument& doc) override { Active = &doc; }
  void LockForTool(bool locked) override { Locked = locked; }
  void SetPickerCursor(bool on) override { PickerCursor = on; }

  TDocument* Doc;
  // Another active document than Doc (nullptr: none is active).
  std::optional<TDocument*> Active;
  int Repaints = 0, PaletteUpdates = 0, Completions = 0;
  // Runs as the work of a change completes.
  std::function<void()> OnComplete;
  bool Locked = false, PickerCursor = false;
};

}  // namespace qtx::test
