/*
 * Carries the three scripting parameters between TParameters and the host along two routes, the
 * registry suite and the action descriptor handle. Reading gathers the keys a route offers into a
 * TReplayedParameters and hands that to ApplyReplayed, so a percent or disposition that is absent
 * or fails to read keeps its earlier value. The registry is read first and the action second,
 * which lets the action win. Each host procedure is tested for null before it is called, and no
 * error is reported to the caller.
 */
#include "filter_scripting.h"

namespace qtx::plugin {

namespace {

// The two suites of the host's basic suite, released when this goes.
class THostSuites {
 public:
  // Each suite is acquired on its own; one that fails leaves its pointer null, and Usable then
  // turns the pair down.
  explicit THostSuites(const PIFilterRecord& r) : FBasic(r.sSPBasic) {
    if (!FBasic || !FBasic->AcquireSuite || !FBasic->ReleaseSuite) return;
    const void* registry = nullptr;
    const void* descriptors = nullptr;
    if (FBasic->AcquireSuite(kPIDescriptorRegistrySuite, kPIDescriptorRegistrySuiteVersion, &registry) == 0)
      Registry = static_cast<const PIDescriptorRegistryProcs*>(registry);
    if (FBasic->AcquireSuite(kPIActionDescriptorSuite, kPIActionDescriptorSuiteVersion, &descriptors) == 0)
      Descriptors = static_cast<const PIActionDescriptorProcs*>(descriptors);
  }
  // Releases just what was acquired, so a half-successful constructor still gives its one suite
  // back. A set pointer also proves that FBasic and ReleaseSuite were there.
  ~THostSuites() {
    if (Registry) FBasic->ReleaseSuite(kPIDescriptorRegistrySuite, kPIDescriptorRegistrySuiteVersion);
    if (Descriptors) FBasic->ReleaseSuite(kPIActionDescriptorSuite, kPIActionDescriptorSuiteVersion);
  }
  THostSuites(const THostSuites&) = delete;
  THostSuites& operator=(const THostSuites&) = delete;
  bool Usable() const { return Registry && Descriptors; }

  const PIDescriptorRegistryProcs* Registry = nullptr;
  const PIActionDescriptorProcs* Descriptors = nullptr;

 private:
  const PISPBasicSuite* FBasic;
};

void ReadRegistry(const PIFilterRecord& r, TParameters& p) {
  const THostSuites suites(r);
  if (!suites.Usable()) return;
  const PIActionDescriptorProcs& d = *suites.Descriptors;
  PIActionDescriptor descriptor = nullptr;
  // From here on the descriptor has to reach the Free call below, so no return may be added in
  // between.
  if (!suites.Registry->Get || suites.Registry->Get(kPluginUniqueString, &descriptor) != 0 || !descriptor) return;
  TReplayedParameters replayed;
  // A key counts as present only when HasKey itself succeeds and sets the flag, so the getters are
  // not asked for keys the descriptor lacks.
  auto has = [&](uint32_t key) {
    PIBoolean present = false;
    return d.HasKey && d.HasKey(descriptor, key, &present) == 0 && present;
  };
  if (has(keyAmount) && d.GetUnitFloat) {
    PIDescriptorUnitID unit = 0;
    double value = 0;
    if (d.GetUnitFloat(descriptor, keyAmount, &unit, &value) == 0) replayed.amount = value;
  }
  if (has(keyDisposition) && d.GetEnumerated) {
    PIDescriptorEnumTypeID type = 0;
    PIDescriptorEnumID value = 0;
    if (d.GetEnumerated(descriptor, keyDisposition, &type, &value) == 0) replayed.disposition = value;
  }
  if (has(keyIgnoreSelection) && d.GetBoolean) {
    PIBoolean value = false;
    if (d.GetBoolean(descriptor, keyIgnoreSelection, &value) == 0) replayed.ignoreSelection = value != 0;
  }
  if (d.Free) d.Free(descriptor);
  ApplyReplayed(p, replayed);
}

constexpr uint32_t typeUnitFloat = FourCC("UntF");
constexpr uint32_t typeFloat = FourCC("doub");
constexpr uint32_t typeInteger = FourCC("long");

// ApplyReplayed runs even when there is no descriptor or it cannot be opened: the empty record
// then still resets ignoreSelection, while percent and disposition stay.
void ReadAction(PIFilterRecord& r, TParameters& p) {
  PIDescriptorParameters* params = r.descriptorParameters;
  if (!params || !params->readDescriptorProcs) return;
  const PIReadDescriptorProcs& procs = *params->readDescriptorProcs;
  TReplayedParameters replayed;
  PIDescriptorKeyID keys[] = {keyAmount, keyDisposition, keyIgnoreSelection, 0};
  PIReadDescriptor token = params->descriptor && procs.openReadDescriptorProc
                               ? procs.openReadDescriptorProc(params->descriptor, keys)
                               : nullptr;
  if (token) {
    PIDescriptorKeyID key = 0;
    PIDescriptorTypeID type = 0;
    int32_t flags = 0;
    // The loop takes keys in whatever order they come; if one is repeated, the later value wins.
    while (procs.getKeyProc && procs.getKeyProc(token, &key, &type, &flags)) {
      // The amount may arrive with a unit, as a plain floating-point number or as an integer. The
      // unit is read but not looked at, so 40 counts as 40 percent.
      if (key == keyAmount) {
        double value = 0;
        PIDescriptorUnitID unit = 0;
        int32_t whole = 0;
        if (type == typeUnitFloat && procs.getUnitFloatProc && procs.getUnitFloatProc(token, &unit, &value) == 0) {
          replayed.amount = value;
        } else if (type == typeFloat && procs.getFloatProc && procs.getFloatProc(token, &value) == 0) {
          replayed.amount = value;
        } else if (type == typeInteger && procs.getIntegerProc && procs.getIntegerProc(token, &whole) == 0) {
          replayed.amount = whole;
        }
      } else if (key == keyDisposition) {
        PIDescriptorEnumID value = 0;
        if (procs.getEnumeratedProc && procs.getEnumeratedProc(token, &value) == 0) replayed.disposition = value;
      } else if (key == keyIgnoreSelection) {
        PIBoolean value = false;
        if (procs.getBooleanProc && procs.getBooleanProc(token, &value) == 0) replayed.ignoreSelection = value != 0;
      }
    }
    if (procs.closeReadDescriptorProc) procs.closeReadDescriptorProc(token);
  }
  // The handle is disposed of even if it could not be opened, and the field is nulled so that
  // WriteAction does not dispose of it a second time.
  if (params->descriptor && r.handleProcs && r.handleProcs->disposeProc) {
    r.handleProcs->disposeProc(params->descriptor);
    params->descriptor = nullptr;
  }
  ApplyReplayed(p, replayed);
}

void WriteAction(PIFilterRecord& r, const TParameters& p) {
  PIDescriptorParameters* params = r.descriptorParameters;
  if (!params || !params->writeDescriptorProcs) return;
  const PIWriteDescriptorProcs& procs = *params->writeDescriptorProcs;
  // Both ends are required before anything is opened, because only the close call yields the
  // finished handle.
  if (!procs.openWriteDescriptorProc || !procs.closeWriteDescriptorProc) return;
  PIWriteDescriptor token = procs.openWriteDescriptorProc();
  if (!token) return;
  const double amount = p.percent;
  if (procs.putUnitFloatProc) procs.putUnitFloatProc(token, keyAmount, unitPercent, &amount);
  if (procs.putEnumeratedProc) {
    procs.putEnumeratedProc(token, keyDisposition, typeMood, DispositionToEnum(p.disposition));
  }
  if (p.ignoreSelection && procs.putBooleanProc) procs.putBooleanProc(token, keyIgnoreSelection, true);
  PIDescriptorHandle written = nullptr;
  // On failure the old descriptor stays in place; it is disposed of only once its replacement
  // exists.
  if (procs.closeWriteDescriptorProc(token, &written) != 0 || !written) return;
  if (params->descriptor && r.handleProcs && r.handleProcs->disposeProc) r.handleProcs->disposeProc(params->descriptor);
  params->descriptor = written;
  params->recordInfo = plugInDialogOptional;
}

void WriteRegistry(const PIFilterRecord& r, const TParameters& p) {
  const THostSuites suites(r);
  if (!suites.Usable()) return;
  const PIActionDescriptorProcs& d = *suites.Descriptors;
  PIActionDescriptor descriptor = nullptr;
  if (!d.Make || d.Make(&descriptor) != 0 || !descriptor) return;
  if (d.PutUnitFloat) d.PutUnitFloat(descriptor, keyAmount, unitPercent, double(p.percent));
  if (d.PutEnumerated) d.PutEnumerated(descriptor, keyDisposition, typeMood, DispositionToEnum(p.disposition));
  // Unlike the action descriptor, the registry gets ignS even when it is false.
  if (d.PutBoolean) d.PutBoolean(descriptor, keyIgnoreSelection, p.ignoreSelection);
  if (suites.Registry->Register) suites.Registry->Register(kPluginUniqueString, descriptor, true);
  if (d.Free) d.Free(descriptor);
}

}  // namespace

// With 70 and disposition 2 in the registry and an action that carries only Amnt 40, the result is
// percent 40, disposition 2 and ignoreSelection false.
void ReadScriptParameters(PIFilterRecord& record, TParameters& parameters) {
  ReadRegistry(record, parameters);
  ReadAction(record, parameters);
}

void WriteScriptParameters(PIFilterRecord& record, const TParameters& parameters) {
  WriteAction(record, parameters);
  WriteRegistry(record, parameters);
}

}  // namespace qtx::plugin
